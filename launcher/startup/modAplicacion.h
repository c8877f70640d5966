#pragma once

#include <string>

// modAplicacion: the one way the main program ends.

// Saves the chosen monitor, tells the modules and the shell that the dock goes, unloads every
// window, closes the local database and ends the process; actualizar says in the trace that it
// ends for the installer's update, which was started before (EntregarAlInstalador) and waits
// for this end. A step that fails is skipped. It returns only while a change of the user's is
// being saved: the end is then said and comes once the change has told its outcome
// (Formularios::PedirFin).
void CerrarAplicacion(bool actualizar);

// Makes CerrarAplicacion the program's end on every road that ends it: the dock's exit, the last
// window, an unhandled error's end and Windows' session end (Formularios::EstablecerFin).
void EstablecerFinDelPrograma();

// True while a loaded window's name equals nombre (case, kana type and width ignored).
bool FormularioCargado(const std::wstring& nombre);
