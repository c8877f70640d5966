#pragma once

#include <windows.h>

#include <functional>

namespace Formularios {

// Waits for Objeto as EsperarBombeando promises (the forms layer sets it as that wait), while
// the program's windows keep painting, moving and showing progress. The windows whose handlers
// are waiting are busy meanwhile: clicks meant for them are dropped, so a second click cannot
// start a second exchange from the same window, and keys are held until no wait holds their
// window (TeclasRetenidas); their caption bar, close box, Esc and cancel button still work, so a
// wait can always be left. A wait begun under the handlers of windows that all close meanwhile
// is given up (WAIT_ABANDONED): a closed window ends its reads, and what its handler goes on to
// ask for a box shows none (see SuVentanaSeCerro). A change the user made keeps its windows
// open until it has ended (CambioEnCurso), so its waits are never given up that way.
DWORD EsperarOcupado(HANDLE objeto, DWORD ms);

// True under the handler of a window that closed during one of its waits (the innermost handler
// running is that window's), until every handler has returned: its reads have ended, and so have
// the boxes they would show. A handler of another window nested there is not concerned.
bool SuVentanaSeCerro();

// True while a wait holds the top-level window Raiz.
bool VentanaOcupada(HWND raiz);

// True for a click or key meant for a window that is busy waiting, or for a key typed after keys
// its window still holds, which this takes off (a key is held and comes back later): Despachar
// asks, so no loop of ours lets it through (a handler's DoEvents or a modal form during the wait).
bool EntradaDeVentanaOcupada(const MSG& m);

// True while this code runs under a wait: inside a handler that a wait, DoEvents, a message box
// or a menu let run in the middle of another handler.
bool EnEspera();

// Runs Accion now, or, under a wait, once every wait and handler has returned (from the
// program's loop): work that rebuilds what a waiting handler holds (the dock's tables and
// channel, the session and its clients) never runs in the middle of that handler.
void TrasLasEsperas(std::function<void()> accion);

// Forgets the windows closed during their waits: called once no handler runs.
void OlvidarCerradasEnEspera();

}  // namespace Formularios
