#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

// The system's processes: walking them, where their program files lie, ending them, and
// running a program hidden until it ends.

// Calls visitar with each process's id and executable file name (no folder), in the system's
// order, until it returns false. False when the list cannot be read.
bool RecorrerProcesos(const std::function<bool(DWORD id, const std::wstring& nombre)>& visitar);

// The full path of a process's program file in its long form; empty when it cannot be read.
std::wstring ImagenDeProceso(DWORD id);

// Ends a process with exit code 0; true when the system accepted.
bool TerminarProceso(DWORD id);

// A path with every short (8.3) part written long; unchanged when it does not exist.
std::wstring RutaLarga(const std::wstring& ruta);

// CreateProcessW on a copy of linea (the call may write into it). A start the system gives up
// before the new process has run any code of its own, for nothing the file or its rights caused
// (ERROR_INTERNAL_ERROR: under load Wine fails a start now and then), is tried again, and traced;
// the user would otherwise be told the program cannot run. On failure, GetLastError holds the
// last try's error.
bool IniciarProceso(const wchar_t* programa, const std::wstring& linea, bool heredar, DWORD banderas,
                    const wchar_t* carpeta, STARTUPINFOW& inicio, PROCESS_INFORMATION& info);

// ShellExecuteExW, with the same retry of a start the system gave up before the program ran (under
// Wine the shell passes that refusal on). On failure, GetLastError holds the last try's error.
bool IniciarConShell(SHELLEXECUTEINFOW& inicio);

// How a hidden run ended: not started (the system's error in codigo), ended by us after
// limiteMs, or ended on its own with codigo.
struct CorridaOculta {
  enum class Fin { NoInicio, Agotado, Termino };
  Fin fin = Fin::NoInicio;
  DWORD codigo = 1;
};

// Runs "exe" with the arguments hidden in carpeta (empty: exe's folder) and waits for its end;
// one that does not end within limiteMs is ended. With salida, what it writes to its standard
// output is read into it.
CorridaOculta CorrerOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                           DWORD limiteMs = INFINITE, std::string* salida = nullptr);

// CorrerOculto's exit code, or -1 when it did not start or did not end in time.
long EjecutarOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                    DWORD limiteMs = INFINITE);
