#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The one record of what each window is doing and of what the program is doing, which every road
// that ends or acts asks before it does: a window's close, the program's end, Windows' session
// end, an open, a user switch. Its rules:
// - Reading: a window whose handler waits (EsperarOcupado) takes no click and holds its keys
//   (TeclasRetenidas); a close ends its reads: the wait is given up once its windows have all
//   closed, and the boxes its handler then asks for show none.
// - Changing: from the first request of a change the user made to its told outcome
//   (CambioEnCurso). A close asked meanwhile (close box, Alt+F4, Esc, Unload, the program's end)
//   is put off, the window saying that it saves, and comes once the change has ended.
// - Ending: the program ends only while no window changes. An end asked during a change (the
//   program's own exit, Windows ending the session, an unhandled error's end) is said, held, and
//   comes once the last change has told its outcome; Windows is refused the session's end
//   meanwhile, with a reason the user sees.
// - Switching the session: from the choice of another user until the switch has run, every open
//   and a second switch are refused with the switch's words. The switch itself runs once every
//   wait and handler has returned, so it also waits for the changes.
// - The other windows go on taking clicks while one reads or changes (the dock opens modules
//   during an administration save); only the roads above wait.
// Kept apart, as the way input goes rather than what a window does, and each asking this record:
// the wait's own loop and the input it drops for a reading window (EsperaOcupada), and the keys
// held for it (TeclasRetenidas). The stack of handlers running (Ventana::RaicesEnManejo) is the
// call stack itself, which the record reads.
namespace Formularios {

// Words a refused or held road says to the user.
struct Aviso {
  std::wstring texto;
  std::wstring titulo;
};

// --- Reading ---

// A wait under the handlers running now: their top-level windows are busy until it ends.
class Lectura {
 public:
  Lectura();
  ~Lectura();
  Lectura(const Lectura&) = delete;
  Lectura& operator=(const Lectura&) = delete;

  // True once every window the wait runs for has closed; they are then remembered, so that
  // what their handler goes on to ask for a box shows none.
  bool SusVentanasSeCerraron();

 private:
  std::vector<HWND> ventanas_;
};

// True while a wait holds top-level window Raiz.
bool Leyendo(HWND raiz);

// True while this code runs under a wait: inside a handler that a wait, DoEvents, a message box
// or a menu let run in the middle of another handler.
bool EnEspera();

// True under the handler of a window that closed during one of its waits (the innermost handler
// running is that window's), until every handler has returned: its reads have ended, and so have
// the boxes they would show. A handler of another window nested there is not concerned.
bool SuVentanaSeCerro();

// No handler runs: the windows closed during their waits, and the last form's unload under a
// handler, are forgotten.
void PilaVacia();

// Runs Accion now, or, under a wait, once every wait and handler has returned (from the
// program's loop): work that rebuilds what a waiting handler holds (the dock's tables and
// channel, the session and its clients) never runs in the middle of that handler.
void TrasLasEsperas(std::function<void()> accion);

// --- Changing ---

// A change of the user's begins and ends under these top-level windows (CambioEnCurso).
void EmpezarCambio(const std::vector<HWND>& ventanas);
void TerminarCambio(const std::vector<HWND>& ventanas);

// True while a change runs under a handler of top-level window Raiz.
bool Cambiando(HWND raiz);

// A close of Raiz asked while it changes: true when it is put off, and Cerrar then runs once the
// change has ended and its handler has returned.
bool AplazarCierre(HWND raiz, std::function<void()> cerrar);
bool CierrePedido(HWND raiz);

// --- Ending ---

// The program's own end, set by the program once: Terminar ends it (modules told, settings
// written; it need not return), EsperaUnCambio is said when the user's exit waits for a change,
// and Motivo is the reason Windows shows while the session's end waits for one.
struct Fin {
  std::function<void()> terminar;
  Aviso esperaUnCambio;
  std::wstring motivo;
};
void EstablecerFin(Fin fin);

// Asks for the program's end: true when it may end now. While a window changes it is false: the
// end is said (Fin::esperaUnCambio) and held, and comes by Fin::terminar once the last change has
// told its outcome. Without a Fin set, the end unloads every form.
bool PedirFin();

// True from the unload of the program's last form, made while a handler ran, until that
// handler's stack has unwound (or a form loads): the work it goes on with is of no use to anyone.
bool Terminando();
void UltimaFormaDescargada();
void FormaCargada();

// The program's loop found no form left: the program's end, as by its own exit.
void SinFormas();

// An unhandled error was reported: every window closes, as the program's end (a change in
// course first tells its outcome); under a window that closed during its wait, nothing more.
void CerrarTrasUnError();

// Windows' session end, as a top-level window gets it: the answer to WM_QUERYENDSESSION (FALSE,
// with the reason, while a change runs: the end comes once it has ended), and the program's end
// at WM_ENDSESSION.
LRESULT FinDeSesion(HWND ventana, UINT msg, WPARAM wp);

// --- Switching the session ---

// Begins a switch of the session unless one runs (then its words are said and false returned);
// Cambiar runs once every wait and handler has returned, and the switch lasts until it returns.
bool CambiarDeSesion(Aviso aviso, std::function<void()> cambiar);

// True while the session switches: what the old session's channel still pushes then is left.
bool CambiandoDeSesion();

// Asked by every open (a module, an item, a window, a module's OPEN, a reload of the user's
// list): false, with the switch's words, while the session switches.
bool PuedeAbrir();

}  // namespace Formularios
