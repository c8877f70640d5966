/*
 * Implements the owner-drawn combo. The item data lives in five parallel vectors that Agregar and
 * Limpiar keep the same length, and indiceSeleccionado_ is either -1 or a selectable index.
 * Iniciar has to run before anything draws; it hooks the picture box's mouse, key, focus and
 * resize events. Dibujar paints the closed box. frmComboLista calls DibujarLista for its rows and
 * ListaCerrada when it closes, which restores focus, applies the pick and raises Cerrada.
 */
#include "cCombo.h"

#include <objidl.h>

#include <gdiplus.h>

#include "frmComboLista.h"
#include "TrazosGdiPlus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr COLORREF kAzul = RGB(11, 83, 148);
constexpr COLORREF kActiva = RGB(67, 122, 252);
constexpr COLORREF kGris = RGB(119, 119, 119);
constexpr COLORREF kLineas = RGB(176, 176, 176);
constexpr COLORREF kBlanco = RGB(255, 255, 255);

// Divides pixels per logical inch by 96; a reading of zero or less falls back to 1 so the sizes
// never collapse.
double EscalaDpi(HDC dc) {
  const double s = GetDeviceCaps(dc, LOGPIXELSX) / 96.0;
  return s <= 0 ? 1 : s;
}

HFONT CrearFuente(HDC dc, float tamano, bool negrita) {
  // Converts points to pixels: 12 pt at 96 dpi is 96 * 12 / 72 = 16, passed negative to ask for
  // that character height.
  return CreateFontW(-Redondear(GetDeviceCaps(dc, LOGPIXELSX) * tamano / 72.0), 0, 0, 0, negrita ? FW_BOLD : FW_NORMAL,
                     FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH, L"Segoe UI");
}



// Round caps soften the ends of the chevron strokes.
GpPen* CrearPluma(COLORREF c, float ancho) {
  GpPen* p = nullptr;
  GdipCreatePen1(ColorArgb(c), ancho, UnitPixel, &p);
  if (p) {
    GdipSetPenStartCap(p, LineCapRound);
    GdipSetPenEndCap(p, LineCapRound);
  }
  return p;
}

void RellenarRect(GpGraphics* g, COLORREF c, float x, float y, float w, float h) {
  GpSolidFill* b = nullptr;
  GdipCreateSolidFill(ColorArgb(c), &b);
  GdipFillRectangle(g, b, x, y, w, h);
  GdipDeleteBrush(b);
}

void DibujarTexto(HDC dc, const std::wstring& texto, int x, int y, int w, int h, COLORREF c, UINT banderas) {
  RECT r{x, y, x + w, y + h};
  SetTextColor(dc, c);
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &r,
            banderas | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

int AnchoTexto(HDC dc, const std::wstring& texto) {
  SIZE s{};
  GetTextExtentPoint32W(dc, texto.c_str(), static_cast<int>(texto.size()), &s);
  return s.cx;
}

}  // namespace

// Each instance starts its own GDI+ session. A failed start leaves the token at 0, which Dibujar
// and DibujarLista check before they skip the GDI+ shapes and paint only the text.
cCombo::cCombo() {
  GdiplusStartupInput entrada;
  if (GdiplusStartup(&tokenGdiPlus_, &entrada, nullptr) != Ok) tokenGdiPlus_ = 0;
}

cCombo::~cCombo() {
  // The shared list may still refer to this combo, so it is told to forget it, but only when the
  // list already exists, so that destruction does not create it.
  if (InstanciaExiste<frmComboLista>()) Instancia<frmComboLista>().Olvidar(this);
  // Disconnecting first means no painting handler can run after the shutdown below.
  conexiones_.clear();
  if (tokenGdiPlus_) GdiplusShutdown(tokenGdiPlus_);
}

void cCombo::Iniciar(PictureBox& pic, DWORD colorFondo, float tamanoFuente) {
  pic_ = &pic;
  // Clearing first lets Iniciar be called again without duplicate handlers.
  conexiones_.clear();
  conexiones_.emplace_back(pic.MouseDown.Conectar([this](int b, int, float, float) { pic_MouseDown(b); }));
  conexiones_.emplace_back(pic.KeyDown.Conectar([this](int& k, int s) { pic_KeyDown(k, s); }));
  conexiones_.emplace_back(pic.GotFocus.Conectar([this] {
    enfocado_ = true;
    Dibujar();
  }));
  conexiones_.emplace_back(pic.LostFocus.Conectar([this] {
    enfocado_ = false;
    Dibujar();
  }));
  conexiones_.emplace_back(pic.Resize.Conectar([this] { Dibujar(); }));
  colorFondo_ = colorFondo;
  tamanoFuente_ = tamanoFuente;
  // The list font is capped at 12 points.
  tamanoFuenteLista_ = tamanoFuente < 12 ? tamanoFuente : 12;
  pic.BorderStyle(0);
  pic.AutoRedraw(true);
  pic.ScaleModePixeles();
  // The host takes the focus by Tab and by the click, for the keys and the focus frame.
  pic.TabStop(true);
  pic.BackColor(colorFondo);
  Dibujar();
}

