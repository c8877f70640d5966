// Instalacion: finding, waiting for and ending processes.
#include "InstalacionProcesos.h"

#include <windows.h>

#include <functional>
#include <vector>

#include "Manija.h"

#include "App.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"

namespace {

// This is an ordinal comparison that ignores case (TRUE) and uses no locale rules, so "SETUP.EXE"
// and "setup.exe" are equal.
bool MismoTexto(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// How long a process that was ended is given to be gone.
constexpr DWORD kEsperaFinMs = 5000;

// Every walk below tests this, so the installer never ends its own process.
bool EsPropio(DWORD id) { return id == GetCurrentProcessId(); }

// The found process is always traced. The second line is traced only when TerminarProceso reports
// that the process was ended.
void Terminar(DWORD id, const std::wstring& nombre, const std::wstring& exe) {
  Traza({L"MatarProceso", L"Encontrado PID=" + std::to_wstring(id), nombre});
  if (TerminarProceso(id)) Traza({L"MatarProceso", L"Terminado " + exe});
}

// Visits every other process (of image name exe when given) whose program file lies in carpeta
// or below it, until visitar returns false.
void RecorrerEnCarpeta(const std::wstring& carpeta, const std::wstring& exe, const std::function<bool(DWORD)>& visitar) {
  // Both sides are lower-cased, and the prefix gets a closing backslash so that a sibling folder
  // does not match. For example, the prefix "c:\app\" does not take "c:\apps\x.exe". A process
  // whose image path cannot be read gives an empty path and is skipped.
  std::wstring prefijo = LCase(RutaLarga(carpeta));
  if (!prefijo.ends_with(L"\\")) prefijo += L"\\";
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (EsPropio(id) || (!exe.empty() && !MismoTexto(nombre, exe))) return true;
    const std::wstring ruta = ImagenDeProceso(id);
    if (ruta.empty() || !LCase(ruta).starts_with(prefijo)) return true;
    return visitar(id);
  });
}

// This is the installer's own program file as a long path, in the same form that RutaLarga gives
// to another process's image path.
std::wstring ArchivoPropio() { return RutaLarga(App::Path() + L"\\" + App::EXEName() + L".exe"); }

}  // namespace

bool ProcesoCorriendo(const std::wstring& exe, bool matar) {
  bool encontrado = false;
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    // The own process is skipped only when matar is set, so without matar the installer itself
    // counts as found when its name is exe. The walk stops at the first match.
    if (!MismoTexto(nombre, exe) || (matar && EsPropio(id))) return true;
    encontrado = true;
    if (matar) Terminar(id, nombre, exe);
    return false;
  });
  return encontrado;
}

void MatarProceso(const std::wstring& exe) {
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (MismoTexto(nombre, exe) && !EsPropio(id)) Terminar(id, nombre, exe);
    // Returning true keeps the walk going, so every matching process is ended, not just the first.
    return true;
  });
}

bool TerminarOtraInstancia() {
  const std::wstring propio = ArchivoPropio();
  const std::wstring exe = App::EXEName() + L".exe";
  bool terminada = false;
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    // Both the image name and the full program path must match, so a program of the same name in
    // another folder is left running. The walk stops after the first one is ended.
    if (EsPropio(id) || !MismoTexto(nombre, exe) || !MismoTexto(ImagenDeProceso(id), propio)) return true;
    Terminar(id, nombre, exe);
    terminada = true;
    return false;
  });
  return terminada;
}

bool ProcesoEnCarpeta(const std::wstring& exe, const std::wstring& carpeta) {
  bool encontrado = false;
  RecorrerEnCarpeta(carpeta, exe, [&](DWORD) {
    encontrado = true;
    return false;
  });
  return encontrado;
}

