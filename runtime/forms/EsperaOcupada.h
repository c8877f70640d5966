#pragma once

#include <windows.h>

namespace Formularios {

// Waits for Objeto as EsperarBombeando promises (the forms layer sets it as that wait), while
// the program's windows keep painting, moving and showing progress. The windows whose handlers
// are waiting are busy meanwhile: clicks and keys meant for them are dropped, so a second click
// cannot start a second exchange from the same window; their caption bar, close box, Esc and
// cancel button still work, so a wait can always be left.
DWORD EsperarOcupado(HANDLE objeto, DWORD ms);

// True for a click or key meant for a window that is busy waiting: Despachar drops it, so no
// loop of ours lets it through (a handler's DoEvents or a modal form during the wait).
bool EntradaDeVentanaOcupada(const MSG& m);

}  // namespace Formularios
