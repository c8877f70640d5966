/*
 * Runs a form's life cycle. Load creates the window, scaled and centred, then each registered
 * control's window, marks the form loaded and runs Form_Load with cargando_ raised. Show asked for
 * during loading is kept and replayed afterwards; otherwise Show loads the form and either shows
 * it or runs a modal loop that disables the other loaded forms. Unload runs QueryUnload, then
 * Form_Unload, then Terminar; either handler can cancel unless the unload is forced, and
 * Formularios postpones the whole unload while a change runs over the window. Menu entries get
 * command ids from their position in menusPorId_.
 */
#include "Form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "Actividad.h"
#include "Err.h"
#include "Formularios.h"
#include "Menu.h"
#include "MsgBox.h"
#include "Traza.h"

namespace {

struct Estilos {
  DWORD estilo;
  DWORD estiloEx;
};

Estilos EstilosDe(const DisenoForm& d) {
  // WS_CLIPCHILDREN keeps the form's own painting off its child windows.
  Estilos e{WS_CLIPCHILDREN, 0};
  switch (d.borde) {
    case EstiloBorde::Ninguno:
      e.estilo |= WS_POPUP;
      break;
    case EstiloBorde::FijoSimple:
      e.estilo |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    case EstiloBorde::Redimensionable:
      e.estilo |= WS_OVERLAPPEDWINDOW;
      break;
    case EstiloBorde::FijoDialogo:
      e.estilo |= WS_CAPTION | WS_SYSMENU;
      e.estiloEx |= WS_EX_DLGMODALFRAME;
      break;
    case EstiloBorde::FijoHerramienta:
      e.estilo |= WS_CAPTION | WS_SYSMENU;
      e.estiloEx |= WS_EX_TOOLWINDOW;
      break;
    case EstiloBorde::HerramientaRedimensionable:
      e.estilo |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      e.estiloEx |= WS_EX_TOOLWINDOW;
      break;
  }
  // The flags are applied after the border, so SinCuadroControl removes a system menu that the
  // border added.
  if (d.banderas & SinCuadroControl) e.estilo &= ~WS_SYSMENU;
  if (d.banderas & SiempreEncima) e.estiloEx |= WS_EX_TOPMOST;
  if (d.banderas & SinBarraTareas) e.estiloEx |= WS_EX_TOOLWINDOW;
  if (d.banderas & SinActivar) e.estiloEx |= WS_EX_NOACTIVATE;
  return e;
}

}  // namespace

Form::Form(DisenoForm d)
    : d_(std::move(d)), colorFondo_(d_.colorFondo), keyPreview_(d_.banderas & VistaPreviaTeclas) {}

Form::~Form() {
  // Controls (members of the derived form) are gone already; no handler runs from here.
  cargado_ = false;
  // cargado_ is cleared first, so AlDestruirVentana, which acts only while it is set, leaves the
  // already destroyed controls alone.
  Formularios::AlDestruir(this);
  Destruir();
}

void Form::Registrar(Control* c) {
  controles_.push_back(c);
  // If several controls carry the flag, the last one registered wins.
  if (c->DisenoOriginal().banderas & Predeterminado) BotonPredeterminado = c;
  if (c->DisenoOriginal().banderas & Cancelar) BotonCancelar = c;
}

void Form::Olvidar(Control* c) {
  // std::erase removes every occurrence of c.
  std::erase(controles_, c);
  if (BotonPredeterminado == c) BotonPredeterminado = nullptr;
  if (BotonCancelar == c) BotonCancelar = nullptr;
}

Control* Form::Controls(const std::wstring& nombre) const {
  // Names match case-insensitively; the first registered match wins, and nullptr is returned when
  // there is none.
  for (Control* c : controles_)
    if (lstrcmpiW(c->Name().c_str(), nombre.c_str()) == 0) return c;
  return nullptr;
}

