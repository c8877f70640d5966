#pragma once

#include <string>

// Starts a program with the given command line in a working folder and waits for it;
// returns its exit code, or -1 when it could not start or did not end within the time.
long EjecutarYEsperar(const std::wstring& lineaDeComandos, const std::wstring& carpeta,
                      unsigned long milisegundos = 60000);

// Runs the cases a filter names (disabled ones included) in a copy of a test program, with a
// report of its own, and waits for it. Returns why the copy did not pass, or "" when its own
// report shows its cases run to their end without a failure: an exit code of 0 also comes
// from a copy that ended before its cases did.
std::string EjecutarCasoEnCopia(const std::wstring& programa, const std::wstring& filtro, const std::wstring& carpeta,
                                unsigned long milisegundos = 60000);
