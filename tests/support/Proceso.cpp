/*
 * Starts programs for tests with an environment from which GTEST_OUTPUT is removed.
 * EjecutarYEsperar and EjecutarCasoEnCopia wait for the program's end, while ProgramaIniciado
 * keeps its process handle for later waits. Every wait is capped by Plazo, and one that runs out
 * is reported through ContarEsperaFallida before the caller sees the failure. EjecutarCasoEnCopia
 * gives a copy its own XML report and judges the run in order: did the copy start and end, its
 * exit code, whether the report exists, any failure in it, then the case's own element.
 */
#include "Proceso.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "CarpetaTemporal.h"
#include "EsperaFallida.h"
#include "PruebaVentanas.h"
#include "Texto.h"

namespace {

// Matched with _wcsnicmp, so any letter case of the name is removed.
constexpr wchar_t kInforme[] = L"GTEST_OUTPUT=";

// This process's environment without GTEST_OUTPUT, plus informe ("xml:<path>") when given: a
// copy of a test program started from a test would otherwise write its report over the test's.
std::wstring Entorno(const std::wstring& informe = L"") {
  std::wstring bloque;
  wchar_t* const propio = GetEnvironmentStringsW();
  // The block is NUL-terminated strings ended by an empty one; the loop stops at that empty
  // string.
  for (const wchar_t* v = propio; *v; v += wcslen(v) + 1) {
    if (_wcsnicmp(v, kInforme, wcslen(kInforme)) == 0) continue;
    bloque.append(v).push_back(L'\0');
  }
  FreeEnvironmentStringsW(propio);
  // Gives "GTEST_OUTPUT=xml:<path>" as one more entry.
  if (!informe.empty()) bloque.append(kInforme + informe).push_back(L'\0');
  // The extra NUL ends the block.
  bloque.push_back(L'\0');
  return bloque;
}

bool Iniciar(const std::wstring& lineaDeComandos, const std::wstring& carpeta, DWORD banderas, std::wstring entorno,
             PROCESS_INFORMATION& info) {
  // CreateProcessW may write into its command line, so it gets a writable copy.
  std::wstring linea = lineaDeComandos;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  // The block is wide, so CREATE_UNICODE_ENVIRONMENT is needed; handles are not inherited.
  return CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, banderas | CREATE_UNICODE_ENVIRONMENT,
                        entorno.data(), carpeta.c_str(), &inicio, &info);
}

// The exit code, or -1 with why in porQue when there is none: the program did not start, or did
// not end within milisegundos.
long EjecutarConEntorno(const std::wstring& lineaDeComandos, const std::wstring& carpeta, unsigned long milisegundos,
                        const std::wstring& entorno, std::string* porQue = nullptr) {
  PROCESS_INFORMATION proceso{};
  if (!Iniciar(lineaDeComandos, carpeta, CREATE_NO_WINDOW, entorno, proceso)) {
    if (porQue) *porQue = "it did not start (error " + std::to_string(GetLastError()) + ")";
    return -1;
  }
  long codigo = -1;
  // The capped value is also the one waited for and named in both failure messages.
  milisegundos = Plazo(milisegundos);
  if (WaitForSingleObject(proceso.hProcess, milisegundos) == WAIT_OBJECT_0) {
    DWORD salida = 0;
    GetExitCodeProcess(proceso.hProcess, &salida);
    codigo = static_cast<long>(salida);
  } else {
    ContarEsperaFallida("the end of " + TextoAUtf8(lineaDeComandos), milisegundos);
    // Killed only after the report, so the windows listed and the screenshot show it still
    // running.
    TerminateProcess(proceso.hProcess, 1);
    if (porQue) *porQue = "it did not end within " + std::to_string(milisegundos) + " ms";
  }
  // Both handles are closed whether the program ended or was killed.
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  return codigo;
}

// The case's <testcase> element of a report, or "" when the report has none: its name and its
// suite ("classname") are matched whole.
std::string ElementoDelCaso(const std::string& informe, const std::string& caso) {
  // "A.B" splits at the first dot into suite "A" and name "B"; a filter without a dot matches no
  // element.
  const size_t punto = caso.find('.');
  if (punto == std::string::npos) return {};
  // The closing quote and space make the whole name match, so "B" does not match "B2".
  const std::string nombre = "<testcase name=\"" + caso.substr(punto + 1) + "\" ";
  const std::string suite = " classname=\"" + caso.substr(0, punto) + "\"";
  for (size_t p = informe.find(nombre); p != std::string::npos; p = informe.find(nombre, p + 1)) {
    // The element runs to the next '>'; the suite is checked inside it, so a same-named case of
    // another suite is passed over.
    const std::string elemento = informe.substr(p, informe.find('>', p) - p);
    if (elemento.find(suite) != std::string::npos) return elemento;
  }
  return {};
}

}  // namespace

long EjecutarYEsperar(const std::wstring& lineaDeComandos, const std::wstring& carpeta,
                      unsigned long milisegundos) {
  return EjecutarConEntorno(lineaDeComandos, carpeta, milisegundos, Entorno());
}

