/*
 * Places pop-ups on the work area of the monitor nearest their anchor and tracks one open/close
 * cycle per pop-up. Cerrar records the owner and the Reloj tick of each close, and MsDesdeCierre
 * measures from that tick only for the same owner.
 */
#include "Emergente.h"

#include "Reloj.h"

namespace Emergente {

RECT AreaDeTrabajo(const RECT& ancla) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(MonitorFromRect(&ancla, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

POINT Colocar(const RECT& trabajo, int x, int yArriba, int yAbajo, int ancho, int alto, bool ajustarX) {
  POINT p{x, yAbajo + 2};
  // For example, with the anchor bottom at 700, alto 200 and the work-area bottom at 800, 702 +
  // 200 passes 800, so the pop-up flips above only if yArriba - 202 still fits.
  if (p.y + alto > trabajo.bottom && yArriba - alto - 2 >= trabajo.top) p.y = yArriba - alto - 2;
  if (ajustarX) {
    if (x + ancho > trabajo.right) p.x = trabajo.right - ancho;
    if (p.x < trabajo.left) p.x = trabajo.left;
  }
  return p;
}

bool PerdioPrimerPlano(HWND ventana) { return GetForegroundWindow() != ventana; }

void Ciclo::Abrir(const void* dueno) {
  abierto_ = true;
  dueno_ = dueno;
}

bool Ciclo::Cerrar() {
  if (!abierto_) return false;
  abierto_ = false;
  ultimoDueno_ = dueno_;
  tickCierre_ = Reloj::Milisegundos();
  dueno_ = nullptr;
  return true;
}

uint64_t Ciclo::MsDesdeCierre(const void* dueno) const {
  if (!ultimoDueno_ || ultimoDueno_ != dueno) return 100000;
  return Reloj::Milisegundos() - tickCierre_;
}

}  // namespace Emergente
