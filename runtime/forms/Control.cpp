/*
 * Implements the base of every form control. The constructor keeps the design and registers the
 * control with its form. When the form loads, CrearEnCarga rescales the design rectangle by the
 * form's DPI factor, builds the font, creates the window, attaches the tooltip and runs AlCargar,
 * and DestruirEnDescarga undoes this at unload. Each property setter stores its value first, then
 * forwards it to the window if one exists, and otherwise asks the container to repaint the
 * control's rectangle. Free helpers turn key and mouse state into vb* bit masks.
 */
#include "Control.h"

#include "Form.h"

#include <commctrl.h>

// GetKeyState is negative while a key is held down, so holding Shift and Ctrl gives 1 | 2 = 3.
int EstadoShift() {
  int s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= vbShiftMask;
  if (GetKeyState(VK_CONTROL) < 0) s |= vbCtrlMask;
  if (GetKeyState(VK_MENU) < 0) s |= vbAltMask;
  return s;
}

// Only button down, up and double-click messages map to a button; a middle double click or any
// other message gives 0.
int BotonDeMensaje(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return vbLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return vbRightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return vbMiddleButton;
  }
  return 0;
}

// Reads the MK_* flags of a mouse move's wParam, so holding left and middle gives 1 | 4 = 5.
int BotonesPulsados(WPARAM wp) {
  int b = 0;
  if (wp & MK_LBUTTON) b |= vbLeftButton;
  if (wp & MK_RBUTTON) b |= vbRightButton;
  if (wp & MK_MBUTTON) b |= vbMiddleButton;
  return b;
}

// rect_ starts in 96-DPI design pixels and is rescaled only by CrearEnCarga. Registering here puts
// the control at the end of the form's list, which sets its load order and the painting order of
// windowless controls.
Control::Control(Form* forma, Diseno d)
    : forma_(forma),
      d_(std::move(d)),
      rect_{d_.x, d_.y, d_.x + d_.ancho, d_.y + d_.alto},
      visible_(!(d_.banderas & Oculto)),
      enabled_(!(d_.banderas & Deshabilitado)),
      colorFondo_(d_.colorFondo),
      colorTexto_(d_.colorTexto == kSinColor ? 0x80000012 : d_.colorTexto),  // button text
      fuente_(d_.fuente) {
  // Without a form the control is never registered, and Cargado stays false.
  if (forma_) forma_->Registrar(this);
}

Control::~Control() {
  Destruir();
  // Olvidar also clears the form's default or cancel button if it pointed at this control.
  if (forma_) forma_->Olvidar(this);
}

// Cargando counts as loaded so that setters called from Form_Load reach the windows just created.
bool Control::Cargado() const { return forma_ && (forma_->Loaded() || forma_->Cargando()); }

double Control::Escala() const { return forma_ ? forma_->Escala() : 1.0; }

// The right and bottom edges scale from the design sums, not from a scaled width: x 10 and width
// 100 at scale 1.5 give left 15 and right 165. The font is made before the window because
// CrearHijo sends it, and the tooltip comes after because it needs hWnd.
void Control::CrearEnCarga() {
  const double s = Escala();
  rect_ = RECT{Redondear(d_.x * s), Redondear(d_.y * s), Redondear((d_.x + d_.ancho) * s),
               Redondear((d_.y + d_.alto) * s)};
  HacerFuente();
  CrearVentana();
  MostrarAyuda();
  AlCargar();
}

void Control::ToolTipText(const std::wstring& texto) {
  d_.ayuda = texto;
  MostrarAyuda();
}

// The tool is deleted and then re-added, so new text replaces the old one. A tooltip window is
// created only when the text is non-empty. TTF_IDISHWND makes uId the control's HWND.
void Control::MostrarAyuda() {
  if (!hWnd() || !forma_) return;
  HWND ayudas = forma_->VentanaAyudas(!d_.ayuda.empty());
  if (!ayudas) return;
  TOOLINFOW herramienta{};
  herramienta.cbSize = TTTOOLINFOW_V2_SIZE;
  herramienta.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  herramienta.hwnd = forma_->hWnd();
  herramienta.uId = reinterpret_cast<UINT_PTR>(hWnd());
  herramienta.lpszText = const_cast<wchar_t*>(d_.ayuda.c_str());
  SendMessageW(ayudas, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&herramienta));
  if (!d_.ayuda.empty()) SendMessageW(ayudas, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&herramienta));
}

// AlDescargar runs while the window still exists.
void Control::DestruirEnDescarga() {
  AlDescargar();
  Destruir();
}