std::string EjecutarCasoEnCopia(const std::wstring& programa, const std::wstring& filtro, const std::wstring& carpeta,
                                unsigned long milisegundos) {
  // The process id and tick count keep reports of parallel runs from sharing a file.
  const std::wstring ruta = carpeta + L"\\informe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount64()) + L".xml";
  // Deleted first so a stale file is not read as this run's report.
  DeleteFileW(ruta.c_str());
  std::string porQue;
  const long salida =
      EjecutarConEntorno(L"\"" + programa + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + filtro, carpeta,
                         milisegundos, Entorno(L"xml:" + ruta), &porQue);
  const std::vector<char> bytes = LeerArchivo(ruta);
  const std::string texto(bytes.begin(), bytes.end());
  DeleteFileW(ruta.c_str());
  if (!porQue.empty()) return "the copy ran no case: " + porQue;
  if (salida != 0) return "the copy ended with exit code " + std::to_string(salida);
  if (texto.empty()) return "the copy ended with exit code 0 but wrote no report: its cases did not run to their end";
  if (texto.find("<failure") != std::string::npos) return "the copy's report holds a failure";
  const std::string elemento = ElementoDelCaso(texto, TextoAUtf8(filtro));
  // When no element matched, elemento is "" and the next check returns its message.
  if (elemento.find(" result=\"skipped\"") != std::string::npos) return "the copy's case was skipped";
  // Both attributes must stand next to each other in this order.
  if (elemento.find(" status=\"run\" result=\"completed\"") == std::string::npos) {
    return "the copy's report does not show its case run to its end";
  }
  return {};
}

ProgramaIniciado::ProgramaIniciado(const std::wstring& lineaDeComandos, const std::wstring& carpeta)
    : linea_(lineaDeComandos) {
  PROCESS_INFORMATION info{};
  if (!Iniciar(lineaDeComandos, carpeta, 0, Entorno(), info)) {
    // proceso_ stays null, so Inicio is false and Vive, Termino and the destructor return early.
    error_ = GetLastError();
    return;
  }
  // Only the process handle is kept.
  CloseHandle(info.hThread);
  proceso_ = info.hProcess;
  id_ = info.dwProcessId;
}

ProgramaIniciado::~ProgramaIniciado() {
  if (!proceso_) return;
  // Ended and gone before the test goes on, so that it holds no file of the test's.
  if (Vive()) TerminateProcess(proceso_, 1);
  // Waits at most 5 s for the killed process to go, a bound not capped by Plazo.
  WaitForSingleObject(proceso_, 5000);
  CloseHandle(proceso_);
}

// A 0 ms wait only polls: WAIT_TIMEOUT means it still runs.
bool ProgramaIniciado::Vive() const { return proceso_ && WaitForSingleObject(proceso_, 0) == WAIT_TIMEOUT; }

bool ProgramaIniciado::Termino(DWORD milisegundos) const {
  if (!proceso_) return false;
  const DWORD plazo = Plazo(milisegundos);
  if (WaitForSingleObject(proceso_, plazo) == WAIT_OBJECT_0) return true;
  // A 0 ms call is a poll and stays silent.
  if (milisegundos > 0) ContarEsperaFallida("the end of " + TextoAUtf8(linea_), plazo);
  return false;
}

DWORD ProgramaIniciado::Salida(DWORD milisegundos) const {
  // Stays STILL_ACTIVE when the program has not ended within the time.
  DWORD codigo = STILL_ACTIVE;
  if (Termino(milisegundos)) GetExitCodeProcess(proceso_, &codigo);
  return codigo;
}

HWND ProgramaIniciado::EsperarVentana(const std::wstring& clase, const std::wstring& titulo,
                                      DWORD milisegundos) const {
  // A null caption makes FindWindowW match any title.
  const wchar_t* caption = titulo.empty() ? nullptr : titulo.c_str();
  const DWORD plazo = Plazo(milisegundos);
  const ULONGLONG inicio = GetTickCount64();
  const ULONGLONG fin = inicio + plazo;
  for (;;) {
    // With a null parent FindWindowExW continues over top-level windows after v; only this
    // process's visible ones count.
    for (HWND v = FindWindowW(clase.c_str(), caption); v; v = FindWindowExW(nullptr, v, clase.c_str(), caption)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(v, &pid);
      if (pid == id_ && IsWindowVisible(v)) return v;
    }
    // Checked after a search, so even a 0 ms wait looks once.
    if (GetTickCount64() >= fin) {
      const std::string titulada = titulo.empty() ? "" : " titled " + TextoAUtf8(titulo);
      ContarEsperaFallida("a window of class " + TextoAUtf8(clase) + titulada + " of " + TextoAUtf8(linea_), plazo);
      return nullptr;
    }
    // Sleeps until input arrives or PruebaVentanas' pause ends, then handles this thread's
    // messages.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, PruebaVentanas::PausaDeEspera(inicio), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop it was meant for
        return nullptr;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}
