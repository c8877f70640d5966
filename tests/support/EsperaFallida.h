#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Plazo.h"

// What a test says when its wait for a window or a process fails, so that a red run tells why
// without being run again: what it waited for and how long, the visible top-level windows
// (class, title, process image), the last lines of the traces of the programs it started, and a
// screenshot of the whole screen in the build's screenshots folder.

// A trace file (QUENVARO_TRAZA) of programs the test started; a failed wait shows its last lines
// while it exists, as it does the one QUENVARO_TRAZA names then.
void SeguirTraza(const std::wstring& ruta);
// Prints why the wait for `que` failed after milisegundos.
void ContarEsperaFallida(const std::string& que, DWORD milisegundos);
// Lets messages run until condicion holds, at most milisegundos (never past what is left of the
// entry's time: Plazo); when it does not hold, says why.
bool EsperarOContar(const std::function<bool()>& condicion, const std::string& que,
                    DWORD milisegundos = PlazoDeEspera());
// The first visible top-level window for which cumple holds, waited for as EsperarOContar.
HWND EsperarVentanaOContar(const std::function<bool(HWND)>& cumple, const std::string& que,
                           DWORD milisegundos = PlazoDeEspera());
