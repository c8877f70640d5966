#pragma once

#include <windows.h>

#include <cstdint>

// The pattern shared by the drop-down list and the calendar: one window serves every caller,
// opens topmost beside an anchor on the nearest monitor's work area, closes once per opening
// (a pick, Enter, Escape, deactivation or loss of the foreground) and ignores a reopening
// click for the same owner shortly after a close.
namespace Emergente {

// The work area of the monitor nearest to a screen rectangle.
RECT AreaDeTrabajo(const RECT& ancla);

// Top-left corner of a pop-up of `ancho` × `alto` for an anchor whose left edge is x and whose
// top and bottom are yArriba and yAbajo: 2 pixels below the anchor, or above it when it would
// pass the work area's bottom and there is room above. With `ajustarX` it is moved left to
// end at the work area's right edge, but never left of the work area.
POINT Colocar(const RECT& trabajo, int x, int yArriba, int yAbajo, int ancho, int alto, bool ajustarX);

// True when the window is no longer the foreground window (the 100 ms check).
bool PerdioPrimerPlano(HWND ventana);

// Open or closed for an owner, with the time of the last close on the clock of Reloj.
class Ciclo {
 public:
  explicit Ciclo(uint64_t guardaMs) : guardaMs_(guardaMs) {}

  bool Abierto() const { return abierto_; }
  const void* Dueno() const { return dueno_; }
  void Abrir(const void* dueno);
  // Closes; false when it was already closed, so a second close tells nobody.
  bool Cerrar();
  // Milliseconds since the last close when it was for `dueno`; 100000 otherwise.
  uint64_t MsDesdeCierre(const void* dueno) const;
  // A reopening for `dueno` within the guard time after its close.
  bool EnGuarda(const void* dueno) const { return MsDesdeCierre(dueno) < guardaMs_; }

 private:
  uint64_t guardaMs_;
  bool abierto_ = false;
  const void* dueno_ = nullptr;
  const void* ultimoDueno_ = nullptr;
  uint64_t tickCierre_ = 0;
};

}  // namespace Emergente
