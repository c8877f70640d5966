#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// GDI+ is started once per process, on first use, and shut down when the process ends.
namespace GdiPlus {

bool Iniciar();

}  // namespace GdiPlus

// A picture loaded through GDI+ (PNG with alpha, or any format GDI+ reads). Shared by
// reference between the controls that show it.
class Imagen {
 public:
  ~Imagen();
  Imagen(const Imagen&) = delete;
  Imagen& operator=(const Imagen&) = delete;

  // The raw bytes of resource `nombre` of type "PNG" in the running program; null when absent.
  static std::shared_ptr<Imagen> DesdeRecurso(const std::wstring& nombre);
  static std::shared_ptr<Imagen> DesdeBytes(const std::vector<unsigned char>& bytes);
  static std::shared_ptr<Imagen> DesdeArchivo(const std::wstring& ruta);

  int Ancho() const;
  int Alto() const;
  // Draws the picture scaled into (x, y, w, h), blending its alpha channel.
  void Dibujar(HDC dc, int x, int y, int w, int h, bool atenuada = false) const;
  // A 32-bit bitmap with premultiplied alpha of the given size (for menus and AlphaBlend); the
  // caller owns it.
  HBITMAP CrearMapaBits(int ancho, int alto) const;
  void* Gdip() const { return imagen_; }

 private:
  explicit Imagen(void* imagen);
  void* imagen_;
  std::shared_ptr<void> sesion_;
};

// The raw bytes of a resource of the running program ("" type name means RT_RCDATA).
std::vector<unsigned char> BytesDeRecurso(const std::wstring& nombre, const std::wstring& tipo);

// Saves a bitmap as a PNG file with the GDI+ encoder.
bool GuardarPng(HBITMAP mapa, const std::wstring& ruta);
