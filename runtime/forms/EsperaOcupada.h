#pragma once

#include <windows.h>

#include <functional>

namespace Formularios {

// Waits for Objeto as EsperarBombeando promises (the forms layer sets it as that wait), while
// the program's windows keep painting, moving and showing progress. The windows whose handlers
// are waiting are busy meanwhile: clicks meant for them are dropped, so a second click cannot
// start a second exchange from the same window, and keys wait until the last wait has ended;
// their caption bar, close box, Esc and cancel button still work, so a wait can always be left.
// A wait begun under the handlers of windows that all close meanwhile is given up
// (WAIT_ABANDONED): a closed window ends its work, and what its handlers go on to ask for a
// box shows none (see PuedeMostrarCuadro).
DWORD EsperarOcupado(HANDLE objeto, DWORD ms);

// False under the handler of a window that closed during one of its waits, until every handler
// has returned.
bool PuedeMostrarCuadro();

// True for a click or key meant for a window that is busy waiting, which this takes off (a key
// comes back once the waits end): Despachar asks, so no loop of ours lets it through (a
// handler's DoEvents or a modal form during the wait). Retenida: a held key that came back,
// already translated.
bool EntradaDeVentanaOcupada(const MSG& m, bool retenida);

// True for a held key that comes back after the waits, which this unmarks: it was translated
// when it was held, so Despachar does not translate it again.
bool TomarRetenida(MSG& m);
// True while a held key is dispatched: an Enter typed during a wait presses no default button,
// as the user pressed it for the window as it was before the wait.
bool DespachandoRetenida();
class RetenidaEnCurso {
 public:
  explicit RetenidaEnCurso(bool retenida);
  ~RetenidaEnCurso();
  RetenidaEnCurso(const RetenidaEnCurso&) = delete;
  RetenidaEnCurso& operator=(const RetenidaEnCurso&) = delete;

 private:
  bool anterior_;
};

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
