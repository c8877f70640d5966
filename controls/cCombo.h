#pragma once

#include <string>
#include <vector>

#include "Forms.h"
#include "Variant.h"

// An owner-drawn drop-down selector painted on a picture box of its host: a white rounded
// box with a dark-blue frame, the chosen text and a chevron. It keeps the items (text,
// description, data, level, selectable) and opens the shared list frmComboLista, which
// paints its rows through DibujarLista.
class cCombo {
 public:
  cCombo();
  ~cCombo();
  cCombo(const cCombo&) = delete;
  cCombo& operator=(const cCombo&) = delete;

  void Iniciar(PictureBox& pic, DWORD colorFondo, float tamanoFuente);
  void Limpiar();
  void Agregar(const std::wstring& texto, Variant dato = Variant(), long nivel = 0,
               const std::wstring& descripcion = L"", bool seleccionable = true);
  long Cantidad() const { return static_cast<long>(textos_.size()); }
  long UltimoIndice() const { return Cantidad() - 1; }
  std::wstring ItemTexto(long i) const;
  Variant ItemDato(long i) const;
  long ItemNivel(long i) const;
  long Indice() const { return indiceSeleccionado_; }
  bool ItemSeleccionable(long i) const;
  // From `desde`, stepping by `paso`, the first selectable index inside the list; -1 when
  // the walk leaves the list first.
  long SiguienteValido(long desde, long paso) const;
  void Indice(long v);
  std::wstring Texto() const { return TextoDeItem(indiceSeleccionado_); }
  void TextoVacio(const std::wstring& v);
  HWND hWnd() const { return pic_ ? pic_->hWnd() : nullptr; }
  void Dibujar();
  long FilasVisibles() const { return 12; }
  long AltoFila() const;
  void DibujarLista(HDC hdc, int ancho, int alto, long primeraFila, long filaActiva);
  void AbrirLista();
  void ListaCerrada(long indice);
  std::wstring TextoDeItem(long i) const;
  bool Enfocado() const { return enfocado_; }

  Evento<> Cambio;
  // The list closed: the row picked, or -1 without a pick (after the choice is applied).
  Evento<long> Cerrada;

 private:
  bool TieneHijos(long i) const;
  bool FinDeGrupo(long i) const;
  bool Dentro(long i) const { return i >= 0 && i < Cantidad(); }
  void pic_MouseDown(int Button);
  void pic_KeyDown(int& KeyCode, int Shift);

  PictureBox* pic_ = nullptr;
  std::vector<ConexionConAmbito> conexiones_;
  std::vector<std::wstring> textos_;
  std::vector<std::wstring> descripciones_;
  std::vector<long> niveles_;
  std::vector<Variant> datos_;
  std::vector<bool> seleccionables_;
  long indiceSeleccionado_ = -1;
  std::wstring textoVacio_;
  DWORD colorFondo_ = RGB(255, 255, 255);
  float tamanoFuente_ = 12;
  float tamanoFuenteLista_ = 12;
  bool enfocado_ = false;
  ULONG_PTR tokenGdiPlus_ = 0;
};
