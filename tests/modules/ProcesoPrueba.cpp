// A stand-in work-module program for the process tests. Modes (first argument):
//   esperar            sleeps until it is ended (at most two minutes, so no run leaves it behind)
//   salir <n>          ends with exit code n
//   oculto             exit code 0 when it was started with its window hidden, else 1
//   carpeta <ruta>     exit code 0 when its working folder is ruta, else 1; traces the folder it got
//   retener <ruta> [ms] creates ruta and keeps it open without sharing for ms (default: until ended)
//   matar <exe>        runs MatarProceso(exe) on its own name and ends with exit code 7
//   registrar <ruta>   starts the virtualisation and registers ruta: exit code 0 registered,
//                      1 not registered, or the number of the run-time error raised
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "Err.h"
#include "Traza.h"
#include "Virtualizacion.h"
#include "modApps.h"

namespace {

constexpr DWORD kEsperaMaxima = 120000;

bool MismaRuta(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

int Oculto() {
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  GetStartupInfoW(&inicio);
  return (inicio.dwFlags & STARTF_USESHOWWINDOW) && inicio.wShowWindow == SW_HIDE ? 0 : 1;
}

int Carpeta(const std::wstring& esperada) {
  wchar_t actual[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, actual);
  std::wstring texto(actual, n);
  // What it got, for the test's message when it is not the folder expected.
  Traza({L"ProcesoPrueba", L"carpeta de trabajo", texto});
  std::wstring buscada = esperada;
  while (texto.size() > 3 && texto.back() == L'\\') texto.pop_back();
  while (buscada.size() > 3 && buscada.back() == L'\\') buscada.pop_back();
  return MismaRuta(texto, buscada) ? 0 : 1;
}

int Retener(const std::wstring& ruta, DWORD milisegundos) {
  // The test probes the file while this program starts; a probe open at the same moment is
  // a sharing violation here, so the exclusive open is tried again for a while.
  HANDLE archivo = INVALID_HANDLE_VALUE;
  for (int intento = 0; intento < 200 && archivo == INVALID_HANDLE_VALUE; ++intento) {
    archivo = CreateFileW(ruta.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (archivo == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) return 2;
    if (archivo == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (archivo == INVALID_HANDLE_VALUE) return 2;
  Sleep(milisegundos);
  CloseHandle(archivo);
  return 0;
}

int Registrar(const std::wstring& ruta) {
  try {
    IniciarVirtualizacion();
    return RegControl(ruta) ? 0 : 1;
  } catch (const ErrorVB& error) {
    return static_cast<int>(error.Number());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  const std::wstring modo = args.empty() ? L"esperar" : args[0];
  const std::wstring valor = args.size() > 1 ? args[1] : L"";
  if (modo == L"salir") return _wtoi(valor.c_str());
  if (modo == L"oculto") return Oculto();
  if (modo == L"carpeta") return Carpeta(valor);
  if (modo == L"retener") {
    return Retener(valor, args.size() > 2 ? static_cast<DWORD>(_wtoi(args[2].c_str())) : kEsperaMaxima);
  }
  if (modo == L"registrar") return Registrar(valor);
  if (modo == L"matar") {
    MatarProceso(valor);
    return 7;
  }
  Sleep(kEsperaMaxima);
  return 0;
}
