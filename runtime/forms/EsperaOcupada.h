#pragma once

#include <windows.h>

#include "Actividad.h"

namespace Formularios {

// Waits for Objeto as EsperarBombeando promises (the forms layer sets it as that wait), while
// the program's windows keep painting, moving and showing progress. The windows whose handlers
// are waiting are reading meanwhile (Actividad.h): clicks meant for them are dropped, so a second
// click cannot start a second exchange from the same window, and keys are held until no wait
// holds their window (TeclasRetenidas); their caption bar, close box, Alt+F4, Esc and cancel
// button still work, so a wait can always be left. A wait begun under the handlers of windows
// that all close meanwhile is given up (WAIT_ABANDONED): a closed window ends its reads, and what
// its handler goes on to ask for a box shows none (see SuVentanaSeCerro). A change the user made
// keeps its windows open until it has ended (CambioEnCurso), so its waits are never given up
// that way.
DWORD EsperarOcupado(HANDLE objeto, DWORD ms);

// True for a click or key meant for a window that is busy waiting, or for a key typed after keys
// its window still holds, which this takes off (a key is held and comes back later, or passes
// now as a way out of the wait): Despachar asks, so no loop of ours lets it through (a handler's
// DoEvents or a modal form during the wait).
bool EntradaDeVentanaOcupada(const MSG& m);

}  // namespace Formularios
