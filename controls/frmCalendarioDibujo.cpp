// The calendar's painting: everything but the six header controls, in fixed pixels.
#include <objidl.h>

#include <gdiplus.h>

#include "frmCalendario.h"
#include "TrazosGdiPlus.h"

using namespace FechaCalendario;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// kMarca is the header band, the weekend headings and today's frame; kActivo fills the selection,
// kTinte the hover cell, and kFuera is the digits of days outside the visible month.
constexpr COLORREF kMarca = RGB(11, 83, 148);
constexpr COLORREF kActivo = RGB(67, 122, 252);
constexpr COLORREF kTinte = RGB(232, 240, 252);
constexpr COLORREF kOscuro = RGB(34, 34, 34);
constexpr COLORREF kFuera = RGB(170, 170, 170);
constexpr COLORREF kCabeza = RGB(85, 85, 85);
constexpr COLORREF kRejilla = RGB(221, 221, 221);
constexpr COLORREF kBlanco = RGB(255, 255, 255);

// Points become pixels at the screen's DPI; the negative height asks for the character height,
// e.g. 10 pt at 96 DPI is -13 (13.33 rounded). The caller owns the font.
HFONT CrearFuente(float tamano, bool negrita) {
  DcVentana pantalla(nullptr);
  return CreateFontW(-Redondear(tamano * GetDeviceCaps(pantalla.get(), LOGPIXELSY) / 72.0), 0, 0, 0,
                     negrita ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

void Rellenar(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  RECT r{x1, y1, x2, y2};
  RellenarRect(dc, r, c);
}

void Linea(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  Pluma p(CreatePen(PS_SOLID, 1, c));
  ::Seleccion s(dc, p.get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void Marco(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  Pluma p(CreatePen(PS_SOLID, 1, c));
  Seleccion sp(dc, p.get());
  Seleccion sb(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out the right and bottom edges, so the +1 makes x2 and y2 inclusive; the null
  // brush leaves the inside unpainted.
  Rectangle(dc, x1, y1, x2 + 1, y2 + 1);
}

}  // namespace

// The text is measured and drawn with whatever font is selected into picCal's DC, so callers
// select their font first.
void frmCalendario::DibujarTextoCentrado(const std::wstring& texto, float cx, float cy, COLORREF color) {
  HDC dc = picCal.hDC();
  SIZE t{};
  GetTextExtentPoint32W(dc, texto.c_str(), static_cast<int>(texto.size()), &t);
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, Redondear(cx - t.cx / 2.0f), Redondear(cy - t.cy / 2.0f), texto.c_str(), static_cast<int>(texto.size()));
}

// GDI+ is started on first use and its token kept for Form_Unload; if startup fails the token
// stays 0 and the next paint tries again. It draws an antialiased white rounded field, 34 pixels
// tall from y 8, behind a header text box.
void frmCalendario::DibujarFondo(int x, int ancho) {
  if (!tokenGdiPlus_) {
    GdiplusStartupInput entrada;
    if (GdiplusStartup(&tokenGdiPlus_, &entrada, nullptr) != Ok) tokenGdiPlus_ = 0;
  }
  GpGraphics* g = nullptr;
  if (!tokenGdiPlus_ || GdipCreateFromHDC(picCal.hDC(), &g) != Ok) return;
  GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  GpPath* p = TrayectoRedondeado(static_cast<float>(x), 8, static_cast<float>(ancho), 34, 6);
  GpSolidFill* b = nullptr;
  GdipCreateSolidFill(0xFFFFFFFF, &b);
  GdipFillPath(g, b, p);
  GdipDeleteBrush(b);
  GdipDeletePath(p);
  GdipDeleteGraphics(g);
}

// Only the back and fore colours change, marking the picker that is open; hover and pressed
// colours stay as EstiloBoton set them.
void frmCalendario::DibujarCabecera() {
  auto estilo = [](Boton& b, bool activo) {
    b.BackColor(activo ? kActivo : kBlanco);
    b.ForeColor(activo ? kBlanco : kMarca);
  };
  estilo(btnMes, vista_ == 1);
  estilo(btnAnio, vista_ == 2);
}

// The order matters: the blue band, then the white fields over it, then the grid, then the footer;
// Refresh shows the AutoRedraw buffer. Without a DC nothing is painted.
void frmCalendario::Redibujar() {
  HDC dc = picCal.hDC();
  if (!dc) return;
  picCal.Cls();
  Rellenar(dc, 0, 0, 296, 51, kMarca);
  Marco(dc, 0, 0, 295, 351, kMarca);
  DibujarFondo(42, 130);
  DibujarFondo(176, 78);
  DibujarCabecera();
  if (vista_ == 1)
    DibujarMeses();
  else if (vista_ == 2)
    DibujarAnios();
  else
    DibujarDias();
  DibujarPie();
  picCal.Refresh();
}

// Weekday headings start on Monday, with Saturday and Sunday in the brand colour. Each of the 42
// cells is drawn from PrimeraCelda on; the selection fill hides hover and today's frame, and
// today's digits are bold.
void frmCalendario::DibujarDias() {
  HDC dc = picCal.hDC();
  static const wchar_t* cabezas[] = {L"Lu", L"Ma", L"Mi", L"Ju", L"Vi", L"Sa", L"Do"};
  {
    ObjetoFuente f(CrearFuente(9, true));
    ::Seleccion s(dc, f.get());
    for (int i = 0; i < 7; ++i) DibujarTextoCentrado(cabezas[i], 28.0f + 40 * i, 64, i >= 5 ? kMarca : kCabeza);
  }
  ObjetoFuente normal(CrearFuente(10, false));
  ObjetoFuente negrita(CrearFuente(10, true));
  const Fecha primera = PrimeraCelda(anioVisible_, mesVisible_);
  const Fecha hoy = Hoy();
  for (int i = 0; i < 42; ++i) {
    const Fecha d{primera.valor + i};
    const POINT o = OrigenCelda(0, i);
    COLORREF texto;
    if (MismoDia(d, fechaSeleccionada_)) {
      Rellenar(dc, o.x + 1, o.y + 1, o.x + 39, o.y + 37, kActivo);
      texto = kBlanco;
    } else {
      if (i == celdaHover_) Rellenar(dc, o.x + 1, o.y + 1, o.x + 39, o.y + 37, kTinte);
      texto = Month(d) == mesVisible_ && Year(d) == anioVisible_ ? kOscuro : kFuera;
      if (MismoDia(d, hoy)) Marco(dc, o.x + 2, o.y + 2, o.x + 38, o.y + 36, kMarca);
    }
    ::Seleccion s(dc, MismoDia(d, hoy) ? negrita.get() : normal.get());
    DibujarTextoCentrado(std::to_wstring(Day(d)), o.x + 20.0f, o.y + 19.0f, texto);
  }
  DibujarRejilla(7, 6, 40, 38);
}

void frmCalendario::DibujarCeldas12(bool anios) {
  HDC dc = picCal.hDC();
  ObjetoFuente normal(CrearFuente(11, false));
  ObjetoFuente negrita(CrearFuente(11, true));
  const int anioActual = Year(Hoy());
  for (int i = 0; i < 12; ++i) {
    const POINT o = OrigenCelda(1, i);
    // In the year view the visible year is the highlighted cell and the current year is bold; the
    // month view shows the first three characters of each name.
    const bool elegida = anios ? inicioAnios_ + i == anioVisible_ : i + 1 == mesVisible_;
    if (elegida)
      Rellenar(dc, o.x + 1, o.y + 1, o.x + 92, o.y + 56, kActivo);
    else if (i == celdaHover_)
      Rellenar(dc, o.x + 1, o.y + 1, o.x + 92, o.y + 56, kTinte);
    const bool enNegrita = elegida || (anios && inicioAnios_ + i == anioActual);
    ::Seleccion s(dc, enNegrita ? negrita.get() : normal.get());
    const std::wstring texto = anios ? std::to_wstring(inicioAnios_ + i) : std::wstring(NombreMes(i + 1)).substr(0, 3);
    DibujarTextoCentrado(texto, o.x + 46.5f, o.y + 28.5f, elegida ? kBlanco : kOscuro);
  }
  DibujarRejilla(3, 4, 93, 57);
}

void frmCalendario::DibujarMeses() { DibujarCeldas12(false); }
void frmCalendario::DibujarAnios() { DibujarCeldas12(true); }

void frmCalendario::DibujarRejilla(int columnas, int filas, int ancho, int alto) {
  HDC dc = picCal.hDC();
  // The grid draws columns + 1 and rows + 1 lines, so the day grid spans 8 to 288 by 76 to 304,
  // the same bounds CeldaEn tests.
  const int derecha = 8 + columnas * ancho, abajo = 76 + filas * alto;
  for (int c = 0; c <= columnas; ++c) Linea(dc, 8 + ancho * c, 76, 8 + ancho * c, abajo, kRejilla);
  for (int r = 0; r <= filas; ++r) Linea(dc, 8, 76 + alto * r, derecha, 76 + alto * r, kRejilla);
}

// The footer buttons sit below the separator at 310, in the areas that picCal_MouseUp tests; "Sin
// fecha" is painted only when it can be chosen.
void frmCalendario::DibujarPie() {
  HDC dc = picCal.hDC();
  Linea(dc, 8, 310, 288, 310, kRejilla);
  ObjetoFuente f(CrearFuente(10, true));
  ::Seleccion s(dc, f.get());
  if (permitirSinFecha_) {
    Rellenar(dc, 8, 317, 101, 344, RGB(138, 138, 138));
    DibujarTextoCentrado(L"Sin fecha", 54, 330, kBlanco);
  }
  Rellenar(dc, 232, 317, 289, 344, RGB(46, 139, 87));
  DibujarTextoCentrado(L"Hoy", 260, 330, kBlanco);
}
