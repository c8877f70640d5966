#pragma once

#include <string>

// Starts a program with the given command line in a working folder and waits for it;
// returns its exit code, or -1 when it could not start or did not end within the time.
long EjecutarYEsperar(const std::wstring& lineaDeComandos, const std::wstring& carpeta,
                      unsigned long milisegundos = 60000);
