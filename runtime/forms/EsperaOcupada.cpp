#include "EsperaOcupada.h"

#include <algorithm>
#include <vector>

#include "Err.h"
#include "Formularios.h"
#include "TeclasRetenidas.h"
#include "Traza.h"

namespace {

// The busy top-level windows, once for each wait that holds them.
std::vector<HWND> ocupadas;

// The waits of EsperarOcupado on the stack.
int esperas = 0;
// Top-level windows that closed while a wait of their own handler ran, until no handler runs.
std::vector<HWND> cerradasEnEspera;
// Work asked for under a wait, and the thread timer that runs it once the stack is clear.
std::vector<std::function<void()>> diferidas;
UINT_PTR temporizadorDiferidas = 0;

void CALLBACK CorrerDiferidas(HWND, UINT, UINT_PTR, DWORD) {
  if (esperas > 0 || Ventana::Profundidad() > 0) return;
  KillTimer(nullptr, temporizadorDiferidas);
  temporizadorDiferidas = 0;
  auto lista = std::move(diferidas);
  diferidas.clear();
  for (auto& accion : lista) {
    try {
      accion();
    } catch (...) {
      ErrorNoControlado::ReportarActual();
    }
  }
}

class Ocupadas {
 public:
  Ocupadas() : base_(ocupadas.size()) {
    ++esperas;
    const std::vector<HWND>& raices = Ventana::RaicesEnManejo();
    ocupadas.insert(ocupadas.end(), raices.begin(), raices.end());
  }
  ~Ocupadas() {
    --esperas;
    ocupadas.resize(base_);
    Formularios::DevolverTeclasLibres();
  }
  Ocupadas(const Ocupadas&) = delete;
  Ocupadas& operator=(const Ocupadas&) = delete;

 private:
  size_t base_;
};

bool EsTecla(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
      return true;
    default:
      return false;
  }
}

bool EsClic(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      return true;
    default:
      return false;
  }
}

// Esc reaches the form, which gives it to its cancel button; so does a click on that button. A
// form that guards its own re-entry takes all of its input.
bool PasaDuranteLaEspera(const MSG& m, HWND raiz) {
  if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam == VK_ESCAPE) return true;
  const auto* forma = dynamic_cast<Form*>(Ventana::DeManija(raiz));
  if (!forma) return false;
  if (forma->Tiene(EntradaEnEspera)) return true;
  return forma->BotonCancelar && forma->BotonCancelar->hWnd() == m.hwnd;
}

// Runs the queued messages but busy windows' input; false once the program is ending.
bool DespacharSalvoOcupadas() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    Formularios::Despachar(m);
  }
  Formularios::VaciarCementerio();
  return true;
}

// The windows, alive now, whose handlers the wait about to begin runs under.
std::vector<HWND> VentanasDeLaEspera() {
  std::vector<HWND> propias;
  for (HWND v : Ventana::RaicesEnManejo()) {
    if (IsWindow(v)) propias.push_back(v);
  }
  return propias;
}

// True once every window the wait runs for has closed; they are then remembered.
bool SeCerraron(const std::vector<HWND>& propias) {
  if (propias.empty() || std::any_of(propias.begin(), propias.end(), [](HWND v) { return IsWindow(v); })) return false;
  cerradasEnEspera.insert(cerradasEnEspera.end(), propias.begin(), propias.end());
  Traza({L"Espera", L"Su ventana se cerró; la espera termina"});
  return true;
}

}  // namespace

namespace Formularios {

bool EntradaDeVentanaOcupada(const MSG& m) {
  const bool tecla = EsTecla(m.message);
  if (!m.hwnd || !(tecla || EsClic(m.message))) return false;
  const HWND raiz = GetAncestor(m.hwnd, GA_ROOT);
  const bool ocupada = VentanaOcupada(raiz);
  // Keys typed after keys its window still holds go behind them, and all go back now if the
  // window takes input (the held ones may be waiting for a retry's timer, which comes last).
  if (tecla && !ocupada && TieneTeclasRetenidas(raiz)) {
    RetenerTecla(m, false);
    DevolverTeclasLibres();
    return true;
  }
  if (!ocupada || PasaDuranteLaEspera(m, raiz)) return false;
  if (tecla) RetenerTecla(m, true);
  return true;
}

bool VentanaOcupada(HWND raiz) { return std::find(ocupadas.begin(), ocupadas.end(), raiz) != ocupadas.end(); }

bool EnEspera() { return esperas > 0 || Ventana::Profundidad() > 1; }

void TrasLasEsperas(std::function<void()> accion) {
  if (!EnEspera()) return accion();
  diferidas.push_back(std::move(accion));
  if (!temporizadorDiferidas) temporizadorDiferidas = SetTimer(nullptr, 0, 50, &CorrerDiferidas);
}

// Nothing more is waited for by the handlers under which the program's last window went; code
// that runs once every handler has returned (the program's own end, or what comes after) may.
static bool SinMasEsperas() { return Terminando() && Ventana::Profundidad() > 0; }

DWORD EsperarOcupado(HANDLE objeto, DWORD ms) {
  if (SinMasEsperas()) return WAIT_ABANDONED;
  const Ocupadas ocupadasAqui;
  const bool conVentanas = !Cargados().empty();
  const std::vector<HWND> propias = VentanasDeLaEspera();
  const ULONGLONG fin = GetTickCount64() + ms;
  for (;;) {
    if (WaitForSingleObject(objeto, 0) == WAIT_OBJECT_0) return WAIT_OBJECT_0;
    const ULONGLONG ahora = GetTickCount64();
    if (ahora >= fin) return WAIT_TIMEOUT;
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &objeto, static_cast<DWORD>(fin - ahora), QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) return r;
    if (r != WAIT_OBJECT_0 + 1) continue;
    // Its own windows are looked at first: what their handler then asks for a box shows none.
    if (!DespacharSalvoOcupadas() || SeCerraron(propias) || SinMasEsperas() || (conVentanas && Cargados().empty())) {
      return WAIT_ABANDONED;
    }
  }
}

bool SuVentanaSeCerro() {
  const std::vector<HWND>& raices = Ventana::RaicesEnManejo();
  if (cerradasEnEspera.empty() || raices.empty()) return false;
  return std::find(cerradasEnEspera.begin(), cerradasEnEspera.end(), raices.back()) != cerradasEnEspera.end();
}

void OlvidarCerradasEnEspera() { cerradasEnEspera.clear(); }

}  // namespace Formularios
