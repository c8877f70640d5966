/*
 * Helpers for GDI drawing: a back buffer that keeps its picture across a resize, a DPI lookup with
 * fallbacks, OLE colour translation, solid fills and 32-bit top-down DIB creation.
 */
#include "Gdi.h"

#include <olectl.h>

#include <cmath>

// Sizes below 1 are raised to 1. The new buffer is filled with `fondo`, and then the old picture
// is copied to its top-left corner before the old DC is released. Growing from 100x50 to 200x80
// keeps the old 100x50 corner and fills the rest with `fondo`; shrinking clips the old picture.
void BufferDibujo::Crear(HDC referencia, int ancho, int alto, COLORREF fondo) {
  if (ancho < 1) ancho = 1;
  if (alto < 1) alto = 1;
  HDC nuevo = CreateCompatibleDC(referencia);
  MapaBits mapa(CreateCompatibleBitmap(referencia, ancho, alto));
  HGDIOBJ anterior = SelectObject(nuevo, mapa.get());
  RECT todo{0, 0, ancho, alto};
  RellenarRect(nuevo, todo, fondo);
  if (dc_) BitBlt(nuevo, 0, 0, ancho_, alto_, dc_, 0, 0, SRCCOPY);
  Liberar();
  dc_ = nuevo;
  mapa_ = std::move(mapa);
  anterior_ = anterior;
  ancho_ = ancho;
  alto_ = alto;
}

void BufferDibujo::Liberar() {
  if (!dc_) return;
  // The original bitmap is selected back before DeleteDC, so `mapa_` is no longer selected into
  // any DC when it is freed.
  SelectObject(dc_, anterior_);
  DeleteDC(dc_);
  dc_ = nullptr;
  anterior_ = nullptr;
  mapa_.Restablecer();
  ancho_ = alto_ = 0;
}

int Redondear(double x) { return static_cast<int>(std::nearbyint(x)); }

int DpiDe(HWND hwnd) {
  using Fn = UINT(WINAPI*)(HWND);
  // GetDpiForWindow is looked up once at run time, so the program still starts where user32 lacks
  // it. Without it, or for a null window, the screen's LOGPIXELSX is used, then 96.
  static Fn obtener = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = (obtener && hwnd) ? obtener(hwnd) : 0;
  if (dpi == 0) {
    DcVentana pantalla(nullptr);
    dpi = GetDeviceCaps(pantalla.get(), LOGPIXELSX);
  }
  return dpi ? static_cast<int>(dpi) : 96;
}

double EscalaDe(HWND hwnd) { return DpiDe(hwnd) / 96.0; }

COLORREF TraducirColor(DWORD colorOle) {
  COLORREF c = 0;
  // When OleTranslateColor fails, the low 24 bits are taken as the colour and the top byte is
  // dropped.
  if (OleTranslateColor(colorOle, nullptr, &c) != S_OK) c = colorOle & 0xFFFFFF;
  return c;
}

void RellenarRect(HDC dc, const RECT& r, COLORREF color) {
  Pincel p(CreateSolidBrush(color));
  FillRect(dc, &r, p.get());
}

BITMAPINFO InfoMapaBits32(int ancho, int alto) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = ancho;
  // A negative height makes the DIB top-down, so row 0 is the top row.
  bi.bmiHeader.biHeight = -alto;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

HBITMAP CrearMapaBits32(int ancho, int alto, unsigned char** bits) {
  BITMAPINFO bi = InfoMapaBits32(ancho, alto);
  void* p = nullptr;
  HBITMAP mapa = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  if (bits) *bits = static_cast<unsigned char*>(p);
  return mapa;
}
