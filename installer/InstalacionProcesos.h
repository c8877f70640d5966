#pragma once

#include <windows.h>

#include <functional>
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

// Waits up to ms for one of the processes of image name exe whose program file lies in carpeta
// or below it to end, and wakes early when a message arrives for the thread; false at once when
// none runs.
bool EsperarFinEnCarpeta(const std::wstring& exe, const std::wstring& carpeta, DWORD ms);

// Ends every process whose program file lies in carpeta or below it, and waits (a few seconds
// at most) for each to be gone; given exe, only those of that image name. A program of the same
// name elsewhere on the machine is not ours to end.
void TerminarProcesosEnCarpeta(const std::wstring& carpeta, const std::wstring& exe = L"");

// Runs exe hidden with the arguments in carpeta (empty: exe's folder) and waits for its end;
// true when it exited with code 0.
bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta);

// Whether the program file ruta itself runs (not a copy of the same name elsewhere).
bool ProgramaEnEjecucion(const std::wstring& ruta);

// Starts a program with a normal, focused window and the arguments (none when empty) in its
// own folder; true when it started. With antes, the program is created held and runs only once
// antes(creado) has returned, so that a message shown there comes before the program's
// windows and can tell whether it could start. Tests replace it to see what would be started.
using Arranque = std::function<void(bool creado)>;
extern std::function<bool(const std::wstring& ruta, const std::wstring& argumentos, const Arranque& antes)> Lanzar;

// Ends the installer at once once the installed copy runs; tests replace it.
extern std::function<void()> FinalizarInstalador;