// An empty face and a non-positive size fall back to the form's font, then to 9 points. The
// negative height is in pixels: 9 pt at 96 DPI gives -12.
void Control::HacerFuente() {
  Fuente f = fuente_;
  if (forma_) {
    if (f.nombre.empty()) f.nombre = forma_->Font().nombre;
    if (f.tamano <= 0) f.tamano = forma_->Font().tamano;
  }
  if (f.tamano <= 0) f.tamano = 9;
  DcVentana pantalla(nullptr);
  const int alto = -Redondear(f.tamano * GetDeviceCaps(pantalla.get(), LOGPIXELSY) / 72.0);
  hfuente_.Restablecer(CreateFontW(alto, 0, 0, 0, f.negrita ? FW_BOLD : FW_NORMAL, f.cursiva,
                                   f.subrayada, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                   f.nombre.c_str()));
}

void Control::Font(const Fuente& f) {
  fuente_ = f;
  // Before loading, the font is only stored; CrearEnCarga builds it later.
  if (!Cargado()) return;
  HacerFuente();
  if (hWnd()) SendMessageW(hWnd(), WM_SETFONT, reinterpret_cast<WPARAM>(hfuente_.get()), TRUE);
  AlCambiarFuente();
  InvalidarArea();
}

// A container that has no window yet falls through to the form's window.
HWND Control::VentanaContenedor() const {
  if (d_.contenedor && d_.contenedor->hWnd()) return d_.contenedor->hWnd();
  return forma_ ? forma_->hWnd() : nullptr;
}

DWORD Control::ColorFondoContenedor() const {
  // Only a container that reports EsContenedor lends its colour; otherwise the form's is used.
  if (d_.contenedor && d_.contenedor->EsContenedor()) return d_.contenedor->BackColor();
  return forma_ ? forma_->BackColor() : 0x8000000F;
}

bool Control::CrearHijo(ArgsVentana a) {
  a.padre = VentanaContenedor();
  a.estilo |= WS_CHILD | WS_CLIPSIBLINGS;
  if (visible_) a.estilo |= WS_VISIBLE;
  if (!enabled_) a.estilo |= WS_DISABLED;
  // rect_ is already scaled here, because CrearEnCarga runs before CrearVentana.
  a.x = rect_.left;
  a.y = rect_.top;
  a.ancho = Width();
  a.alto = Height();
  if (!Crear(a)) return false;
  SendMessageW(hWnd(), WM_SETFONT, reinterpret_cast<WPARAM>(hfuente_.get()), FALSE);
  return true;
}

// Negative sizes are clamped to 0. Invalidating both before and after the change repaints the old
// and the new area of a windowless control; for windowed controls InvalidarArea does nothing.
void Control::Move(int x, int y, int ancho, int alto) {
  if (ancho < 0) ancho = 0;
  if (alto < 0) alto = 0;
  InvalidarArea();
  rect_ = RECT{x, y, x + ancho, y + alto};
  if (hWnd()) MoveWindow(hWnd(), x, y, ancho, alto, TRUE);
  InvalidarArea();
  AlMover();
}

void Control::Visible(bool v) {
  // An unchanged value returns early, with no repaint; SW_SHOWNA shows without activating.
  if (visible_ == v) return;
  visible_ = v;
  if (hWnd()) ShowWindow(hWnd(), v ? SW_SHOWNA : SW_HIDE);
  InvalidarArea();
}

void Control::Enabled(bool v) {
  enabled_ = v;
  if (hWnd()) EnableWindow(hWnd(), v);
  InvalidarArea();
}

void Control::BackColor(DWORD c) {
  colorFondo_ = c;
  // The derived control updates first, so the repaint that follows uses the new colour.
  AlCambiarColor();
  if (hWnd()) InvalidateRect(hWnd(), nullptr, TRUE);
  InvalidarArea();
}

void Control::ForeColor(DWORD c) {
  colorTexto_ = c;
  AlCambiarColor();
  if (hWnd()) InvalidateRect(hWnd(), nullptr, TRUE);
  InvalidarArea();
}

void Control::SetFocus() {
  if (hWnd()) ::SetFocus(hWnd());
}

// A windowed control goes to the top for 0 and to the bottom for any other value.
void Control::ZOrder(int posicion) {
  if (hWnd()) {
    SetWindowPos(hWnd(), posicion == 0 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  if (!forma_) return;
  // For a windowless control, re-registering moves it to the end of the list, which the form
  // paints last, so any posicion brings it to the front.
  forma_->Olvidar(this);
  forma_->Registrar(this);
  InvalidarArea();
}

void Control::Refresh() {
  if (hWnd()) {
    RedrawWindow(hWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return;
  }
  InvalidarArea();
  // UpdateWindow paints the invalidated area at once, instead of on the next WM_PAINT.
  if (HWND c = VentanaContenedor()) UpdateWindow(c);
}

void Control::InvalidarArea() {
  // Acts only for loaded windowless controls; rect_ is in the container's client coordinates.
  if (!SinVentana() || !Cargado()) return;
  if (HWND c = VentanaContenedor()) InvalidateRect(c, &rect_, TRUE);
}

// By default mouse input on a windowless control is ignored.
void Control::RatonSinVentana(UINT, int, int, int, int) {}
