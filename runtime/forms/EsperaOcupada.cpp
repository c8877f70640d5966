#include "EsperaOcupada.h"

#include "Formularios.h"
#include "TeclasRetenidas.h"

namespace {

bool EsTecla(UINT msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR; }

bool EsClic(UINT msg) {
  return (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) || (msg >= WM_XBUTTONDOWN && msg <= WM_XBUTTONDBLCLK) ||
         msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL;
}

bool EsSoltarBoton(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP || msg == WM_XBUTTONUP;
}

// A form that guards its own re-entry takes all of its input; the others, what is meant for their
// cancel button.
bool TomaSuEntrada(const MSG& m, HWND raiz) {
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

// Nothing more is waited for by the handlers under which the program's last window went; code
// that runs once every handler has returned (the program's own end, or what comes after) may.
bool SinMasEsperas() { return Formularios::Terminando() && Ventana::Profundidad() > 0; }

}  // namespace

namespace Formularios {

bool EntradaDeVentanaOcupada(const MSG& m) {
  const bool tecla = EsTecla(m.message);
  if (!m.hwnd || !(tecla || EsClic(m.message))) return false;
  const HWND raiz = GetAncestor(m.hwnd, GA_ROOT);
  const bool ocupada = Leyendo(raiz);
  // Keys typed after keys its window still holds go behind them, and all go back now if the
  // window takes input (the held ones may be waiting for a retry's timer, which comes last).
  if (tecla && !ocupada) return TeclaTrasRetenidas(m);
  if (!ocupada || TomaSuEntrada(m, raiz)) return false;
  if (tecla) return TeclaEnEspera(m);
  // The press went to the busy window, which took the capture: its release, dropped, lets the
  // capture go, or every click of the program's other windows would go on reaching it.
  if (EsSoltarBoton(m.message) && GetCapture() == m.hwnd) ReleaseCapture();
  return true;
}

DWORD EsperarOcupado(HANDLE objeto, DWORD ms) {
  if (SinMasEsperas()) return WAIT_ABANDONED;
  Lectura lectura;
  const bool conVentanas = !Cargados().empty();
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
    if (!DespacharSalvoOcupadas() || lectura.SusVentanasSeCerraron() || SinMasEsperas() ||
        (conVentanas && Cargados().empty())) {
      return WAIT_ABANDONED;
    }
  }
}

}  // namespace Formularios