bool EsperarFinEnCarpeta(const std::wstring& exe, const std::wstring& carpeta, DWORD ms) {
  std::vector<Manija> procesos;
  RecorrerEnCarpeta(carpeta, exe, [&](DWORD id) {
    Manija proceso(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (proceso) procesos.push_back(std::move(proceso));
    // The walk stops once MAXIMUM_WAIT_OBJECTS - 1 handles are held, which is 63 with the usual
    // 64, because the message queue takes one wait slot. A process that cannot be opened for
    // SYNCHRONIZE is not waited for.
    return procesos.size() < MAXIMUM_WAIT_OBJECTS - 1;
  });
  // This is false when no handle could be opened, even if matching processes are running.
  if (procesos.empty()) return false;
  std::vector<HANDLE> manijas;
  for (const Manija& p : procesos) manijas.push_back(p.Get());
  // Without MWMO_WAITALL the wait ends when any one process ends, when input arrives or when ms
  // runs out. The outcome is not checked, so true only means that something was waited on.
  MsgWaitForMultipleObjectsEx(static_cast<DWORD>(manijas.size()), manijas.data(), ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  return true;
}

void TerminarProcesosEnCarpeta(const std::wstring& carpeta, const std::wstring& exe) {
  std::vector<Manija> terminados;
  RecorrerEnCarpeta(carpeta, exe, [&](DWORD id) {
    Traza({L"MatarProceso", L"Encontrado PID=" + std::to_wstring(id), ImagenDeProceso(id)});
    Manija proceso(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    // Only processes that were actually terminated are kept for the wait below. Opening or
    // terminating can fail for a process of another user, for example.
    if (proceso && TerminateProcess(proceso.Get(), 0)) terminados.push_back(std::move(proceso));
    return true;
  });
  // Their files are let go once they are gone.
  for (const Manija& proceso : terminados) WaitForSingleObject(proceso.Get(), kEsperaFinMs);
}

bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta) {
  // An exit code of 0 is success; any other value from EjecutarOculto gives false.
  return EjecutarOculto(exe, argumentos, carpeta) == 0;
}

bool ProgramaEnEjecucion(const std::wstring& ruta) {
  // The path is split into folder and name. For example, "C:\Q\a.exe" gives the folder "C:\Q" and
  // the name "a.exe". A path without a backslash gives false.
  const size_t barra = ruta.find_last_of(L'\\');
  if (barra == std::wstring::npos) return false;
  const std::wstring propia = RutaLarga(ruta);
  bool encontrado = false;
  RecorrerEnCarpeta(ruta.substr(0, barra), ruta.substr(barra + 1), [&](DWORD id) {
    // A process of that name in a subfolder, such as "C:\Q\sub\a.exe", passes the folder walk but
    // fails this full-path comparison, so the walk goes on.
    encontrado = MismoTexto(RutaLarga(ImagenDeProceso(id)), propia);
    return !encontrado;
  });
  return encontrado;
}

std::function<bool(const std::wstring&, const std::wstring&, const Arranque&)> Lanzar =
    [](const std::wstring& ruta, const std::wstring& argumentos, const Arranque& antes) {
      STARTUPINFOW inicio{};
      inicio.cb = sizeof(inicio);
      inicio.dwFlags = STARTF_USESHOWWINDOW;
      inicio.wShowWindow = SW_SHOWNORMAL;
      PROCESS_INFORMATION info{};
      // For example, ruta "C:\Q\Instalador.exe" with argumentos "/x" gives the line
      // "\"C:\Q\Instalador.exe\" /x". The quotes keep a path with spaces whole, and the working
      // folder is "C:\Q".
      const std::wstring linea = L"\"" + ruta + L"\"" + (argumentos.empty() ? L"" : L" " + argumentos);
      const std::wstring carpeta = ruta.substr(0, ruta.find_last_of(L'\\'));
      const DWORD banderas = antes ? CREATE_SUSPENDED : 0;
      if (!IniciarProceso(ruta.c_str(), linea, false, banderas, carpeta.c_str(), inicio, info)) {
        Traza({L"Lanzar", L"No se pudo iniciar", ruta, std::to_wstring(GetLastError())});
        // antes still runs on failure, with false, so the message it shows can tell that the
        // program did not start.
        if (antes) antes(false);
        return false;
      }
      // Both handles are closed when the Manija objects go out of scope; the started program keeps
      // running.
      const Manija hilo(info.hThread), proceso(info.hProcess);
      if (antes) {
        antes(true);
        // The held main thread is resumed only after antes has returned, so its message comes
        // before any of the program's windows.
        ResumeThread(hilo.Get());
      }
      return info.dwProcessId > 0;
    };

// ExitProcess ends the process with code 0 at once, without unwinding the caller's stack.
std::function<void()> FinalizarInstalador = [] { ExitProcess(0); };
