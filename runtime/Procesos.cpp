#include "Procesos.h"

#include <tlhelp32.h>

#include <thread>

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

namespace {

// The read end of a pipe whose write end a child inherits as its standard output; a thread
// reads it until the child's end closes it.
class SalidaCapturada {
 public:
  SalidaCapturada() {
    SECURITY_ATTRIBUTES heredable{sizeof heredable, nullptr, TRUE};
    HANDLE lectura = nullptr, escritura = nullptr;
    if (!CreatePipe(&lectura, &escritura, &heredable, 0)) return;
    // Only the write end goes to the child.
    SetHandleInformation(lectura, HANDLE_FLAG_INHERIT, 0);
    lectura_ = Manija(lectura);
    escritura_ = Manija(escritura);
  }
  bool Lista() const { return lectura_ && escritura_; }
  HANDLE Escritura() const { return escritura_.Get(); }
  // Once the child runs: our copy of the write end goes, so the read ends with the child.
  void Leer(std::string& destino) {
    escritura_ = Manija();
    lector_ = std::thread([this, &destino] {
      char bloque[4096];
      DWORD leidos = 0;
      while (ReadFile(lectura_.Get(), bloque, sizeof bloque, &leidos, nullptr) && leidos > 0) destino.append(bloque, leidos);
    });
  }
  ~SalidaCapturada() {
    if (lector_.joinable()) lector_.join();
  }

 private:
  Manija lectura_, escritura_;
  std::thread lector_;
};

}  // namespace

CorridaOculta CorrerOculto(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                           DWORD limiteMs, std::string* salida) {
  std::wstring linea = L"\"" + exe + L"\" " + argumentos;
  const std::wstring directorio = carpeta.empty() ? exe.substr(0, exe.find_last_of(L'\\') + 1) : carpeta;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  SalidaCapturada capturada;
  if (salida) {
    if (!capturada.Lista()) return {};
    inicio.dwFlags |= STARTF_USESTDHANDLES;
    inicio.hStdOutput = capturada.Escritura();
    inicio.hStdError = capturada.Escritura();
    inicio.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION info{};
  // The wide call: a path outside the ANSI code page (a user name in another script) stays whole.
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, salida != nullptr, 0, nullptr,
                      directorio.empty() ? nullptr : directorio.c_str(), &inicio, &info)) {
    return {};
  }
  Manija proceso(info.hProcess);
  Manija hilo(info.hThread);
  if (salida) capturada.Leer(*salida);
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
