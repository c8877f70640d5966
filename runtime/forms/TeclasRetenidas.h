#pragma once

#include <windows.h>

// Keys typed into a window that is busy waiting (EsperarOcupado) are held, as a busy window on
// its own would keep them, and given back once no wait holds that window any longer and it takes
// input again, before the keys typed after them.
//
// A key-down is translated when it is held, with that moment's Shift, Ctrl and dead key, and its
// characters are held with it. It goes back as a message of our own to a window of our own, not
// as a key message: whatever loop takes it back (the program's, a message box's, a menu's) only
// dispatches it, so nothing translates it a second time. A key the form uses up when it comes
// back (Tab moving the focus) takes its characters with it.
//
// An Alt combination (Alt and the keys pressed while it is down, or F10) goes whole: held whole,
// so Alt+letter's menu or mnemonic runs once, after the wait; or passed whole when it closes the
// window (Alt+F4), the part held so far first. A key that passes during the wait as a way out of
// it (Esc, Alt+F4) is not translated: no character of it comes back after the wait.
namespace Formularios {

// A key message meant for a busy window: held, or passed now as a way out of the wait; true
// (it is taken off the queue either way).
bool TeclaEnEspera(const MSG& m);

// A key message meant for a window that no wait holds: true when it goes behind keys its window
// still holds (or into an Alt combination held whole), which then all go back if the window takes
// input.
bool TeclaTrasRetenidas(const MSG& m);

// Holds a key message meant for a busy window (EnEspera), or typed behind keys its window still
// holds.
void RetenerTecla(const MSG& m, bool enEspera);

// Gives back the held keys of the windows that no wait holds now and that are enabled (a window
// under a message box or a dialog of its own takes no input: its keys wait until it does); a
// wait calls it as it ends.
void DevolverTeclasLibres();

// True while keys are held for top-level window Raiz: the keys typed after them wait behind them.
bool TieneTeclasRetenidas(HWND raiz);

// True while a key typed during a wait is given back to Ventana's top-level window: such an Enter
// presses no default button, as the user pressed it for the window as it was before the wait. An
// Enter typed after the wait ended, held only behind such keys, does, and so does one typed into
// another window meanwhile (the key's handler may wait in turn).
bool TecleadaEnEspera(HWND ventana);

}  // namespace Formularios