void Form::CrearVentanaForm() {
  const Estilos e = EstilosDe(d_);
  ArgsVentana a;
  a.dcPropio = true;
  a.texto = d_.caption;
  a.estilo = e.estilo;
  a.estiloEx = e.estiloEx;
  a.x = 0;
  a.y = 0;
  a.ancho = d_.ancho;
  a.alto = d_.alto;
  // The window is made at the design size first, because escala_ is read from it.
  if (!Crear(a)) Err::Raise(Err::kLlamadaNoValida, L"Form", L"No se pudo crear la ventana " + d_.nombre);
  escala_ = EscalaDe(hWnd());
  // The design gives the client area; the frame goes around it. Forms open centred on the
  // primary work area until their caller places them.
  RECT r{0, 0, Redondear(d_.ancho * escala_), Redondear(d_.alto * escala_)};
  // Centring example: a 1920-pixel work area and a 616-pixel frame give left (1920 - 616) / 2 =
  // 652.
  AdjustWindowRectEx(&r, e.estilo, FALSE, e.estiloEx);
  RECT trabajo{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(hWnd(), nullptr, trabajo.left + (trabajo.right - trabajo.left - w) / 2,
               trabajo.top + (trabajo.bottom - trabajo.top - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
  DcVentana pantalla(nullptr);
  // Points become pixels as in Control::HacerFuente, but this font is never underlined.
  const int alto = -Redondear(d_.fuente.tamano * GetDeviceCaps(pantalla.get(), LOGPIXELSY) / 72.0);
  hfuente_.Restablecer(CreateFontW(alto, 0, 0, 0, d_.fuente.negrita ? FW_BOLD : FW_NORMAL,
                                   d_.fuente.cursiva, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                   DEFAULT_PITCH, d_.fuente.nombre.c_str()));
  // Selected into the window's own DC, the font stays for later GetDC calls such as hDC().
  SelectObject(GetDC(hWnd()), hfuente_.get());
}

void Form::Load() {
  // A nested Load during loading returns at once. The pending-show fields are reset so that only
  // Show calls made during this load count.
  if (cargado_ || cargando_) return;
  cargando_ = true;
  mostrarAlCargar_ = false;
  mostrarModal_ = false;
  propietarioAlCargar_ = nullptr;
  CrearVentanaForm();
  // Iterates over a copy, so controls registered or removed meanwhile cannot invalidate the loop.
  for (Control* c : std::vector<Control*>(controles_)) c->CrearEnCarga();
  cargado_ = true;
  Formularios::AlCargar(this);
  {
    // The guard clears cargando_ even if Form_Load exits by an exception.
    struct Fin {
      bool& b;
      ~Fin() { b = false; }
    } fin{cargando_};
    Form_Load();
  }
  // A pending Show is dropped if Form_Load unloaded the form. The owner is kept as an HWND and
  // looked up again, so an owner destroyed meanwhile gives nullptr.
  if (!std::exchange(mostrarAlCargar_, false) || !cargado_) return;
  auto* propietario = dynamic_cast<Form*>(Ventana::DeManija(std::exchange(propietarioAlCargar_, nullptr)));
  Show(std::exchange(mostrarModal_, false) ? vbModal : vbModeless, propietario);
}

void Form::Show(int modal, Form* propietario) {
  // Asked for while Form_Load waits (a second click on what opens it): shown half filled, it
  // would take keys meant for its lists. It shows once its loading is over, as it was asked for.
  if (cargando_) {
    mostrarAlCargar_ = true;
    // Once any deferred call asks for modal, the form stays modal; the last owner given wins.
    mostrarModal_ = mostrarModal_ || modal == vbModal;
    if (propietario && propietario != this) propietarioAlCargar_ = propietario->hWnd();
    return;
  }
  Load();
  if (!cargado_) return;
  // GWLP_HWNDPARENT sets the owner of a top-level window.
  if (propietario && propietario->hWnd() && propietario != this)
    SetWindowLongPtrW(hWnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(propietario->hWnd()));
  const bool sinActivar = d_.banderas & SinActivar;
  if (modal == vbModal) {
    ShowWindow(hWnd(), SW_SHOW);
    BucleModal();
    // BucleModal returns once the form is hidden or unloaded; the owner is then given the
    // activation back.
    if (propietario && propietario->Loaded()) SetActiveWindow(propietario->hWnd());
    return;
  }
  // A form already visible is only activated, and not even that with SinActivar.
  if (!IsWindowVisible(hWnd())) ShowWindow(hWnd(), sinActivar ? SW_SHOWNOACTIVATE : SW_SHOW);
  else if (!sinActivar) SetActiveWindow(hWnd());
}

void Form::BucleModal() {
  // Other forms stay disabled while the dialog is up, as the class library does.
  std::vector<HWND> deshabilitadas;
  for (Form* f : Formularios::Cargados()) {
    // Only forms enabled now are disabled and remembered, so forms that were already disabled stay
    // so afterwards.
    if (f == this || !IsWindowEnabled(f->hWnd())) continue;
    EnableWindow(f->hWnd(), FALSE);
    deshabilitadas.push_back(f->hWnd());
  }
  MSG m;
  while (cargado_ && IsWindowVisible(hWnd())) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r <= 0) {
      // Re-posting WM_QUIT lets the outer loop end too; -1, an error, just ends this loop.
      if (r == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    Formularios::Despachar(m);
  }
  // Forms destroyed while the dialog ran are skipped.
  for (HWND h : deshabilitadas)
    if (IsWindow(h)) EnableWindow(h, TRUE);
}

void Form::Hide() {
  if (hWnd()) ShowWindow(hWnd(), SW_HIDE);
}

bool Form::Unload(int modo) { return Descargar(modo, false); }

void Form::UnloadForzado() { Descargar(vbAppWindows, true); }

bool Form::Descargar(int modo, bool forzar) {
  // Re-entry, or an unload of a form not loaded, reports success without running the handlers
  // again.
  if (!cargado_ || descargando_) return true;
  if (Formularios::Cambiando(hWnd())) return AplazarDescarga(modo, forzar);
  descargando_ = true;
  int cancel = 0;
  Form_QueryUnload(cancel, modo);
  if (cancel && !forzar) {
    descargando_ = false;
    return false;
  }
  // The cancel flag is reset so that QueryUnload's answer does not cancel Form_Unload.
  cancel = 0;
  Form_Unload(cancel);
  if (cancel && !forzar) {
    descargando_ = false;
    return false;
  }
  Terminar();
  return true;
}

bool Form::AplazarDescarga(int modo, bool forzar) {
  // Only the first postponement saves the caption and pointer, so repeated closes do not add the
  // suffix twice.
  if (!descargaAplazada_) {
    captionAntesDeAplazar_ = Caption();
    punteroAntesDeAplazar_ = puntero_;
    Caption(captionAntesDeAplazar_ + L" (guardando cambios...)");
    MousePointer(Screen::vbHourglass);
    Traza({L"Form", L"Se cierra cuando termine el cambio en curso", d_.nombre});
  }
  descargaAplazada_ = true;
  modoAplazado_ = modo;
  // A forced request stays forced even if later ones are not.
  forzarAplazado_ = forzarAplazado_ || forzar;
  // The callback captures the HWND, not this, so a form gone by then is skipped.
  Formularios::AplazarCierre(hWnd(), [ventana = hWnd()] {
    if (auto* f = dynamic_cast<Form*>(Ventana::DeManija(ventana))) f->DescargaAplazada();
  });
  return false;
}

bool Form::DescargaPendiente() const { return Formularios::CierrePedido(hWnd()); }

void Form::DescargaAplazada() {
  // The callback may come while a change still runs; the form then stays pending.
  if (!descargaAplazada_ || Formularios::Cambiando(hWnd())) return;
  descargaAplazada_ = false;
  Caption(captionAntesDeAplazar_);
  MousePointer(punteroAntesDeAplazar_);
  Descargar(modoAplazado_, std::exchange(forzarAplazado_, false));
}

void Form::Terminar() {
  if (!cargado_) return;
  // Clearing cargado_ first makes nested unloads return early. The controls go before the form's
  // window.
  cargado_ = false;
  for (Control* c : std::vector<Control*>(controles_)) c->DestruirEnDescarga();
  Destruir();
  descargando_ = false;
  // Last: this may hand the object of a default instance to the graveyard.
  Formularios::AlDescargar(this);
}

HWND Form::VentanaAyudas(bool crear) {
  // A cached tooltip window that was destroyed is dropped and made again only when crear is true.
  if (ayudas_ && IsWindow(ayudas_)) return ayudas_;
  ayudas_ = nullptr;
  if (!crear || !hWnd()) return nullptr;
  ayudas_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  return ayudas_;
}

void Form::AlDestruirVentana() {
  // The window went without Unload (DestroyWindow from outside): the form is unloaded.
  if (cargado_) {
    cargado_ = false;
    for (Control* c : std::vector<Control*>(controles_)) c->DestruirEnDescarga();
    descargando_ = false;
    Formularios::AlDescargar(this);
  }
}

bool Form::Visible() const { return hWnd() && IsWindowVisible(hWnd()); }

void Form::Visible(bool v) {
  if (v)
    Show();
  else
    Hide();
}

bool Form::Enabled() const { return hWnd() && IsWindowEnabled(hWnd()); }

void Form::Enabled(bool v) {
  if (hWnd()) EnableWindow(hWnd(), v);
}

std::wstring Form::Caption() const {
  if (!hWnd()) return d_.caption;
  // One more character for the terminator; the string is then cut to the number actually copied.
  std::wstring t(GetWindowTextLengthW(hWnd()) + 1, L'\0');
  t.resize(GetWindowTextW(hWnd(), t.data(), static_cast<int>(t.size())));
  return t;
}

void Form::Caption(const std::wstring& texto) {
  d_.caption = texto;
  if (hWnd()) SetWindowTextW(hWnd(), texto.c_str());
}

namespace {
RECT RectVentana(HWND h) {
  // Without a window the rectangle stays zero, so Left, Top, Width and Height give 0.
  RECT r{};
  if (h) GetWindowRect(h, &r);
  return r;
}
}  // namespace

int Form::Left() const { return RectVentana(hWnd()).left; }
int Form::Top() const { return RectVentana(hWnd()).top; }
int Form::Width() const {
  RECT r = RectVentana(hWnd());
  return r.right - r.left;
}
int Form::Height() const {
  RECT r = RectVentana(hWnd());
  return r.bottom - r.top;
}

void Form::Move(int x, int y, int ancho, int alto) {
  if (!hWnd()) return;
  UINT banderas = SWP_NOZORDER | SWP_NOACTIVATE;
  // A negative width or height keeps the current size.
  if (ancho < 0 || alto < 0) banderas |= SWP_NOSIZE;
  SetWindowPos(hWnd(), nullptr, x, y, ancho, alto, banderas);
}

int Form::ScaleWidth() const {
  RECT r{};
  if (hWnd()) GetClientRect(hWnd(), &r);
  // A client rectangle always starts at 0, so right is the width.
  return r.right;
}

int Form::ScaleHeight() const {
  RECT r{};
  if (hWnd()) GetClientRect(hWnd(), &r);
  return r.bottom;
}

void Form::BackColor(DWORD c) {
  colorFondo_ = c;
  if (hWnd()) InvalidateRect(hWnd(), nullptr, TRUE);
}

void Form::MousePointer(int p) {
  puntero_ = p;
  POINT pt;
  GetCursorPos(&pt);
  // The cursor changes now only while it is over one of this form's windows; otherwise the value
  // is just stored.
  if (hWnd() && WindowFromPoint(pt) && GetAncestor(WindowFromPoint(pt), GA_ROOT) == hWnd())
    SetCursor(LoadCursorW(nullptr, p == Screen::vbHourglass ? IDC_WAIT : IDC_ARROW));
}

HDC Form::hDC() const { return hWnd() ? GetDC(hWnd()) : nullptr; }

void Form::Refresh() {
  if (hWnd())
    RedrawWindow(hWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Form::ZOrder(int posicion) {
  if (hWnd())
    SetWindowPos(hWnd(), posicion == 0 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::TopMost(bool v) {
  if (hWnd())
    SetWindowPos(hWnd(), v ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::PintarSinVentana(HDC dc, const Control* contenedor) {
  for (Control* c : std::vector<Control*>(controles_)) {
    // Painted in registration order, so later controls draw over earlier ones.
    if (c->SinVentana() && c->Visible() && c->Container() == contenedor) c->PintarSinVentana(dc);
  }
}


void Form::PopupMenu(Menu& menu) {
  if (!hWnd()) return;
  std::vector<Menu*> porId;
  HMENU emergente = menu.CrearSubmenu(porId);
  POINT p;
  GetCursorPos(&p);
  // The owner must be the foreground window, or the menu does not close when the user
  // clicks elsewhere.
  SetForegroundWindow(hWnd());
  // With TPM_RETURNCMD the chosen id is returned instead of posted; a dismissed menu gives 0,
  // which EjecutarComandoMenu ignores.
  const UINT id = static_cast<UINT>(TrackPopupMenuEx(
      emergente, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, hWnd(), nullptr));
  // The posted WM_NULL lets the popup menu finish closing, as TrackPopupMenu needs when its owner
  // was forced to the foreground.
  PostMessageW(hWnd(), WM_NULL, 0, 0);
  DestroyMenu(emergente);
  EjecutarComandoMenu(id);
}

long Form::MsgBoxAlFrente(const std::wstring& texto, long botones, const std::wstring& titulo) {
  SetForegroundWindow(hWnd());
  // The box's owner is the active window.
  SetActiveWindow(hWnd());
  return MsgBox(texto, botones | vbMsgBoxSetForeground, titulo);
}

UINT Form::IdMenu(Menu* m) {
  // Ids are 1-based positions: a menu already listed keeps its id, and the third new menu gets 3.
  auto it = std::find(menusPorId_.begin(), menusPorId_.end(), m);
  if (it == menusPorId_.end()) it = menusPorId_.insert(menusPorId_.end(), m);
  return static_cast<UINT>(it - menusPorId_.begin() + 1);
}

// A forgotten menu leaves nullptr in its place, so the ids of later menus do not shift.
void Form::OlvidarMenu(Menu* m) { std::replace(menusPorId_.begin(), menusPorId_.end(), m, static_cast<Menu*>(nullptr)); }

void Form::EjecutarComandoMenu(UINT id) {
  // Ids out of range or of forgotten menus are ignored.
  if (id >= 1 && id <= menusPorId_.size() && menusPorId_[id - 1]) menusPorId_[id - 1]->HacerClic();
}
