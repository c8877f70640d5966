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

// Whether a process of image name exe runs whose program file lies in carpeta or below it.
bool ProcesoEnCarpeta(const std::wstring& exe, const std::wstring& carpeta);

// Ends every process whose program file lies in carpeta or below it; given exe, only those of
// that image name. A program of the same name elsewhere on the machine is not ours to end.
void TerminarProcesosEnCarpeta(const std::wstring& carpeta, const std::wstring& exe = L"");

// Runs exe hidden with the arguments in carpeta (empty: exe's folder) and waits for its end;
// true when it exited with code 0.
bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta);
