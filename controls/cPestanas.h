#pragma once

#include <string>
#include <vector>

#include "Forms.h"

// An owner-drawn tab strip painted on a picture box of its host: each tab a small icon and
// a caption, the selected one taller and dark blue, the one under the pointer brighter, the
// others grey with their icons in greyscale. Raises Cambio(previo) when another tab is picked.
class cPestanas {
 public:
  cPestanas();
  ~cPestanas();
  cPestanas(const cPestanas&) = delete;
  cPestanas& operator=(const cPestanas&) = delete;

  void AsignarContenedor(PictureBox& pic);
  // Appends a tab; `icono` names a PNG resource of the program ("tab_clave.png"), with an
  // icon resource "<name>.ico" as the fallback.
  void AgregarPestana(const std::wstring& titulo, const std::wstring& icono);
  long Seleccionada() const { return indiceSeleccionado_; }
  void Seleccionada(long v);
  void Dibujar();
  // The tab at (x, y) of the host; -1 for none.
  long PestanaEn(float x, float y) const;

  long Cantidad() const { return static_cast<long>(titulos_.size()); }
  long IndiceHover() const { return indiceHover_; }
  // A tab's extent as the last paint laid it out (left inclusive, right exclusive).
  long IzquierdaPestana(long i) const { return izquierda_[i]; }
  long DerechaPestana(long i) const { return derecha_[i]; }
  bool TieneImagen(long i) const { return imagenes_[i] != nullptr; }
  bool TieneIcono(long i) const { return iconos_[i] != nullptr; }

  Evento<long> Cambio;

 private:
  void DibujarIcono(void* graphics, void* imagen, int x, int y, int lado);
  void pic_MouseDown(int Button, float X, float Y);
  void pic_MouseMove(int Button, float X, float Y);
  void pic_MouseUp(float X, float Y);

  PictureBox* pic_ = nullptr;
  std::vector<ConexionConAmbito> conexiones_;
  std::vector<std::wstring> titulos_;
  std::vector<void*> imagenes_;  // GDI+ images, owned
  std::vector<HICON> iconos_;    // fallback icons, owned
  std::vector<long> izquierda_;
  std::vector<long> derecha_;
  long indiceSeleccionado_ = 0;
  long indiceHover_ = -1;
  ULONG_PTR tokenGdiPlus_ = 0;
  void* atributosGris_ = nullptr;
};
