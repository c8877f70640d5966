#include "Procesos.h"

#include <tlhelp32.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Manija.h"
#include "Traza.h"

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

namespace {

// A start Wine gave up is tried this many times in all, this far apart.
constexpr int kIntentosDeInicio = 3;
constexpr DWORD kPausaEntreIntentosMs = 250;

// How long the output is waited for once the child has ended: its end closes the pipe, unless a
// process it started holds the pipe too.
constexpr DWORD kEsperaSalidaMs = 5000;

// What the reading thread and its owner share: the thread may outlive the owner.
struct Lectura {
  Manija lectura;
  Manija fin{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex cerrojo;
  std::string datos;
};

// A pipe whose write end the child alone inherits: an explicit list of the handles to inherit, so
// no process started meanwhile with inheritance keeps the pipe open. A thread reads it until the
// child's end closes it.
class SalidaCapturada {
 public:
  SalidaCapturada() {
    SECURITY_ATTRIBUTES heredable{sizeof heredable, nullptr, TRUE};
    HANDLE lectura = nullptr, escritura = nullptr;
    if (!CreatePipe(&lectura, &escritura, &heredable, 0)) return;
    SetHandleInformation(lectura, HANDLE_FLAG_INHERIT, 0);
    lectura_->lectura = Manija(lectura);
    escritura_ = Manija(escritura);
    SIZE_T largo = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &largo);
    atributos_.resize(largo);
    lista_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(atributos_.data());
    heredadas_[0] = escritura;
    if (!InitializeProcThreadAttributeList(lista_, 1, 0, &largo)) {
      lista_ = nullptr;
      return;
    }
    if (!UpdateProcThreadAttribute(lista_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredadas_, sizeof heredadas_,
                                   nullptr, nullptr)) {
      DeleteProcThreadAttributeList(lista_);
      lista_ = nullptr;
    }
  }
  ~SalidaCapturada() {
    if (lista_) DeleteProcThreadAttributeList(lista_);
  }
  SalidaCapturada(const SalidaCapturada&) = delete;
  SalidaCapturada& operator=(const SalidaCapturada&) = delete;

  bool Lista() const { return lectura_->lectura && lectura_->fin && escritura_ && lista_; }
  // Gives the child the write end as its output and error, and as the only handle it inherits.
  void Preparar(STARTUPINFOEXW& inicio) const {
    inicio.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    inicio.StartupInfo.hStdOutput = escritura_.Get();
    inicio.StartupInfo.hStdError = escritura_.Get();
    inicio.StartupInfo.hStdInput = nullptr;
    inicio.lpAttributeList = lista_;
  }
  // Once the child runs: our copy of the write end goes, so the read ends with the child.
  void Leer() {
    escritura_ = Manija();
    std::thread([lectura = lectura_] {
      char bloque[4096];
      DWORD leidos = 0;
      while (ReadFile(lectura->lectura.Get(), bloque, sizeof bloque, &leidos, nullptr) && leidos > 0) {
        std::lock_guard<std::mutex> cerrado(lectura->cerrojo);
        lectura->datos.append(bloque, leidos);
      }
      SetEvent(lectura->fin.Get());
    }).detach();
  }
  // What came until the pipe closed, waited for at most ms; a reader still blocked then is left
  // to end when the pipe does.
  std::string Recoger(DWORD ms) const {
    WaitForSingleObject(lectura_->fin.Get(), ms);
    std::lock_guard<std::mutex> cerrado(lectura_->cerrojo);
    return lectura_->datos;
  }

 private:
  std::shared_ptr<Lectura> lectura_ = std::make_shared<Lectura>();
  Manija escritura_;
  std::vector<char> atributos_;
  LPPROC_THREAD_ATTRIBUTE_LIST lista_ = nullptr;
  HANDLE heredadas_[1] = {};
};

}  // namespace

namespace {

// Calls iniciar until it succeeds, fails for another reason than a start the system gave up, or
// has been tried kIntentosDeInicio times; the last error is the last try's.
bool ConReintentos(const std::wstring& que, const std::function<bool()>& iniciar) {
  for (int intento = 1;; ++intento) {
    if (iniciar()) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || intento == kIntentosDeInicio) return false;
    Traza({L"Procesos", L"El sistema no pudo iniciarlo; se intenta de nuevo", que});
    Sleep(kPausaEntreIntentosMs);
  }
}

}  // namespace

bool IniciarProceso(const wchar_t* programa, const std::wstring& linea, bool heredar, DWORD banderas,
                    const wchar_t* carpeta, STARTUPINFOW& inicio, PROCESS_INFORMATION& info) {
  return ConReintentos(linea, [&] {
    std::wstring editable = linea;
    return CreateProcessW(programa, editable.data(), nullptr, nullptr, heredar, banderas, nullptr, carpeta, &inicio,
                          &info) != FALSE;
  });
}

bool IniciarConShell(SHELLEXECUTEINFOW& inicio) {
  return ConReintentos(inicio.lpFile ? inicio.lpFile : L"", [&] { return ShellExecuteExW(&inicio) != FALSE; });
}

CorridaOculta CorrerOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                           DWORD limiteMs, std::string* salida) {
  const std::wstring linea = L"\"" + exe + L"\" " + argumentos;
  const std::wstring directorio = carpeta.empty() ? exe.substr(0, exe.find_last_of(L'\\') + 1) : carpeta;
  STARTUPINFOEXW inicio{};
  inicio.StartupInfo.cb = sizeof inicio;
  inicio.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
  inicio.StartupInfo.wShowWindow = SW_HIDE;
  SalidaCapturada capturada;
  DWORD banderas = 0;
  if (salida) {
    if (!capturada.Lista()) return {};
    capturada.Preparar(inicio);
    banderas |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION info{};
  // The wide call: a path outside the ANSI code page (a user name in another script) stays whole.
  if (!IniciarProceso(nullptr, linea, salida != nullptr, banderas, directorio.empty() ? nullptr : directorio.c_str(),
                      inicio.StartupInfo, info)) {
    return {CorridaOculta::Fin::NoInicio, GetLastError()};
  }
  Manija proceso(info.hProcess);
  Manija hilo(info.hThread);
  if (salida) capturada.Leer();
  CorridaOculta corrida{CorridaOculta::Fin::Termino};
  if (WaitForSingleObject(proceso.Get(), limiteMs) != WAIT_OBJECT_0) {
    TerminateProcess(proceso.Get(), 1);
    WaitForSingleObject(proceso.Get(), 5000);
    corrida.fin = CorridaOculta::Fin::Agotado;
  } else {
    GetExitCodeProcess(proceso.Get(), &corrida.codigo);
  }
  if (salida) *salida = capturada.Recoger(kEsperaSalidaMs);
  return corrida;
}

long EjecutarOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                    DWORD limiteMs) {
  const CorridaOculta corrida = CorrerOculto(exe, argumentos, carpeta, limiteMs);
  return corrida.fin == CorridaOculta::Fin::Termino ? static_cast<long>(corrida.codigo) : -1;
}