void cCombo::Limpiar() {
  textos_.clear();
  descripciones_.clear();
  niveles_.clear();
  datos_.clear();
  seleccionables_.clear();
  indiceSeleccionado_ = -1;
  Dibujar();
}

void cCombo::Agregar(const std::wstring& texto, Variant dato, long nivel, const std::wstring& descripcion,
                     bool seleccionable) {
  textos_.push_back(texto);
  descripciones_.push_back(descripcion);
  // Levels fold to 0 or 1: any positive level makes the item a child of the nearest earlier
  // level-0 item.
  niveles_.push_back(nivel > 0 ? 1 : 0);
  datos_.push_back(std::move(dato));
  seleccionables_.push_back(seleccionable);
}

std::wstring cCombo::ItemTexto(long i) const { return Dentro(i) ? textos_[i] : L""; }
Variant cCombo::ItemDato(long i) const { return Dentro(i) ? datos_[i] : Variant(); }
long cCombo::ItemNivel(long i) const { return Dentro(i) ? niveles_[i] : 0; }
bool cCombo::ItemSeleccionable(long i) const { return Dentro(i) && seleccionables_[i]; }

long cCombo::SiguienteValido(long desde, long paso) const {
  for (long i = desde; Dentro(i); i += paso)
    if (seleccionables_[i]) return i;
  return -1;
}

void cCombo::Indice(long v) {
  // Out-of-range values are ignored; -1 clears the choice.
  if (v < -1 || v >= Cantidad()) return;
  if (v >= 0) {
    const long dado = v;
    // An unselectable index moves to the next selectable one after it, else to the nearest one
    // before it. For example, with row 0 a header and rows 1 and 2 selectable, Indice(0) selects
    // 1.
    v = SiguienteValido(dado, +1);
    if (v == -1) v = SiguienteValido(dado, -1);
  }
  // Cambio fires only when the index really changes.
  if (v == indiceSeleccionado_) return;
  indiceSeleccionado_ = v;
  Dibujar();
  Cambio();
}

void cCombo::TextoVacio(const std::wstring& v) {
  textoVacio_ = v;
  Dibujar();
}

std::wstring cCombo::TextoDeItem(long i) const {
  if (!Dentro(i)) return L"";
  if (niveles_[i] == 0) return textos_[i];
  // A child's text gets its parent's text in front, as in 'Fruit › Apple'.
  for (long j = i - 1; j >= 0; --j)
    if (niveles_[j] == 0) return textos_[j] + L" \u203A " + textos_[i];
  return textos_[i];
}

// A group header is a level-0 row followed directly by a level-1 row.
bool cCombo::TieneHijos(long i) const { return Dentro(i) && niveles_[i] == 0 && Dentro(i + 1) && niveles_[i + 1] == 1; }
bool cCombo::FinDeGrupo(long i) const { return !Dentro(i + 1) || niveles_[i + 1] == 0; }

long cCombo::AltoFila() const {
  if (!pic_ || !pic_->hDC()) return 0;
  return Redondear(30 * EscalaDpi(pic_->hDC()));
}

