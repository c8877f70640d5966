#pragma once

#include <windows.h>

// How long a test may wait. Its runner stops a test program that still runs QUENVARO_LIMITE
// seconds after it started (tests/harness/ejecucion), and a wait cut short that way says nothing
// of its own. So a wait for a program started under load takes what is left of that, less what
// the case needs to say why and end, rather than a fixed time that a loaded machine outruns.

// What is left of the entry's time less that reserve (0 once nothing is); 120 s in a run without
// a limit.
DWORD PlazoDeEspera();
// milisegundos, or what is left when that is less.
DWORD Plazo(DWORD milisegundos);
