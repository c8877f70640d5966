/*
 * Hosts the system browser control inside this control's own child window through OLE in-place
 * activation, so pages show directly on the form. CrearVentana creates the window and subclasses
 * the container so the control keeps its distances to the right and bottom edges. It then creates
 * the control; if any step of that fails, the partly built control is closed and the fallback is
 * shown. The control's events reach SitioNavegador, which forwards them to the Evento members and
 * to AlFallarNavegacion; a navigation that fails with kSinMotor switches to the fallback at run
 * time. AlDescargar and the destructor take everything down in reverse order.
 */
#include "Navegador.h"

#include <commctrl.h>
#include <exdisp.h>
#include <shellapi.h>

#include "SitioNavegador.h"

namespace {

// Posted to the control's window once it is in place: Listo runs after the form's load.
constexpr UINT kMensajeListo = WM_APP + 0x51;
// Control id of the fallback's button; ProcMensaje matches it in WM_COMMAND.
constexpr int kIdAbrir = 101;

// The control's class has no object to show a document with (under Wine without its
// engine: the HTML document class is not registered).
constexpr long kSinMotor = static_cast<long>(REGDB_E_CLASSNOTREG);

// Owns a BSTR for the length of one call and frees it once, since copying is deleted.
// SysAllocStringLen takes the length from the string, so embedded nulls are kept.
class Bstr {
 public:
  explicit Bstr(const std::wstring& t) : b_(SysAllocStringLen(t.data(), static_cast<UINT>(t.size()))) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

// Child windows start with zero size; UbicarHijos gives them their places. The id travels as the
// HMENU so the button's WM_COMMAND can be recognised, and the font is set without a redraw.
HWND CrearHijoSistema(const wchar_t* clase, const wchar_t* texto, DWORD estilo, HWND padre, int id, HFONT fuente) {
  HWND h = CreateWindowExW(0, clase, texto, WS_CHILD | WS_VISIBLE | estilo, 0, 0, 0, 0, padre,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fuente), FALSE);
  return h;
}

}  // namespace

// Only keeps the ProgID; nothing is created until CrearVentana.
Navegador::Navegador(Form* forma, Diseno d, std::wstring clase) : Control(forma, std::move(d)), clase_(std::move(clase)) {}

// Running after the form's own AlDescargar does no harm: CerrarControl and AlDescargar leave every
// pointer, cookie, flag and handle empty, so a second pass releases nothing again.
Navegador::~Navegador() {
  // A form destroyed while loaded: the container must not keep calling into this object.
  AlDescargar();
  Destruir();
}

// The margins are measured once, from the container's client area to rect_. For example, a
// container 800 wide and a control whose right edge is at 780 give margenDerecho_ 20. When
// CrearHijo fails, no message is posted and Listo is never raised.
void Navegador::CrearVentana() {
  ArgsVentana a;
  a.estilo = WS_CLIPCHILDREN;
  if (!CrearHijo(a)) return;
  contenedor_ = VentanaContenedor();
  RECT c{};
  GetClientRect(contenedor_, &c);
  margenDerecho_ = c.right - rect_.right;
  margenInferior_ = c.bottom - rect_.bottom;
  SetWindowSubclass(contenedor_, &ProcContenedor, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
  // CerrarControl releases whatever CrearControl had built before it failed. The empty address
  // leaves the fallback's button disabled.
  if (!CrearControl()) {
    CerrarControl();
    MostrarRespaldo(L"");
  }
  PostMessageW(hWnd(), kMensajeListo, 0, 0);
}

// Each step returns false at the first failure and leaves the members built so far for
// CerrarControl. The site starts with the single reference that sitio_ adopts. A successful
// OleInitialize, S_FALSE included, is recorded so that CerrarControl balances it. The site is
// registered as the DWebBrowserEvents2 sink, and the cookie is kept for Unadvise.
bool Navegador::CrearControl() {
  // The control needs OLE on this thread (in-place activation, drag and drop).
  oleIniciado_ = SUCCEEDED(OleInitialize(nullptr));
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(clase_.c_str(), &clsid))) return false;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(ole_.Direccion()))))
    return false;
  // The site is a COM object: it lives as long as the control holds a reference to it.
  sitio_ = ComRef<SitioNavegador>::Adoptar(new SitioNavegador(*this));
  if (FAILED(ole_->SetClientSite(sitio_.get()))) return false;
  RECT r{};
  GetClientRect(hWnd(), &r);
  if (FAILED(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, sitio_.get(), 0, hWnd(), &r))) return false;
  web_ = ole_.Como<IWebBrowser2>();
  auto puntos = ole_.Como<IConnectionPointContainer>();
  if (!web_ || !puntos) return false;
  if (FAILED(puntos->FindConnectionPoint(DIID_DWebBrowserEvents2, puntoEventos_.Direccion()))) return false;
  return SUCCEEDED(puntoEventos_->Advise(static_cast<IDispatch*>(sitio_.get()), &cookieEventos_));
}

// Unadvise comes first so that no event arrives while the control closes. SetClientSite(nullptr)
// drops the control's hold on the site. Soltar cuts the site off from this object in case the
// control still keeps a reference. OleUninitialize runs last, after every COM pointer here has
// been released.
void Navegador::CerrarControl() {
  if (puntoEventos_ && cookieEventos_) puntoEventos_->Unadvise(cookieEventos_);
  cookieEventos_ = 0;
  puntoEventos_.Soltar();
  web_.Soltar();
  if (ole_) {
    ole_->Close(OLECLOSE_NOSAVE);
    ole_->SetClientSite(nullptr);
  }
  ole_.Soltar();
  if (sitio_) sitio_->Soltar();
  sitio_.Soltar();
  if (oleIniciado_) OleUninitialize();
  oleIniciado_ = false;
}

