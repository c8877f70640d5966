/*
 * Reads the administration window of another process from a screen capture and answers questions
 * about its pixels: whether the page's top band is fully drawn and where the tabs lie along the
 * strip. Each instance copies one capture into pixeles_, ancho_ pixels per row, and never
 * refreshes it, so EsperarEnSuSitio builds a new one on every pump. ElegirPestana and
 * ControlDePagina act on the live window instead, finding its child windows by their top-left
 * corners.
 */
#include "VistaOpciones.h"

#include "PruebaVentanas.h"
#include "Quenvaro.h"

namespace {

constexpr COLORREF kAzul = RGB(11, 83, 148);

// Any of these three colours counts as part of a tab's body; every other colour, CLR_INVALID
// included, ends a tab.
bool EsColorDePestana(COLORREF c) { return c == kAzul || c == RGB(67, 122, 252) || c == RGB(138, 138, 138); }

}  // namespace

VistaOpciones::VistaOpciones(HWND opciones) {
  MapaBits mapa = PruebaVentanas::Captura(opciones);
  BITMAP bm{};
  GetObjectW(mapa.get(), sizeof bm, &bm);
  ancho_ = bm.bmWidth;
  pixeles_.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  BITMAPINFO bi = InfoMapaBits32(bm.bmWidth, bm.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, mapa.get(), 0, bm.bmHeight, pixeles_.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
}

COLORREF VistaOpciones::En(int x, int y) const {
  // A negative y wraps to a huge index that fails the size check, so out-of-capture reads give
  // CLR_INVALID, which matches neither the band nor any tab colour.
  const size_t i = static_cast<size_t>(y) * ancho_ + x;
  if (x < 0 || x >= ancho_ || i >= pixeles_.size()) return CLR_INVALID;
  const RGBQUAD& p = pixeles_[i];
  return RGB(p.rgbRed, p.rgbGreen, p.rgbBlue);
}

bool VistaOpciones::EsperarEnSuSitio(HWND opciones, DWORD ms, std::vector<std::pair<int, int>>& pestanas) {
  // The capture is taken again on each try, so pestanas holds the tabs of the last capture, even
  // when the wait times out.
  return PruebaVentanas::BombearHasta([&] {
    const VistaOpciones vista(opciones);
    pestanas = vista.Pestanas();
    return vista.EnSuSitio();
  }, ms);
}

bool VistaOpciones::EnSuSitio() const {
  // A single pixel of the row off the blue fails the check, so a partly drawn or shifted page
  // reads as not in place.
  for (int x = kPaginas.x; x < kPaginas.x + kAnchoTira; ++x)
    if (En(x, kPaginas.y + 1) != kAzul) return false;
  return true;
}

std::vector<std::pair<int, int>> VistaOpciones::Pestanas() const {
  std::vector<std::pair<int, int>> pestanas;
  bool dentro = false;
  // Each maximal run of tab-coloured pixels becomes one pair of first and last x, counted from
  // kTira.x: runs at 10..120 and 125..240 give {10,120} and {125,240}.
  for (int x = 0; x < kAnchoTira; ++x) {
    const bool es = EsColorDePestana(En(kTira.x + x, kTira.y + kFilaCuerpo));
    if (es && !dentro) pestanas.emplace_back(x, x);
    if (es) pestanas.back().second = x;
    dentro = es;
  }
  return pestanas;
}

void VistaOpciones::ElegirPestana(HWND opciones, const std::pair<int, int>& pestana) {
  const HWND tira = Quenvaro::HijoEn(opciones, kTira.x, kTira.y);
  // The extents are already relative to kTira, which is the strip child's own corner, so they
  // serve as its client coordinates: {10,120} clicks at (65, 33).
  const LPARAM p = MAKELPARAM((pestana.first + pestana.second) / 2, kFilaCuerpo);
  PostMessageW(tira, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(tira, WM_LBUTTONUP, 0, p);
}

HWND VistaOpciones::ControlDePagina(HWND opciones, POINT p) {
  const HWND caja = Quenvaro::HijoEn(opciones, kPaginas.x, kPaginas.y);
  return caja ? Quenvaro::HijoEn(caja, p.x, p.y) : nullptr;
}
