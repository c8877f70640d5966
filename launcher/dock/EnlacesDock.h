#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// Where the dock calls into the rest of the launcher: the module start, the pop-up card
// beside the dock, the administration windows and the shut-down. The program sets them at
// start-up; tests set their own. A call whose link is not set does nothing.
namespace EnlacesDock {

struct Enlaces {
  // Opens or brings forward the work module of a dock item (checking its version first).
  std::function<void(int16_t item)> AbrirModulo;
  // The administration window, shown at the chosen monitor's bottom left.
  std::function<void()> MostrarAdministracion;
  // An internal window by number: 1 the agency and user switch, 2 the web portal.
  std::function<void(int numero)> AbrirVentanaInterna;
  // The pop-up beside the dock: a module's card, the logo's text label, hiding it, its window.
  std::function<void(int16_t item, int x, int y)> MostrarModulo;
  std::function<void(int x, int y)> MostrarTexto;
  std::function<void()> OcultarPopUp;
  std::function<HWND()> VentanaPopUp;
  // "CLOSING|" to every ready module; the closing notice with a wait and a forced end.
  std::function<void()> AvisarCierreModulos;
  std::function<void(int16_t segundos)> BroadcastClose;
  // Ends the program (set by the program, it returns only when the end waits for a change).
  std::function<void(bool actualizar)> CerrarAplicacion;
};

Enlaces& Actuales();

}  // namespace EnlacesDock
