/*
 * Binds window handles to Ventana objects and routes their messages to the virtual ProcMensaje.
 * Windows of the two classes registered here are bound on WM_NCCREATE through their creation
 * parameter, while system classes such as EDIT are bound by subclassing once created. The
 * handle-to-object map lets Despachar hand WM_COMMAND, WM_NOTIFY and colour messages to the child
 * that sent them (Reflejado) before the parent handles them. Each dispatched message pushes its
 * top-level window onto a stack for as long as its handler runs, and the binding ends at
 * WM_NCDESTROY.
 */
#include "Ventana.h"

#include <commctrl.h>

#include <unordered_map>

#include "Err.h"

namespace {

constexpr wchar_t kClase[] = L"QuenvaroVentana";
constexpr wchar_t kClaseDcPropio[] = L"QuenvaroVentanaDC";

std::unordered_map<HWND, Ventana*>& Mapa() {
  static std::unordered_map<HWND, Ventana*> mapa;
  return mapa;
}

std::vector<HWND>& Raices() {
  static std::vector<HWND> raices;
  return raices;
}

void RegistrarClases(WNDPROC proc) {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = kClase;
  RegisterClassExW(&wc);
  // The second class differs only in CS_OWNDC, for controls that keep a device context of their
  // own (dcPropio).
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpszClassName = kClaseDcPropio;
  RegisterClassExW(&wc);
}

}  // namespace

Ventana::~Ventana() { Destruir(); }

Ventana* Ventana::DeManija(HWND hwnd) {
  auto it = Mapa().find(hwnd);
  return it == Mapa().end() ? nullptr : it->second;
}

HWND Ventana::CrearMensajera(const wchar_t* clase, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = clase;
  RegisterClassExW(&wc);
  // The HWND_MESSAGE parent makes the window message-only: it is never shown and only receives the
  // messages sent or posted to it.
  return CreateWindowExW(0, clase, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

int Ventana::Profundidad() { return static_cast<int>(Raices().size()); }

const std::vector<HWND>& Ventana::RaicesEnManejo() { return Raices(); }

// The root is pushed, not the window itself, so a nested handler adds one more entry and
// Profundidad counts the nesting. The destructor pops, so these scopes must close in reverse
// order.
Ventana::EnManejo::EnManejo(HWND hwnd) { Raices().push_back(GetAncestor(hwnd, GA_ROOT)); }

Ventana::EnManejo::~EnManejo() { Raices().pop_back(); }

bool Ventana::Crear(const ArgsVentana& a) {
  RegistrarClases(&ProcPropia);
  const bool propia = a.clase == nullptr;
  const wchar_t* clase = propia ? (a.dcPropio ? kClaseDcPropio : kClase) : a.clase;
  HWND h = CreateWindowExW(a.estiloEx, clase, a.texto.c_str(), a.estilo, a.x, a.y, a.ancho, a.alto,
                           a.padre, reinterpret_cast<HMENU>(static_cast<INT_PTR>(a.id)),
                           GetModuleHandleW(nullptr), propia ? this : nullptr);
  if (!h) return false;
  if (!propia) {
    hwnd_ = h;
    Mapa()[h] = this;
    subclase_ = SetWindowSubclass(h, &ProcSubclase, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  return true;
}

void Ventana::Destruir() {
  // hwnd_ is cleared by Soltar when WM_NCDESTROY comes through Despachar, not here.
  if (hwnd_) DestroyWindow(hwnd_);
}

void Ventana::Soltar() {
  if (subclase_) RemoveWindowSubclass(hwnd_, &ProcSubclase, 1);
  Mapa().erase(hwnd_);
  hwnd_ = nullptr;
  subclase_ = false;
}

LRESULT Ventana::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  return ProcPredeterminado(msg, wp, lp);
}

LRESULT Ventana::ProcPredeterminado(UINT msg, WPARAM wp, LPARAM lp) {
  if (subclase_) return DefSubclassProc(hwnd_, msg, wp, lp);
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool Ventana::Reflejado(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT Ventana::Despachar(UINT msg, WPARAM wp, LPARAM lp) {
  EnManejo en(hwnd_);
  // A run-time error that no handler caught ends here, where the system called us: it must
  // not unwind through the system's frames.
  try {
    HWND hijo = nullptr;
    switch (msg) {
      case WM_COMMAND:
        hijo = reinterpret_cast<HWND>(lp);
        break;
      case WM_NOTIFY:
        hijo = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
        break;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORLISTBOX:
        hijo = reinterpret_cast<HWND>(lp);
        break;
    }
    // A window that names itself as the sender is not asked to reflect the message to itself.
    if (hijo && hijo != hwnd_) {
      if (Ventana* v = DeManija(hijo)) {
        LRESULT r = 0;
        if (v->Reflejado(msg, wp, lp, r)) return r;
      }
    }
    HWND yo = hwnd_;
    LRESULT r = ProcMensaje(msg, wp, lp);
    // Only when the object is still bound to the same handle after ProcMensaje does it run its
    // destruction hook and unbind.
    if (msg == WM_NCDESTROY && hwnd_ == yo) {
      AlDestruirVentana();
      Soltar();
    }
    return r;
  } catch (...) {
    // Nothing may unwind through the system's code that called the window procedure.
    ErrorNoControlado::ReportarActual();
    return 0;
  }
}

LRESULT CALLBACK Ventana::ProcPropia(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Ventana* v = DeManija(h);
  // Messages before WM_NCCREATE find no object yet and go to DefWindowProcW.
  if (!v && msg == WM_NCCREATE) {
    v = static_cast<Ventana*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (v) {
      v->hwnd_ = h;
      Mapa()[h] = v;
    }
  }
  if (!v) return DefWindowProcW(h, msg, wp, lp);
  return v->Despachar(msg, wp, lp);
}

LRESULT CALLBACK Ventana::ProcSubclase(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR datos) {
  auto* v = reinterpret_cast<Ventana*>(datos);
  // A subclass whose object is no longer bound to this handle only passes the message on.
  if (v->hwnd_ != h) return DefSubclassProc(h, msg, wp, lp);
  return v->Despachar(msg, wp, lp);
}
