#include "EsperaOcupada.h"

#include <algorithm>
#include <vector>

#include "Err.h"
#include "Formularios.h"
#include "Traza.h"

namespace {

// The busy top-level windows, once for each wait that holds them.
std::vector<HWND> ocupadas;
// Keys meant for them, held back until the last wait ends: typing ahead is kept, as it would be
// for a window that is simply busy. A key is translated when it is held, with the Shift and Ctrl
// of that moment, and its characters are held after it; posted back, it is not translated again.
std::vector<MSG> retenidas;
bool despachandoRetenida = false;

// A held key goes back marked in a bit its lParam leaves reserved, which no keyboard sets: a
// key typed or posted meanwhile, the same in every other bit, is never taken for it.
constexpr LPARAM kMarcaRetenida = 0x10000000;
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
    if (!ocupadas.empty()) return;
    for (const MSG& m : retenidas) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam | kMarcaRetenida);
    retenidas.clear();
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

bool EntradaDeVentanaOcupada(const MSG& m, bool retenida) {
  const bool tecla = EsTecla(m.message);
  if (ocupadas.empty() || !m.hwnd || !(tecla || EsClic(m.message))) return false;
  const HWND raiz = GetAncestor(m.hwnd, GA_ROOT);
  if (std::find(ocupadas.begin(), ocupadas.end(), raiz) == ocupadas.end()) return false;
  if (PasaDuranteLaEspera(m, raiz)) return false;
  if (!tecla) return true;
  if (m.message == WM_KEYDOWN && !retenida) TranslateMessage(&m);
  retenidas.push_back(m);
  return true;
}

bool TomarRetenida(MSG& m) {
  if (!EsTecla(m.message) || !(m.lParam & kMarcaRetenida)) return false;
  m.lParam &= ~kMarcaRetenida;
  return true;
}

bool DespachandoRetenida() { return despachandoRetenida; }

RetenidaEnCurso::RetenidaEnCurso(bool retenida) : anterior_(despachandoRetenida) { despachandoRetenida = retenida; }

RetenidaEnCurso::~RetenidaEnCurso() { despachandoRetenida = anterior_; }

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
    if (!DespacharSalvoOcupadas() || SinMasEsperas() || (conVentanas && Cargados().empty()) || SeCerraron(propias)) {
      return WAIT_ABANDONED;
    }
  }
}

bool PuedeMostrarCuadro() {
  if (cerradasEnEspera.empty()) return true;
  const std::vector<HWND>& raices = Ventana::RaicesEnManejo();
  return std::none_of(raices.begin(), raices.end(), [](HWND v) {
    return std::find(cerradasEnEspera.begin(), cerradasEnEspera.end(), v) != cerradasEnEspera.end();
  });
}

void OlvidarCerradasEnEspera() { cerradasEnEspera.clear(); }

}  // namespace Formularios
