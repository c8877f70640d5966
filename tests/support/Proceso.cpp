#include "Proceso.h"

#include <windows.h>

#include <vector>

#include "CarpetaTemporal.h"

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

namespace {

// The copy writes where GTEST_OUTPUT points when it starts; this program read its own at its start.
class InformeDeCopia {
 public:
  explicit InformeDeCopia(const std::wstring& ruta) {
    wchar_t valor[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"GTEST_OUTPUT", valor, MAX_PATH * 2);
    if (n > 0 && n < MAX_PATH * 2) anterior_ = valor;
    teniaValor_ = n > 0;
    DeleteFileW(ruta.c_str());
    SetEnvironmentVariableW(L"GTEST_OUTPUT", (L"xml:" + ruta).c_str());
  }
  ~InformeDeCopia() { SetEnvironmentVariableW(L"GTEST_OUTPUT", teniaValor_ ? anterior_.c_str() : nullptr); }
  InformeDeCopia(const InformeDeCopia&) = delete;
  InformeDeCopia& operator=(const InformeDeCopia&) = delete;

 private:
  std::wstring anterior_;
  bool teniaValor_ = false;
};

}  // namespace

std::string EjecutarCasoEnCopia(const std::wstring& programa, const std::wstring& filtro, const std::wstring& carpeta,
                                unsigned long milisegundos) {
  const std::wstring ruta = carpeta + L"\\informe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount64()) + L".xml";
  long salida = 0;
  {
    InformeDeCopia informe(ruta);
    salida = EjecutarYEsperar(L"\"" + programa + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + filtro,
                              carpeta, milisegundos);
  }
  const std::vector<char> bytes = LeerArchivo(ruta);
  const std::string texto(bytes.begin(), bytes.end());
  DeleteFileW(ruta.c_str());
  if (salida != 0) return "the copy ended with exit code " + std::to_string(salida);
  if (texto.empty()) return "the copy ended with exit code 0 but wrote no report: its cases did not run to their end";
  if (texto.find("<failure") != std::string::npos) return "the copy's report holds a failure";
  if (texto.find("status=\"run\" result=\"completed\"") == std::string::npos) return "the copy ran no case";
  return {};
}

ProgramaIniciado::ProgramaIniciado(const std::wstring& lineaDeComandos, const std::wstring& carpeta) {
  std::wstring linea = lineaDeComandos;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, carpeta.c_str(), &inicio, &info)) {
    return;
  }
  CloseHandle(info.hThread);
  proceso_ = info.hProcess;
  id_ = info.dwProcessId;
}

ProgramaIniciado::~ProgramaIniciado() {
  if (!proceso_) return;
  // Ended and gone before the test goes on, so that it holds no file of the test's.
  if (Vive()) TerminateProcess(proceso_, 1);
  WaitForSingleObject(proceso_, 5000);
  CloseHandle(proceso_);
}

bool ProgramaIniciado::Vive() const { return proceso_ && WaitForSingleObject(proceso_, 0) == WAIT_TIMEOUT; }

bool ProgramaIniciado::Termino(DWORD milisegundos) const {
  return proceso_ && WaitForSingleObject(proceso_, milisegundos) == WAIT_OBJECT_0;
}

DWORD ProgramaIniciado::Salida(DWORD milisegundos) const {
  DWORD codigo = STILL_ACTIVE;
  if (Termino(milisegundos)) GetExitCodeProcess(proceso_, &codigo);
  return codigo;
}

HWND ProgramaIniciado::EsperarVentana(const std::wstring& clase, const std::wstring& titulo,
                                      DWORD milisegundos) const {
  const wchar_t* caption = titulo.empty() ? nullptr : titulo.c_str();
  const ULONGLONG fin = GetTickCount64() + milisegundos;
  for (;;) {
    for (HWND v = FindWindowW(clase.c_str(), caption); v; v = FindWindowExW(nullptr, v, clase.c_str(), caption)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(v, &pid);
      if (pid == id_ && IsWindowVisible(v)) return v;
    }
    if (GetTickCount64() >= fin) return nullptr;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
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
