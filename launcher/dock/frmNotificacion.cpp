/*
 * Shows up to three notification cards stacked in one borderless, topmost, non-activating window
 * near the bottom of the work area, just right of the dock. MostrarNotificacion stores a card,
 * rebuilds the off-screen buffer, paints it and starts a slide-in. tmrAnim then moves the window
 * toward its target while raising its opacity, and tmrNotif counts 100 ms ticks and draws a
 * countdown bar. All drawing goes into buffer_ and is copied to the window with BitBlt. The Ver
 * and Cerrar buttons are hit-tested by BotonEnPunto into the same codes the hover highlight uses.
 */
#include "frmNotificacion.h"

#include <algorithm>
#include <cmath>

#include "DibujoGDI.h"
#include "DockLanzador.h"
#include "ModuloDock.h"
#include "frmLanzador.h"
#include "modAppsModulo.h"
#include "modInicio.h"

namespace {

// DibujarContenidoNotif and the countdown bar use literal offsets (298, 98, 97) that match this
// 300 by 100 card.
constexpr int32_t kAncho = 300;
constexpr int32_t kAltoTarjeta = 100;
constexpr int32_t kSeparacion = 6;
constexpr int32_t kMargen = 8;
constexpr int32_t kTicsVisibles = 50;  // of 100 ms: five seconds
constexpr int kPasoAnimacionMs = 16;
// The button row sits 68 pixels below each card's top; BotonEnPunto and DibujarContenidoNotif
// share these values so hit-testing matches drawing.
constexpr int32_t kArribaBotones = 68;
constexpr int32_t kAltoBoton = 22;
constexpr int32_t kAnchoBoton = 80;
constexpr int32_t kXVer = 66;
constexpr int32_t kXCerrar = 154;

constexpr int32_t kColorFondo = 0x2A2A3E;
constexpr int32_t kColorBorde = 0x5A5A8A;
constexpr int32_t kColorIcono = 0x7A5ABE;
constexpr int32_t kColorTitulo = 0xFFF0F0;
constexpr int32_t kColorDetalle = 0xCCBBDD;
constexpr int32_t kColorHora = 0x9988BB;
constexpr int32_t kColorVer = 0x7A5ABE;
constexpr int32_t kColorVerEncima = 0x9A7ADE;
constexpr int32_t kColorCerrar = 0x4A4A6A;
constexpr int32_t kColorCerrarEncima = 0x6A6A8A;
constexpr int32_t kColorTextoBoton = 0xFFFFFF;
constexpr int32_t kColorPista = 0x3A3A5A;
constexpr int32_t kColorCuenta = 0x7A5ABE;
constexpr wchar_t kFuente[] = L"Segoe UI";
constexpr wchar_t kHaceUnMomento[] = L"hace un momento";

// Returns 0 when no dock instance exists, so the cards then line up with the monitor's left edge.
int32_t AnchoDelDock() { return InstanciaExiste<frmLanzador>() ? Instancia<frmLanzador>().AnchoDock() : 0; }

}  // namespace

frmNotificacion::frmNotificacion()
    : Form(DisenoForm{.nombre = L"frmNotificacion", .caption = L"", .ancho = kAncho, .alto = kAltoTarjeta,
                      .colorFondo = DibujoGDI::ColorDeHex(kColorFondo), .borde = EstiloBorde::Ninguno,
                      .banderas = SiempreEncima | SinBarraTareas | SinActivar}) {
  tmrAnim.Tick.Conectar([this] { tmrAnim_Timer(); });
  tmrNotif.Tick.Conectar([this] { tmrNotif_Timer(); });
}

// n cards plus n-1 gaps; for example, 3 cards give 300 + 12 = 312.
int32_t frmNotificacion::AltoPara(int16_t n) { return n * kAltoTarjeta + (n - 1) * kSeparacion; }

