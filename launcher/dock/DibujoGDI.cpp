/*
 * Draws the dock's shapes, text, emoji and badge with GDI, and looks up whether a dock item's
 * module is ready. The public procedures turn web-order colours into GDI colours through
 * ColorDeHex and build each font through CrearFuente. Text goes through TextoCentrado, which sets
 * the colour, a transparent background and the font before DrawTextW. DibujarEmoji shapes the
 * glyph with Uniscribe and falls back to EscribirTexto when the analysis fails. ModuloListo reads
 * ModuloDock's global item and module tables.
 */
#include "DibujoGDI.h"

#include <usp10.h>

#include "Gdi.h"
#include "ModuloDock.h"

namespace DibujoGDI {

namespace {

ObjetoFuente CrearFuente(int alto, bool negrita, const std::wstring& fuente) {
  LOGFONTW lf{};
  // A negative height asks GDI for that character height rather than the cell height, so alto is
  // the em size in pixels.
  lf.lfHeight = -alto;
  lf.lfWeight = negrita ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // lstrcpynW copies at most LF_FACESIZE - 1 characters and adds the terminator, so a longer face
  // name is cut short.
  lstrcpynW(lf.lfFaceName, fuente.c_str(), LF_FACESIZE);
  return ObjetoFuente(CreateFontIndirectW(&lf));
}

void TextoCentrado(HDC hdc, const std::wstring& texto, RECT caja, COLORREF color, const ObjetoFuente& fuente,
                   UINT formato) {
  SetTextColor(hdc, color);
  SetBkMode(hdc, TRANSPARENT);
  Seleccion s(hdc, fuente.get());
  DrawTextW(hdc, texto.c_str(), -1, &caja, formato);
}

}  // namespace

COLORREF ColorDeHex(int32_t valor) {
  const uint32_t v = static_cast<uint32_t>(valor);
  // Swaps the low and high bytes and keeps the middle one. For example, 0xE8600A becomes 0x0A60E8,
  // which GDI reads as red 0xE8, green 0x60 and blue 0x0A. Bits above the low 24 are dropped.
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

void RectanguloRedondeado(HDC hdc, int x, int y, int ancho, int alto, int radio, int32_t color) {
  // With the null pen RoundRect leaves the last row and column of square corners unfilled;
  // a fill gives the whole ancho x alto.
  if (radio <= 0) {
    RellenarRectangulo(hdc, x, y, ancho, alto, color);
    return;
  }
  Pincel pincel(CreateSolidBrush(ColorDeHex(color)));
  Seleccion sp(hdc, GetStockObject(NULL_PEN));
  Seleccion sb(hdc, pincel.get());
  // RoundRect's last two arguments are the corner ellipse's width and height, so each is twice the
  // radius.
  RoundRect(hdc, x, y, x + ancho, y + alto, 2 * radio, 2 * radio);
}

void RellenarRectangulo(HDC hdc, int x, int y, int ancho, int alto, int32_t color) {
  RellenarRect(hdc, RECT{x, y, x + ancho, y + alto}, ColorDeHex(color));
}

void LineaHorizontal(HDC hdc, int x, int y, int ancho, int32_t color) { RellenarRectangulo(hdc, x, y, ancho, 1, color); }

void EscribirTexto(HDC hdc, const std::wstring& texto, int x, int y, int ancho, int alto, int32_t color,
                   int tamano, bool negrita, const std::wstring& fuente) {
  // The font from CrearFuente is a temporary bound to TextoCentrado's parameter. It lives until
  // this whole call ends, so it stays valid through DrawTextW.
  TextoCentrado(hdc, texto, RECT{x, y, x + ancho, y + alto}, ColorDeHex(color), CrearFuente(tamano, negrita, fuente),
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

// Shaped with Uniscribe, as DrawText does on Windows: Wine's DrawText draws a glyph beyond the
// basic plane (most emoji) as two missing-glyph boxes. When Uniscribe cannot shape it, DrawText
// draws it as it can.
void DibujarEmoji(HDC hdc, const std::wstring& glifo, int x, int y, int ancho, int alto, int tamano) {
  if (glifo.empty()) return;
  const ObjetoFuente fuente = CrearFuente(tamano, false, L"Segoe UI Emoji");
  Seleccion s(hdc, fuente.get());
  const int largo = static_cast<int>(glifo.size());
  // The glyph buffer's documented size: one and a half glyphs a character, and 16 more.
  const int glifos = largo * 3 / 2 + 16;
  SCRIPT_STRING_ANALYSIS analisis = nullptr;
  if (FAILED(ScriptStringAnalyse(hdc, glifo.c_str(), largo, glifos, -1, SSA_GLYPHS | SSA_FALLBACK, 0, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, &analisis))) {
    EscribirTexto(hdc, glifo, x, y, ancho, alto, 0xFFFFFF, tamano, false, L"Segoe UI Emoji");
    return;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const SIZE* medida = ScriptString_pSize(analisis);
  const int anchoGlifo = medida ? medida->cx : 0;
  SetTextColor(hdc, RGB(255, 255, 255));
  SetBkMode(hdc, TRANSPARENT);
  // Horizontal centring uses the shaped string's width, or 0 when no size is reported. Vertical
  // centring uses the font's full cell height.
  ScriptStringOut(analisis, x + (ancho - anchoGlifo) / 2, y + (alto - tm.tmHeight) / 2, 0, nullptr, 0, 0, FALSE);
  ScriptStringFree(&analisis);
}

void DibujarEtiqueta(HDC hdc, int x, int y, int tamano) {
  const int w = Redondear(1.2 * tamano);
  const int h = Redondear(0.4 * tamano);
  // The badge's right edge meets the square's right edge, and its vertical middle sits on the
  // square's top edge. With tamano 40 the badge is about 48 by 16 pixels, with a corner radius of
  // about 8.
  const int izquierda = x + tamano - w;
  const int arriba = y - Redondear(0.5 * h);
  RectanguloRedondeado(hdc, izquierda, arriba, w, h, h / 2, 0xE8600A);
  TextoCentrado(hdc, L"BETA", RECT{izquierda, arriba, izquierda + w, arriba + h}, RGB(255, 255, 255),
                CrearFuente(Redondear(0.62 * h), true, L"Segoe UI"), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace DibujoGDI

bool ModuloListo(int16_t n) {
  // Each check guards the next index. The parallel tables must exist and hold n, and n must be
  // marked as a module item, before its Modulos entry is searched.
  if (!TablasItemsListas || n < 0 || static_cast<size_t>(n) >= ItemEsModulo.size() || !ItemEsModulo[n]) return false;
  const int16_t k = IndiceModuloDeId(n);
  // IndiceModuloDeId gives -1 when no module entry names the item, which also yields false here.
  return k >= 0 && Modulos[k].Listo;
}
