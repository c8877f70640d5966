#include "Procesos.h"

#include <tlhelp32.h>

#include "Manija.h"

bool RecorrerProcesos(const std::function<bool(DWORD id, const std::wstring& nombre)>& visitar) {
  Manija instantanea(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!instantanea) return false;
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  for (BOOL hay = Process32FirstW(instantanea.Get(), &entrada); hay; hay = Process32NextW(instantanea.Get(), &entrada)) {
    const std::wstring nombre(entrada.szExeFile, wcsnlen(entrada.szExeFile, MAX_PATH));
    if (!visitar(entrada.th32ProcessID, nombre)) break;
  }
  return true;
}

std::wstring ImagenDeProceso(DWORD id) {
  Manija proceso(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!proceso) return L"";
  wchar_t ruta[MAX_PATH];
  DWORD n = MAX_PATH;
  if (!QueryFullProcessImageNameW(proceso.Get(), 0, ruta, &n)) return L"";
  return RutaLarga(std::wstring(ruta, n));
}

bool TerminarProceso(DWORD id) {
  Manija proceso(OpenProcess(PROCESS_TERMINATE, FALSE, id));
  return proceso && TerminateProcess(proceso.Get(), 0);
}

std::wstring RutaLarga(const std::wstring& ruta) {
  const DWORD n = GetLongPathNameW(ruta.c_str(), nullptr, 0);
  if (n == 0) return ruta;
  std::wstring larga(n, L'\0');
  const DWORD escritos = GetLongPathNameW(ruta.c_str(), larga.data(), n);
  if (escritos == 0 || escritos >= n) return ruta;
  larga.resize(escritos);
  return larga;
}

CorridaOculta CorrerOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                           DWORD limiteMs) {
  std::wstring linea = L"\"" + exe + L"\" " + argumentos;
  const std::wstring directorio = carpeta.empty() ? exe.substr(0, exe.find_last_of(L'\\') + 1) : carpeta;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // The wide call: a path outside the ANSI code page (a user name in another script) stays whole.
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directorio.empty() ? nullptr : directorio.c_str(), &inicio, &info)) {
    return {};
  }
  Manija proceso(info.hProcess);
  Manija hilo(info.hThread);
  if (WaitForSingleObject(proceso.Get(), limiteMs) != WAIT_OBJECT_0) {
    TerminateProcess(proceso.Get(), 1);
    WaitForSingleObject(proceso.Get(), 5000);
    return {CorridaOculta::Fin::Agotado};
  }
  CorridaOculta corrida{CorridaOculta::Fin::Termino};
  GetExitCodeProcess(proceso.Get(), &corrida.codigo);
  return corrida;
}

long EjecutarOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                    DWORD limiteMs) {
  const CorridaOculta corrida = CorrerOculto(exe, argumentos, carpeta, limiteMs);
  return corrida.fin == CorridaOculta::Fin::Termino ? static_cast<long>(corrida.codigo) : -1;
}