void Navegador::AlDescargar() {
  CerrarControl();
  if (contenedor_) RemoveWindowSubclass(contenedor_, &ProcContenedor, reinterpret_cast<UINT_PTR>(this));
  contenedor_ = nullptr;
  // Only the handles are forgotten here. Clearing respaldo_ makes a later MostrarRespaldo build
  // the fallback again.
  lblAviso_ = txtDireccion_ = btnAbrir_ = nullptr;  // children of the control's window
  respaldo_ = false;
}

// Without web_ (creation failed), the address goes to the fallback. The four optional arguments
// are passed as one VT_EMPTY VARIANT.
void Navegador::Navigate(const std::wstring& url) {
  if (!web_) {
    MostrarRespaldo(url);
    return;
  }
  VARIANT vacio;
  VariantInit(&vacio);
  Bstr direccion(url);
  web_->Navigate(direccion.get(), &vacio, &vacio, &vacio, &vacio);
}

std::wstring Navegador::LocationURL() const {
  if (!web_) return direccion_;
  BSTR b = nullptr;
  if (FAILED(web_->get_LocationURL(&b)) || !b) return L"";
  // The BSTR from get_LocationURL belongs to the caller: it is copied and then freed.
  std::wstring r(b, SysStringLen(b));
  SysFreeString(b);
  return r;
}

bool Navegador::EsPrincipal(IDispatch* pDisp) const { return MismoObjetoCom(pDisp, web_.get()); }

void Navegador::AlFallarNavegacion(const std::wstring& url, long estado) {
  // Other failures show the control's own error page.
  if (estado == kSinMotor) MostrarRespaldo(url);
}

// The address is stored before the window check, so LocationURL and AbrirConShell see it even
// before the window exists. The first call hides the control's in-place window and builds the
// fallback; later calls only change the text. An empty address disables the button.
void Navegador::MostrarRespaldo(const std::wstring& url) {
  direccion_ = url;
  if (!hWnd()) return;
  if (!respaldo_) {
    respaldo_ = true;
    if (auto enLugar = ole_.Como<IOleInPlaceObject>()) {
      HWND h = nullptr;
      if (SUCCEEDED(enLugar->GetWindow(&h)) && h) ShowWindow(h, SW_HIDE);
    }
    CrearRespaldo();
  }
  SetWindowTextW(txtDireccion_, url.c_str());
  EnableWindow(btnAbrir_, !url.empty());
}

void Navegador::CrearRespaldo() {
  HFONT f = FuenteGdi();
  lblAviso_ = CrearHijoSistema(WC_STATICW, L"Esta página no se puede mostrar aquí.", SS_LEFT, hWnd(), 0, f);
  txtDireccion_ = CrearHijoSistema(WC_EDITW, L"", WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, hWnd(), 0, f);
  btnAbrir_ = CrearHijoSistema(WC_BUTTONW, L"Abrir en el navegador", WS_TABSTOP | BS_PUSHBUTTON, hWnd(), kIdAbrir, f);
  UbicarHijos();
}

// The in-place control always fills the whole client area. The fallback is laid out in pixels
// scaled by Escala. For example, at s = 1.5: m = 18, the label is 30 high at y 18, the edit is 36
// high at y 57, and the button is 270 by 48 at y 108. The width falls to 0 when the client area is
// narrower than 2m.
void Navegador::UbicarHijos() {
  if (!hWnd()) return;
  RECT r{};
  GetClientRect(hWnd(), &r);
  if (auto enLugar = ole_.Como<IOleInPlaceObject>()) enLugar->SetObjectRects(&r, &r);
  if (!respaldo_) return;
  const double s = Escala();
  const int m = Redondear(12 * s);
  const int ancho = (std::max)(0, static_cast<int>(r.right) - 2 * m);
  MoveWindow(lblAviso_, m, m, ancho, Redondear(20 * s), TRUE);
  MoveWindow(txtDireccion_, m, m + Redondear(26 * s), ancho, Redondear(24 * s), TRUE);
  MoveWindow(btnAbrir_, m, m + Redondear(60 * s), Redondear(180 * s), Redondear(32 * s), TRUE);
}

void Navegador::AlMover() { UbicarHijos(); }

// Hands the address to the shell's "open" verb, which passes it to the default handler for its
// kind.
void Navegador::AbrirConShell() {
  if (direccion_.empty()) return;
  ShellExecuteW(hWnd(), L"open", direccion_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The white background and the white brush for WM_CTLCOLORSTATIC (sent for the label and for the
// read-only edit) keep the fallback on one colour. Returning 1 from WM_ERASEBKGND reports the
// background as erased.
LRESULT Navegador::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMensajeListo:
      Listo();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == kIdAbrir && HIWORD(wp) == BN_CLICKED) {
        AbrirConShell();
        return 0;
      }
      break;
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hWnd(), &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  return Control::ProcMensaje(msg, wp, lp);
}

// For example, a container resized to 1000x700, holding a control at Left 10 and Top 40 with
// margins 20 and 15, gives a width of 1000 - 10 - 20 = 970 and a height of 700 - 40 - 15 = 645. A
// minimize is skipped because it reports a zero size.
LRESULT CALLBACK Navegador::ProcContenedor(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR datos) {
  // Anchored to the four edges: the control keeps its distances to them as the container resizes.
  if (msg == WM_SIZE && wp != SIZE_MINIMIZED) {
    auto* n = reinterpret_cast<Navegador*>(datos);
    n->Move(n->Left(), n->Top(), LOWORD(lp) - n->Left() - n->margenDerecho_,
            HIWORD(lp) - n->Top() - n->margenInferior_);
  }
  return DefSubclassProc(h, msg, wp, lp);
}
