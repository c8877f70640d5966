#pragma once

#include <windows.h>

#include <string>
#include <utility>

// RAII for GDI objects, icons and device contexts. Each owner frees what it made.
template <class H, auto Liberar>
class ManijaDe {
 public:
  ManijaDe() = default;
  explicit ManijaDe(H h) : h_(h) {}
  ManijaDe(ManijaDe&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ManijaDe& operator=(ManijaDe&& o) noexcept {
    if (this != &o) Restablecer(std::exchange(o.h_, nullptr));
    return *this;
  }
  ~ManijaDe() { Restablecer(); }

  void Restablecer(H h = nullptr) {
    if (h_) Liberar(h_);
    h_ = h;
  }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  // Gives the handle away (to a window or an object that frees it itself).
  H Soltar() { return std::exchange(h_, nullptr); }

 private:
  H h_ = nullptr;
};

inline void BorrarObjetoGdi(HGDIOBJ h) { DeleteObject(h); }
inline void DestruirIcono(HICON h) { DestroyIcon(h); }

template <class H>
using ObjetoGdi = ManijaDe<H, &BorrarObjetoGdi>;
using Pincel = ObjetoGdi<HBRUSH>;
using Pluma = ObjetoGdi<HPEN>;
using ObjetoFuente = ObjetoGdi<HFONT>;
using MapaBits = ObjetoGdi<HBITMAP>;
using Region = ObjetoGdi<HRGN>;
// An icon loaded from the program's resources (LoadImageW) or copied (CopyIcon).
using Icono = ManijaDe<HICON, &DestruirIcono>;

// Selects an object into a DC for one scope and puts the previous one back.
class Seleccion {
 public:
  Seleccion(HDC dc, HGDIOBJ obj) : dc_(dc), anterior_(obj ? SelectObject(dc, obj) : nullptr) {}
  ~Seleccion() {
    if (anterior_) SelectObject(dc_, anterior_);
  }
  Seleccion(const Seleccion&) = delete;
  Seleccion& operator=(const Seleccion&) = delete;

 private:
  HDC dc_;
  HGDIOBJ anterior_;
};

// A window's DC taken with GetDC and given back on scope exit.
class DcVentana {
 public:
  explicit DcVentana(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~DcVentana() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  DcVentana(const DcVentana&) = delete;
  DcVentana& operator=(const DcVentana&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A memory DC with a bitmap selected into it: the back buffer of a window.
class BufferDibujo {
 public:
  BufferDibujo() = default;
  BufferDibujo(const BufferDibujo&) = delete;
  BufferDibujo& operator=(const BufferDibujo&) = delete;
  ~BufferDibujo() { Liberar(); }

  // Makes a buffer of the given size compatible with `referencia`, keeping as much of the
  // old picture as fits (a persistent drawing survives a resize).
  void Crear(HDC referencia, int ancho, int alto, COLORREF fondo);
  void Liberar();

  HDC dc() const { return dc_; }
  HBITMAP mapa() const { return mapa_.get(); }
  int Ancho() const { return ancho_; }
  int Alto() const { return alto_; }

 private:
  HDC dc_ = nullptr;
  MapaBits mapa_;
  HGDIOBJ anterior_ = nullptr;
  int ancho_ = 0;
  int alto_ = 0;
};

// R(x): the nearest whole number, halves to even.
int Redondear(double x);

// Dots per inch of a window (96 when the system cannot tell) and the scale factor to 96.
int DpiDe(HWND hwnd);
double EscalaDe(HWND hwnd);

// An OLE colour (0x00BBGGRR, or a system colour with the top bit set) as a GDI colour.
COLORREF TraducirColor(DWORD colorOle);

// The header of a 32-bit top-down DIB of the given size.
BITMAPINFO InfoMapaBits32(int ancho, int alto);

// A 32-bit top-down DIB section of the given size and its pixels (BGRA, as the caller writes
// them).
HBITMAP CrearMapaBits32(int ancho, int alto, unsigned char** bits);

// Fills a rectangle with a temporary solid brush.
void RellenarRect(HDC dc, const RECT& r, COLORREF color);