void cCombo::Dibujar() {
  if (!pic_) return;
  pic_->BackColor(colorFondo_);
  pic_->Cls();
  HDC dc = pic_->hDC();
  if (!dc) return;
  const double s = EscalaDpi(dc);
  const int W = static_cast<int>(pic_->ScaleWidth()), H = static_cast<int>(pic_->ScaleHeight());
  GpGraphics* g = nullptr;
  if (tokenGdiPlus_ && GdipCreateFromHDC(dc, &g) == Ok) {
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
    // The box is inset by one pixel and shrunk by three so the frame, up to 2·s wide when focused,
    // stays inside the picture box.
    if (GpPath* p = TrayectoRedondeado(1, 1, static_cast<float>(W - 3), static_cast<float>(H - 3),
                                       static_cast<float>(Redondear(8 * s)))) {
      GpSolidFill* b = nullptr;
      GdipCreateSolidFill(ColorArgb(kBlanco), &b);
      GdipFillPath(g, b, p);
      GdipDeleteBrush(b);
      GpPen* pluma = CrearPluma(kAzul, static_cast<float>(enfocado_ ? 2 * s : s));
      GdipDrawPath(g, pluma, p);
      GdipDeletePen(pluma);
      GdipDeletePath(p);
    }
    GpPen* pluma = CrearPluma(kAzul, static_cast<float>(2 * s));
    // The chevron is centred in a 30·s strip at the right edge. At 96 dpi with W 200, cx = 200 -
    // 15 - 2 = 183 and each arm spans 5 pixels.
    const int cx = W - Redondear(30 * s) / 2 - 2, cy = H / 2, h = Redondear(5 * s);
    GdipDrawLineI(g, pluma, cx - h, cy - h / 2, cx, cy + h / 2);
    GdipDrawLineI(g, pluma, cx, cy + h / 2, cx + h, cy - h / 2);
    GdipDeletePen(pluma);
    GdipDeleteGraphics(g);
  }
  SetBkMode(dc, TRANSPARENT);
  const int izquierda = Redondear(10 * s), derecha = Redondear(W - 30 * s);
  ObjetoFuente normal(CrearFuente(dc, tamanoFuente_, false));
  if (indiceSeleccionado_ < 0) {
    Seleccion sf(dc, normal.get());
    DibujarTexto(dc, textoVacio_, izquierda, 0, derecha - izquierda, H, kGris, DT_LEFT);
  } else {
    int finTexto = derecha;
    const std::wstring& descripcion = descripciones_[indiceSeleccionado_];
    if (!descripcion.empty()) {
      ObjetoFuente chica(CrearFuente(dc, tamanoFuente_ - 3, false));
      Seleccion sf(dc, chica.get());
      const int ancho = AnchoTexto(dc, descripcion);
      DibujarTexto(dc, descripcion, derecha - ancho, 0, ancho, H, kGris, DT_RIGHT);
      // The description is right-aligned against the chevron strip, and the item text stops 8·s
      // before it, ending in an ellipsis when it is too long.
      finTexto = derecha - ancho - Redondear(8 * s);
    }
    Seleccion sf(dc, normal.get());
    DibujarTexto(dc, TextoDeItem(indiceSeleccionado_), izquierda, 0, finTexto - izquierda, H, RGB(0, 0, 0), DT_LEFT);
  }
  pic_->Refresh();
}