void frmNotificacion::Form_Load() {
  // The tool-window and no-activate extended styles keep the window out of the taskbar and stop it
  // from taking focus.
  SetWindowLongPtrW(hWnd(), GWL_EXSTYLE, GetWindowLongPtrW(hWnd(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  BackColor(DibujoGDI::ColorDeHex(kColorFondo));
  tmrNotif.Interval(100);
  tmrNotif.Enabled(false);
  tmrAnim.Interval(kPasoAnimacionMs);
  tmrAnim.Enabled(false);
  animando_ = false;
}

void frmNotificacion::MostrarNotificacion(int16_t indice, const std::wstring& titulo, const std::wstring& mensaje,
                                          const std::wstring& extra) {
  Load();
  // Slots run from oldest to newest. With three shown, the oldest rotates to the end and is
  // overwritten: [A,B,C] becomes [B,C,A], and A's slot then receives the new card.
  if (numNotif_ >= 3) {
    std::rotate(notificaciones_.begin(), notificaciones_.begin() + 1, notificaciones_.end());
    numNotif_ = 2;
  }
  RegNotificacion& n = notificaciones_[numNotif_];
  n.IndiceModulo = indice;
  n.Titulo = titulo;
  n.Detalle = mensaje;
  n.Hora = extra.empty() ? kHaceUnMomento : extra;
  // The icon handle is borrowed from the dock item; an index out of range leaves it null, and the
  // card then draws a plain square.
  n.hIcono = indice >= 0 && indice < NumItems() ? Items[indice].hIcono.get() : nullptr;
  ++numNotif_;
  // Resetting the count restarts the countdown for the whole stack. The buffer is sized for the
  // new height before painting, and the paint happens before the slide so the first frame already
  // has content.
  ticsVisibles_ = 0;
  const int32_t alto = AltoPara(numNotif_);
  CrearBufferNotif(alto);
  PintarNotif(alto);
  PosicionarNotif(alto);
  tmrNotif.Enabled(true);
}

// The slide starts with the window's right edge at the dock's right edge; for example, Left 0 and
// a dock 64 wide give -236.
int32_t frmNotificacion::InicioDeslizamiento() const { return MonitorElegido().Left + AnchoDelDock() - kAncho; }

void frmNotificacion::Ubicar(int32_t x, int32_t alto) {
  SetWindowPos(hWnd(), HWND_TOPMOST, x, destinoY_, kAncho, alto, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void frmNotificacion::PosicionarNotif(int32_t alto) {
  const InfoMonitor& m = MonitorElegido();
  destinoX_ = m.Left + AnchoDelDock() + kMargen;
  // The stack's bottom sits 8 pixels above the work area's bottom; for example, top 0, height 1040
  // and alto 206 give 826.
  destinoY_ = m.TrabajoTop + m.TrabajoHeight - alto - kMargen;
  SetWindowRgn(hWnd(), CreateRoundRectRgn(0, 0, kAncho + 1, alto + 1, 16, 16), TRUE);
  // During a slide the window is placed once at the new target, and the slide continues from
  // actualX_. Otherwise a new slide starts from behind the dock.
  if (animando_) return Ubicar(destinoX_, alto);
  actualX_ = InicioDeslizamiento();
  AplicarOpacidad(destinoX_, destinoY_, alto);
}

// The window becomes layered and fully transparent at the start x before it is shown, and then
// tmrAnim runs the slide.
void frmNotificacion::AplicarOpacidad(int32_t, int32_t, int32_t alto) {
  SetWindowLongPtrW(hWnd(), GWL_EXSTYLE, GetWindowLongPtrW(hWnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
  SetLayeredWindowAttributes(hWnd(), 0, 0, LWA_ALPHA);
  Ubicar(actualX_, alto);
  animando_ = true;
  tmrAnim.Interval(kPasoAnimacionMs);
  tmrAnim.Enabled(true);
}

void frmNotificacion::tmrAnim_Timer() {
  if (!animando_) {
    tmrAnim.Enabled(false);
    return;
  }
  const int32_t alto = AltoPara(numNotif_);
  // Each tick covers 35% of the remaining distance, at least one pixel. For example, d = 244 moves
  // 85, then d = 159 moves 56. Within 2 pixels it snaps, drops the layered style and repaints.
  const int32_t d = destinoX_ - actualX_;
  if (std::abs(d) < 2) {
    actualX_ = destinoX_;
    animando_ = false;
    tmrAnim.Enabled(false);
    SetWindowLongPtrW(hWnd(), GWL_EXSTYLE, GetWindowLongPtrW(hWnd(), GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    Ubicar(destinoX_, alto);
    // What the layered window showed during the slide is not kept: the whole stack is drawn anew.
    InvalidateRect(hWnd(), nullptr, FALSE);
    PintarNotif(alto);
    return;
  }
  int32_t paso = Redondear(0.35 * d);
  if (paso == 0) paso = d > 0 ? 1 : -1;
  actualX_ += paso;
  const int32_t inicio = InicioDeslizamiento();
  const int32_t recorrido = destinoX_ - inicio;
  // Opacity follows the share of the path covered; a path of zero or less is fully opaque.
  float fraccion = recorrido > 0 ? static_cast<float>(actualX_ - inicio) / static_cast<float>(recorrido) : 1.0f;
  fraccion = std::clamp(fraccion, 0.0f, 1.0f);
  SetLayeredWindowAttributes(hWnd(), 0, static_cast<BYTE>(Redondear(fraccion * 255.0)), LWA_ALPHA);
  Ubicar(actualX_, alto);
}

void frmNotificacion::tmrNotif_Timer() {
  if (numNotif_ == 0) {
    tmrNotif.Enabled(false);
    Visible(false);
    return;
  }
  // The countdown pauses during a slide. After 50 ticks the last slot, the newest card, goes, and
  // the reset in QuitarNotificacion gives the rest a full new countdown.
  if (animando_) return;
  ++ticsVisibles_;
  PintarNotif(0);
  if (ticsVisibles_ >= kTicsVisibles) QuitarNotificacion(static_cast<int16_t>(numNotif_ - 1));
}

void frmNotificacion::QuitarNotificacion(int16_t k) {
  if (k < 0 || k >= numNotif_) return;
  // The rotation shifts later cards down one slot in order and pushes the removed one past the
  // live range. When cards remain and no slide is running, the smaller stack slides in again from
  // behind the dock.
  std::rotate(notificaciones_.begin() + k, notificaciones_.begin() + k + 1, notificaciones_.begin() + numNotif_);
  --numNotif_;
  ticsVisibles_ = 0;
  if (numNotif_ == 0) {
    tmrNotif.Enabled(false);
    tmrAnim.Enabled(false);
    animando_ = false;
    Visible(false);
    return;
  }
  const int32_t alto = AltoPara(numNotif_);
  PosicionarNotif(alto);
  CrearBufferNotif(alto);
  PintarNotif(alto);
}

void frmNotificacion::CrearBufferNotif(int32_t alto) {
  DcVentana dc(hWnd());
  buffer_.Liberar();
  buffer_.Crear(dc.get(), kAncho, alto, DibujoGDI::ColorDeHex(kColorFondo));
}

void frmNotificacion::DibujarFondoNotif(HDC hdc, int32_t x, int32_t y, int32_t ancho, int32_t alto, int32_t color) {
  DibujoGDI::RellenarRectangulo(hdc, x, y, ancho, alto, color);
}

void frmNotificacion::PintarNotif(int32_t alto) {
  const HDC hdc = buffer_.dc();
  if (!hdc || numNotif_ == 0) return;
  if (alto == 0) alto = AltoPara(numNotif_);
  DibujarFondoNotif(hdc, 0, 0, kAncho, alto, kColorFondo);
  for (int16_t i = 0; i < numNotif_; ++i) {
    // The newest card is drawn on top: slot numNotif_-1-i goes to y = i*106.
    DibujarContenidoNotif(static_cast<int16_t>(numNotif_ - 1 - i), i * (kAltoTarjeta + kSeparacion));
  }
  // For example, 20 ticks leave 300 - 120 = 180 pixels of bar. The bar sits at y 97, so it shows
  // only on the top card.
  const int32_t restante = std::max(0, kAncho - Redondear(static_cast<double>(ticsVisibles_) / kTicsVisibles * kAncho));
  DibujarFondoNotif(hdc, 0, 97, kAncho, 3, kColorPista);
  DibujarFondoNotif(hdc, 0, 97, restante, 3, kColorCuenta);
  DcVentana dc(hWnd());
  BitBlt(dc.get(), 0, 0, kAncho, alto, hdc, 0, 0, SRCCOPY);
}

void frmNotificacion::DibujarContenidoNotif(int16_t k, int32_t y) {
  const HDC hdc = buffer_.dc();
  const RegNotificacion& n = notificaciones_[k];
  DibujoGDI::RectanguloRedondeado(hdc, 1, y + 1, 298, 98, 8, kColorFondo);
  {
    Pluma pluma(CreatePen(PS_SOLID, 1, DibujoGDI::ColorDeHex(kColorBorde)));
    Seleccion conPluma(hdc, pluma.get());
    Seleccion sinRelleno(hdc, GetStockObject(NULL_BRUSH));
    RoundRect(hdc, 1, y + 1, 299, y + 99, 16, 16);
  }
  if (n.hIcono) {
    DrawIconEx(hdc, 10, y + 10, n.hIcono, 32, 32, 0, nullptr, DI_NORMAL);
  } else {
    DibujoGDI::RectanguloRedondeado(hdc, 10, y + 10, 32, 32, 6, kColorIcono);
  }
  DibujoGDI::EscribirTexto(hdc, n.Titulo, 50, y + 10, 242, 18, kColorTitulo, 11, true, kFuente);
  DibujoGDI::EscribirTexto(hdc, n.Detalle, 50, y + 28, 242, 18, kColorDetalle, 9, false, kFuente);
  DibujoGDI::EscribirTexto(hdc, n.Hora, 50, y + 46, 242, 18, kColorHora, 8, false, kFuente);
  const int32_t arriba = y + kArribaBotones;
  // The hover codes are 2k+1 for Ver, 2k+2 for Cerrar and 0 for none; slot 1 uses codes 3 and 4.
  const bool sobreVer = botonHover_ == 2 * k + 1;
  const bool sobreCerrar = botonHover_ == 2 * k + 2;
  DibujoGDI::RectanguloRedondeado(hdc, kXVer, arriba, kAnchoBoton, kAltoBoton, 5, sobreVer ? kColorVerEncima : kColorVer);
  DibujoGDI::RectanguloRedondeado(hdc, kXCerrar, arriba, kAnchoBoton, kAltoBoton, 5,
                                  sobreCerrar ? kColorCerrarEncima : kColorCerrar);
  DibujoGDI::EscribirTexto(hdc, L"Ver", kXVer, arriba, kAnchoBoton, kAltoBoton, kColorTextoBoton, 9, true, kFuente);
  DibujoGDI::EscribirTexto(hdc, L"Cerrar", kXCerrar, arriba, kAnchoBoton, kAltoBoton, kColorTextoBoton, 9, false, kFuente);
}

int16_t frmNotificacion::BotonEnPunto(int32_t x, int32_t y) const {
  // Rows map to slots in the same order as painting, and the edges are inclusive; a point outside
  // every button returns 0.
  for (int16_t i = 0; i < numNotif_; ++i) {
    const int16_t k = static_cast<int16_t>(numNotif_ - 1 - i);
    const int32_t t = i * (kAltoTarjeta + kSeparacion) + kArribaBotones;
    if (y < t || y > t + kAltoBoton) continue;
    if (x >= kXVer && x <= kXVer + kAnchoBoton) return static_cast<int16_t>(2 * k + 1);
    if (x >= kXCerrar && x <= kXCerrar + kAnchoBoton) return static_cast<int16_t>(2 * k + 2);
  }
  return 0;
}

void frmNotificacion::Form_MouseMove(int, int, float X, float Y) {
  const int16_t codigo = BotonEnPunto(static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
  if (codigo == botonHover_) return;
  botonHover_ = codigo;
  PintarNotif(0);
}

void frmNotificacion::Form_MouseDown(int Button, int, float X, float Y) {
  if (Button != vbLeftButton) return;
  const int16_t codigo = BotonEnPunto(static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
  if (codigo == 0) return;
  // Code 4 decodes to k = 1, and because it is even, the card closes.
  const int16_t k = static_cast<int16_t>((codigo - 1) / 2);
  if (codigo % 2 == 1) {
    VerNotificacion(k);
  } else {
    QuitarNotificacion(k);
  }
}

// The module index is read before QuitarNotificacion shifts the slots, because slot k would then
// hold another card. EsItemModulo confirms the index still belongs to a module item before it is
// opened.
void frmNotificacion::VerNotificacion(int16_t k) {
  // A notification that names no module only leaves.
  const int16_t m = notificaciones_[k].IndiceModulo;
  QuitarNotificacion(k);
  if (m >= 0 && EsItemModulo(m)) AbrirModulo(Dock(), m);
}

void frmNotificacion::Form_Paint() {
  // The window is recopied from the buffer only when cards exist; otherwise nothing is drawn.
  if (buffer_.dc() && numNotif_ > 0) {
    DcVentana dc(hWnd());
    BitBlt(dc.get(), 0, 0, kAncho, AltoPara(numNotif_), buffer_.dc(), 0, 0, SRCCOPY);
  }
}

void frmNotificacion::Form_Unload(int&) { buffer_.Liberar(); }
