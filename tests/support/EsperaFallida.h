#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Plazo.h"

// What a test says when its wait for a window or a process fails, so that a red run tells why
// without being run again: what it waited for and how long, the visible top-level windows
// (class, title, process image), the last lines of the traces of the programs it started, and a
// screenshot of the whole screen in the build's screenshots folder.

// A wait inside the condition of EsperarOContar is one of its tries: a retry loop that clicks and
// waits a little for the window, then clicks again. Such a try that misses says nothing and keeps
// no screenshot (a run whose loop then succeeds leaves nothing behind); when the loop gives up, its
// own report names the last try that missed.

// A trace file (QUENVARO_TRAZA) of programs the test started; a failed wait shows its last lines
// while it exists, as it does the one QUENVARO_TRAZA names then.
void SeguirTraza(const std::wstring& ruta);
// Prints why the wait for `que` failed after milisegundos; inside a try of EsperarOContar, only
// remembers it for that wait's report.
void ContarEsperaFallida(const std::string& que, DWORD milisegundos);
// Lets messages run until condicion holds, at most milisegundos (never past what is left of the
// entry's time: Plazo); when it does not hold, says why. The waits condicion makes are its tries.
bool EsperarOContar(const std::function<bool()>& condicion, const std::string& que,
                    DWORD milisegundos = PlazoDeEspera());
// The first visible top-level window for which cumple holds, waited for as EsperarOContar.
HWND EsperarVentanaOContar(const std::function<bool(HWND)>& cumple, const std::string& que,
                           DWORD milisegundos = PlazoDeEspera());
// The first visible top-level window with that caption, waited for as EsperarOContar.
HWND EsperarTituloOContar(const std::wstring& titulo, DWORD milisegundos = PlazoDeEspera());
