#include "ModuloDockVentana.h"

#include <shellapi.h>

#include "Err.h"
#include "Gdi.h"
#include "ModuloDockProtocolo.h"
#include "cWebSocket.h"
#include "frmLanzador.h"
#include "modInicio.h"

namespace {

APPBARDATA DatosAppBar{};
bool appBarActiva = false;
int32_t DockX = 0;
int32_t DockY = 0;
int32_t DockAlto = 0;
int32_t DockAncho = 0;

frmLanzador* DockDe(HWND h) { return dynamic_cast<frmLanzador*>(Ventana::DeManija(h)); }

void Pintar(HWND h, const frmLanzador& dock) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dock.HdcBuffer()) {
    RECT r;
    GetClientRect(h, &r);
    BitBlt(dc, 0, 0, r.right, r.bottom, dock.HdcBuffer(), 0, 0, SRCCOPY);
  }
  EndPaint(h, &ps);
}

LRESULT Despachar(frmLanzador& dock, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_APPBAR_DOCK:
      if (AppBarNotificacion(wp)) dock.ActualizarArgumentosDock();
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (!cds) return 1;
      COPYDATASTRUCT copia = *cds;
      ProcesarMensajeModulo(reinterpret_cast<HWND>(wp), copia);
      return 1;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Pintar(h, dock);
      return 0;
    case WM_WS_CONECTADO:
      dock.WS_AlConectar(lp);
      break;
    case WM_WS_MENSAJE:
      dock.WS_AlRecibir(wp, lp);
      break;
    case WM_WS_ERROR:
      dock.WS_AlError(static_cast<long>(wp), lp);
      break;
    case WM_WS_CERRADO:
      dock.WS_AlCerrar(wp, lp);
      break;
    case WM_TIMER:
      if (wp == cWebSocket::kIdTemporizador || wp == cWebSocket::kIdPlazo) dock.WS_AlTemporizador(wp);
      break;
  }
  return CallWindowProcW(dock.ProcAnterior(), h, msg, wp, lp);
}

// The module messages and the channel's notices, which are handled here and not by the forms
// layer: they count as a handler of the dock running, so that the work they wait on (a module's
// check and download) keeps what it holds until they return.
bool ManejoPropio(UINT msg) {
  switch (msg) {
    case WM_COPYDATA:
    case WM_WS_CONECTADO:
    case WM_WS_MENSAJE:
    case WM_WS_ERROR:
    case WM_WS_CERRADO:
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT CALLBACK ProcVentanaDock(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  frmLanzador* dock = DockDe(hWnd);
  if (!dock || !dock->ProcAnterior()) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  // The forms layer's own barrier sits in the procedure this one replaced; the messages
  // handled here need their own, so that an error never unwinds through the system.
  try {
    if (!ManejoPropio(uMsg)) return Despachar(*dock, hWnd, uMsg, wParam, lParam);
    const Ventana::EnManejo enManejo(hWnd);
    return Despachar(*dock, hWnd, uMsg, wParam, lParam);
  } catch (const ErrorVB& e) {
    ErrorNoControlado::Reportar(e);
    return 0;
  }
}

int32_t AnchoDockDPI(HWND hWnd) { return Redondear(DpiDe(hWnd) * 48 / 96.0); }

void RegistrarAppBar(HWND hWnd, int32_t x, int32_t y, int32_t, int32_t alto, int32_t ancho) {
  if (appBarActiva) QuitarAppBar();
  DatosAppBar = APPBARDATA{};
  DatosAppBar.cbSize = sizeof(DatosAppBar);
  DatosAppBar.hWnd = hWnd;
  DatosAppBar.uCallbackMessage = WM_APPBAR_DOCK;
  SHAppBarMessage(ABM_NEW, &DatosAppBar);
  appBarActiva = true;
  DockX = x;
  DockY = y;
  DockAlto = alto;
  DockAncho = ancho;
  PosicionarAppBar();
}

void PosicionarAppBar() {
  if (!appBarActiva) return;
  DatosAppBar.uEdge = ABE_LEFT;
  DatosAppBar.rc = RECT{DockX, DockY, DockX + DockAncho, DockY + DockAlto};
  SHAppBarMessage(ABM_QUERYPOS, &DatosAppBar);
  // The shell may move the left edge; the width stays the dock's.
  DatosAppBar.rc.right = DatosAppBar.rc.left + DockAncho;
  SHAppBarMessage(ABM_SETPOS, &DatosAppBar);
  // Placing never shows the dock: it shows once it holds the user's items.
  const RECT& rc = DatosAppBar.rc;
  SetWindowPos(DatosAppBar.hWnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOACTIVATE);
}

void ColocarDock(HWND hWnd, int32_t ancho) {
  if (appBarActiva) {
    PosicionarAppBar();
    return;
  }
  const InfoMonitor& mon = MonitorElegido();
  SetWindowPos(hWnd, HWND_TOPMOST, mon.Left, mon.TrabajoTop, ancho, mon.TrabajoHeight,
               SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void QuitarAppBar() {
  if (!appBarActiva) return;
  DatosAppBar.cbSize = sizeof(DatosAppBar);
  SHAppBarMessage(ABM_REMOVE, &DatosAppBar);
  appBarActiva = false;
}

bool AppBarNotificacion(WPARAM wParam) {
  if (wParam != ABN_POSCHANGED) return false;
  PosicionarAppBar();
  return true;
}

void AvisarMovimientoAppBar() {
  if (appBarActiva) SHAppBarMessage(ABM_WINDOWPOSCHANGED, &DatosAppBar);
}

bool AppBarActiva() { return appBarActiva; }

void RectanguloAppBar(RECT& rc) { rc = DatosAppBar.rc; }
