#pragma once

#include <windows.h>

// Message pumping for code below the forms layer (services): the forms layer sets DoEvents as
// the pump when it starts, so there is one pump and it keeps WM_QUIT for the program's loop.
// Without the forms layer there are no windows of ours and nothing runs.
using Bombeo = int (*)();

void EstablecerBombeo(Bombeo bombeo);

// Lets the window messages that queued up run through the pump that is set.
void DejarCorrerMensajes();

// How code below the forms layer waits for a handle while the thread's windows keep answering.
// The forms layer sets it; without it the wait simply blocks, as there are no windows to serve.
using EsperaBombeada = DWORD (*)(HANDLE objeto, DWORD ms);

void EstablecerEsperaBombeada(EsperaBombeada espera);

// WAIT_OBJECT_0 once Objeto is signalled, WAIT_TIMEOUT after Ms, WAIT_ABANDONED when the
// program is ending meanwhile (its last window closed): the wait is then of no use to anyone.
DWORD EsperarBombeando(HANDLE objeto, DWORD ms);
