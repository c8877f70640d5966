#pragma once

#include <string>

// modAplicacion: the one way the main program ends.

// Saves the chosen monitor, tells the modules and the shell that the dock goes, unloads every
// window, closes the local database and ends the process; actualizar says in the trace that it
// ends for the installer's update, which was started before (EntregarAlInstalador) and waits
// for this end. A step that fails is skipped. It does not return.
[[noreturn]] void CerrarAplicacion(bool actualizar);

// True while a loaded window's name equals nombre (case, kana type and width ignored).
bool FormularioCargado(const std::wstring& nombre);
