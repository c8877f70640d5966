// modApps: finding, ending and running processes, and bringing a module's window forward.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "App.h"
#include "Manija.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"
#include "modApps.h"

namespace {

// Compares both whole strings code point by code point, ignoring case, the way Windows compares
// file names; no locale rules apply.
bool MismoNombreEnDisco(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// A process that is still starting may have no name yet; it never matches.
bool MismoNombre(const std::wstring& entrada, const std::wstring& exe) {
  return !entrada.empty() && MismoNombreEnDisco(entrada, exe);
}

// szExeFile up to its first NUL, without surrounding blanks.
std::wstring NombreDeEntrada(const PROCESSENTRY32W& entrada) {
  // szExeFile holds MAX_PATH characters, so wcsnlen stops at the end of the buffer even when it
  // has no NUL.
  return Trim(std::wstring(entrada.szExeFile, wcsnlen(entrada.szExeFile, MAX_PATH)));
}

std::wstring ImagenDeProceso(HANDLE proceso) {
  wchar_t ruta[MAX_PATH];
  // n goes in as the buffer size in characters and comes back as the path's length without its
  // NUL; a path that does not fit makes the call fail and the result empty.
  DWORD n = MAX_PATH;
  return QueryFullProcessImageNameW(proceso, 0, ruta, &n) ? std::wstring(ruta, n) : std::wstring();
}

// Work modules are installed straight into the program folder.
bool EnCarpeta(const std::wstring& imagen, const std::wstring& carpeta) {
  const size_t barra = imagen.find_last_of(L'\\');
  // An empty image (one whose path could not be read) has no backslash, so such a process never
  // counts as inside the folder.
  if (barra == std::wstring::npos) return false;
  std::wstring raiz = carpeta;
  while (raiz.size() > 3 && raiz.back() == L'\\') raiz.pop_back();
  // Only the image's direct parent folder is compared, so a program in a subfolder of carpeta does
  // not match.
  return MismoNombreEnDisco(RutaLarga(imagen.substr(0, barra)), RutaLarga(raiz));
}

void Terminar(const PROCESSENTRY32W& entrada, const std::wstring& nombre, const std::wstring& carpeta) {
  // The launcher's own process is spared even when its name matches exe.
  if (entrada.th32ProcessID == GetCurrentProcessId()) {
    Traza({L"MatarProceso", L"Proceso propio, no se termina", nombre});
    return;
  }
  // The limited query right is what QueryFullProcessImageNameW needs; a process that has already
  // ended or refuses access is left alone without a trace.
  Manija proceso(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entrada.th32ProcessID));
  if (!proceso) return;
  const std::wstring imagen = ImagenDeProceso(proceso.Get());
  if (!EnCarpeta(imagen, carpeta)) {
    Traza({L"MatarProceso", L"Fuera de la carpeta del programa, no se termina", imagen.empty() ? nombre : imagen});
    return;
  }
  // Exit code 0; the result of TerminateProcess is not checked.
  TerminateProcess(proceso.Get(), 0);
  Traza({L"MatarProceso", L"Terminado", nombre});
}

}  // namespace

bool ProcesoCorriendo(const std::wstring& exe) {
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  Traza({L"ProcesoCorriendo", L"LenB(pe)=" + std::to_wstring(entrada.dwSize)});
  Manija instantanea(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!instantanea) {
    Traza({L"ProcesoCorriendo", L"Snapshot falló"});
    return false;
  }
  BOOL hay = Process32FirstW(instantanea.Get(), &entrada);
  Traza({L"ProcesoCorriendo", L"Process32FirstW=" + std::to_wstring(hay)});
  for (; hay; hay = Process32NextW(instantanea.Get(), &entrada)) {
    // Only the file name is compared, not its folder, so a program of that name in any folder
    // counts as running.
    if (MismoNombre(NombreDeEntrada(entrada), exe)) return true;
  }
  return false;
}

void MatarProceso(const std::wstring& exe, const std::wstring& carpeta) {
  Manija instantanea(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!instantanea) {
    Traza({L"MatarProceso", L"Snapshot falló", exe});
    return;
  }
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  // Every process with a matching name is passed to Terminar, not just the first one found.
  for (BOOL hay = Process32FirstW(instantanea.Get(), &entrada); hay;
       hay = Process32NextW(instantanea.Get(), &entrada)) {
    const std::wstring nombre = NombreDeEntrada(entrada);
    if (!MismoNombre(nombre, exe)) continue;
    Traza({L"MatarProceso", L"Encontrado PID=" + std::to_wstring(entrada.th32ProcessID), nombre});
    Terminar(entrada, nombre, carpeta);
  }
  Traza({L"MatarProceso", L"Búsqueda completada", exe});
}

bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                  DWORD limiteMs) {
  // The quoted command line is built only for the traces.
  const std::wstring linea = L"\"" + exe + L"\" " + argumentos;
  const CorridaOculta corrida = CorrerOculto(exe, argumentos, carpeta, limiteMs);
  if (corrida.fin == CorridaOculta::Fin::NoInicio) {
    Traza({L"ShellWaitDir", L"CreateProcessW falló", L"no pudo iniciar: " + linea,
           L"error " + std::to_wstring(corrida.codigo)});
    return false;
  }
  if (corrida.fin == CorridaOculta::Fin::Agotado) {
    Traza({L"ShellWaitDir", L"Tiempo agotado, proceso terminado", linea});
    return false;
  }
  // Only exit code 0 counts as success; any other code returns false.
  if (corrida.codigo == 0) {
    Traza({L"ShellWaitDir", L"Exit code=0 OK", linea});
    return true;
  }
  Traza({L"ShellWaitDir", L"Exit code=" + std::to_wstring(static_cast<long>(corrida.codigo)), linea});
  return false;
}

void TraerAlFrente(HWND hWnd, int16_t ultimoEstado) {
  if (!IsWindow(hWnd)) return;
  if (!IsWindowVisible(hWnd)) ShowWindow(hWnd, SW_SHOW);
  // A value of 2 means the window was last maximized; any other value restores it.
  if (IsIconic(hWnd)) ShowWindow(hWnd, ultimoEstado == 2 ? SW_SHOWMAXIMIZED : SW_RESTORE);
  const DWORD propio = GetCurrentThreadId();
  const DWORD suyo = GetWindowThreadProcessId(hWnd, nullptr);
  // Attaching a thread's input to itself is not possible, so a window of this thread is raised
  // directly.
  if (suyo == propio) {
    BringWindowToTop(hWnd);
    SetForegroundWindow(hWnd);
    return;
  }
  // Joining the two input queues lets this thread move the foreground to the other thread's
  // window; they are separated again right after.
  AttachThreadInput(propio, suyo, TRUE);
  BringWindowToTop(hWnd);
  SetForegroundWindow(hWnd);
  AttachThreadInput(propio, suyo, FALSE);
}
