#pragma once

#include <string>

// The installer's process helpers. Names are executable file names without a folder, compared
// ignoring case; the installer's own process is never ended by them.

// Whether a process of image name exe runs; with matar the first one is ended.
bool ProcesoCorriendo(const std::wstring& exe, bool matar);

// Ends every process of image name exe.
void MatarProceso(const std::wstring& exe);

// Ends the first other process whose program file is this installer's own file; true when
// there was one.
bool TerminarOtraInstancia();

// Ends every process whose program file lies in carpeta or below it.
void TerminarProcesosEnCarpeta(const std::wstring& carpeta);

// Runs exe hidden with the arguments in carpeta (empty: exe's folder) and waits for its end;
// true when it exited with code 0.
bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta);
