#include "Proceso.h"

#include <windows.h>

long EjecutarYEsperar(const std::wstring& lineaDeComandos, const std::wstring& carpeta,
                      unsigned long milisegundos) {
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  std::wstring linea = lineaDeComandos;
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      carpeta.c_str(), &inicio, &proceso)) {
    return -1;
  }
  long codigo = -1;
  if (WaitForSingleObject(proceso.hProcess, milisegundos) == WAIT_OBJECT_0) {
    DWORD salida = 0;
    GetExitCodeProcess(proceso.hProcess, &salida);
    codigo = static_cast<long>(salida);
  } else {
    TerminateProcess(proceso.hProcess, 1);
  }
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  return codigo;
}