void cCombo::DibujarLista(HDC dc, int ancho, int alto, long primeraFila, long filaActiva) {
  const double s = EscalaDpi(dc);
  const int h = Redondear(30 * s);
  if (h <= 0) return;
  // Counts the rows that fit whole between the 1-pixel borders. When there are more items than
  // that, a 6·s scroll bar is reserved and the row fills stop short of it.
  const long caben = (alto - 2) / h;
  const int anchoBarra = Cantidad() > caben ? Redondear(6 * s) : 0;
  auto rellena = [&](long r) { return seleccionables_[r] && (r == filaActiva || r == indiceSeleccionado_); };
  auto filaTop = [&](long r) { return static_cast<int>((r - primeraFila) * h + 1); };

  GpGraphics* g = nullptr;
  if (tokenGdiPlus_ && GdipCreateFromHDC(dc, &g) == Ok) {
    RellenarRect(g, kBlanco, 0, 0, static_cast<float>(ancho), static_cast<float>(alto));
    const int xLinea = Redondear(6 * s + 10 * s);
    // Drawing stops once a row's top reaches the bottom border, so a partial last row may be drawn
    // and clipped.
    for (long r = primeraFila; Dentro(r) && filaTop(r) < alto - 1; ++r) {
      const int y = filaTop(r);
      if (seleccionables_[r] && (r == filaActiva || r == indiceSeleccionado_))
        RellenarRect(g, r == filaActiva ? kActiva : kAzul, 1, static_cast<float>(y),
                     static_cast<float>(ancho - 2 - anchoBarra), static_cast<float>(h));
      GpPen* pluma = CrearPluma(rellena(r) ? kBlanco : kLineas, static_cast<float>(s));
      const int medio = y + h / 2;
      // A child draws a vertical line through its row, stopping at the middle for the last child
      // of its group, plus a tick toward its text. A header with children draws a short stub down
      // from its bottom.
      if (niveles_[r] == 1) {
        GdipDrawLineI(g, pluma, xLinea, y, xLinea, FinDeGrupo(r) ? medio : y + h);
        GdipDrawLineI(g, pluma, xLinea, medio, xLinea + Redondear(10 * s), medio);
      } else if (TieneHijos(r)) {
        GdipDrawLineI(g, pluma, xLinea, y + h - Redondear(6 * s), xLinea, y + h);
      }
      GdipDeletePen(pluma);
    }
    if (anchoBarra) {
      const long visibles = caben;
      // The thumb's height is the visible share, at least 20·s, and its top spreads primeraFila
      // over the rest. For example, 12 of 24 rows with alto 362 gives a height of 180; at
      // primeraFila 12 the top is 1 + 180 = 181.
      int alturaBarra = static_cast<int>(visibles * (alto - 2) / Cantidad());
      if (alturaBarra < Redondear(20 * s)) alturaBarra = Redondear(20 * s);
      const long resto = Cantidad() - visibles;
      const int top = 1 + (resto > 0 ? static_cast<int>((alto - 2 - alturaBarra) * primeraFila / resto) : 0);
      RellenarRect(g, RGB(200, 200, 200), static_cast<float>(ancho - 1 - anchoBarra), static_cast<float>(top),
                   static_cast<float>(anchoBarra), static_cast<float>(alturaBarra));
    }
    GpPen* borde = nullptr;
    GdipCreatePen1(ColorArgb(kAzul), 1, UnitPixel, &borde);
    GdipDrawRectangleI(g, borde, 0, 0, ancho - 1, alto - 1);
    GdipDeletePen(borde);
    GdipDeleteGraphics(g);
  }

  SetBkMode(dc, TRANSPARENT);
  ObjetoFuente normal(CrearFuente(dc, tamanoFuenteLista_, false));
  ObjetoFuente negrita(CrearFuente(dc, tamanoFuenteLista_, true));
  ObjetoFuente chica(CrearFuente(dc, tamanoFuenteLista_ - 2, false));
  // Text is drawn with plain GDI after the GDI+ graphics is deleted, and the original font is
  // selected back at the end.
  HGDIOBJ anterior = SelectObject(dc, normal.get());
  for (long r = primeraFila; Dentro(r) && filaTop(r) < alto - 1; ++r) {
    const int y = filaTop(r);
    const bool llena = rellena(r);
    int fin = ancho - 1 - anchoBarra - Redondear(10 * s);
    if (!descripciones_[r].empty()) {
      SelectObject(dc, chica.get());
      const int a = AnchoTexto(dc, descripciones_[r]);
      DibujarTexto(dc, descripciones_[r], fin - a, y, a, h, llena ? kBlanco : kGris, DT_RIGHT);
      fin -= a + Redondear(8 * s);
    }
    const int x = niveles_[r] == 0 ? Redondear(10 * s) : Redondear(26 * s + 10 * s);
    // Headers and unselectable rows are bold; unselectable rows are also blue unless their row is
    // filled.
    SelectObject(dc, (TieneHijos(r) || !seleccionables_[r]) ? negrita.get() : normal.get());
    const COLORREF color = llena ? kBlanco : !seleccionables_[r] ? kAzul : RGB(0, 0, 0);
    DibujarTexto(dc, textos_[r], x, y, fin - x, h, color, DT_LEFT);
  }
  SelectObject(dc, anterior);
}

void cCombo::AbrirLista() {
  // No list opens when there are no items.
  if (!pic_ || textos_.empty()) return;
  RECT r{};
  GetWindowRect(pic_->hWnd(), &r);
  Instancia<frmComboLista>().Mostrar(*this, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The click that closed the list by deactivating it must not open it again.
void cCombo::pic_MouseDown(int Button) {
  if (Button != vbLeftButton) return;
  // Only a close for this same combo counts, so clicking a different combo right after a close
  // opens it at once.
  if (Instancia<frmComboLista>().MsDesdeCierre(*this) < 300) return;
  pic_->SetFocus();
  AbrirLista();
}

void cCombo::pic_KeyDown(int& KeyCode, int Shift) {
  switch (KeyCode) {
    case VK_F4:
    case VK_RETURN:
    case VK_SPACE:
      AbrirLista();
      break;
    case VK_DOWN:
      if (Shift & vbAltMask) {
        AbrirLista();
      } else if (long n = SiguienteValido(indiceSeleccionado_ + 1, +1); n != -1) {
        Indice(n);
      }
      break;
    case VK_UP:
      if (long n = SiguienteValido(indiceSeleccionado_ - 1, -1); n != -1) Indice(n);
      break;
    default:
      return;
  }
  // Handled keys are consumed by zeroing KeyCode; the others return early and pass through.
  KeyCode = 0;
}

void cCombo::ListaCerrada(long indice) {
  if (pic_ && pic_->hWnd()) {
    // The host's top-level window is brought to the front before the picture box takes the focus
    // again.
    SetForegroundWindow(GetAncestor(pic_->hWnd(), GA_ROOT));
    pic_->SetFocus();
  }
  // The selection is applied before Cerrada fires, so its handlers see the new index.
  if (indice >= 0) Indice(indice);
  Dibujar();
  Cerrada(indice);
}
