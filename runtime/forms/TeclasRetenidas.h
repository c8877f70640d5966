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
namespace Formularios {

// Holds a key message meant for a busy window (EnEspera), or typed behind keys its window still
// holds.
void RetenerTecla(const MSG& m, bool enEspera);

// Gives back the held keys of the windows that no wait holds now and that are enabled (a window
// under a message box or a dialog of its own takes no input: its keys wait until it does); a
// wait calls it as it ends.
void DevolverTeclasLibres();

// True while keys are held for top-level window Raiz: the keys typed after them wait behind them.
bool TieneTeclasRetenidas(HWND raiz);

// True while a key typed during a wait is given back: such an Enter presses no default button, as
// the user pressed it for the window as it was before the wait. An Enter typed after the wait
// ended, held only behind such keys, does.
bool DespachandoRetenida();

}  // namespace Formularios
