// Our application-virtualisation layer. The launcher starts it, switches its options by
// number and registers the COM libraries of work modules through it. Registration happens
// per user: the library's own DllRegisterServer runs with the classes root redirected to
// HKCU\Software\Classes, so no administrator rights are needed and nothing is written for
// the whole machine.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <mutex>
#include <string>

#include "ComIniciado.h"

namespace {

// Options 0..31 as bits; the launcher only records them, their effect belongs to the library.
std::atomic<unsigned long> opciones{0};

// The classes-root redirection is process-wide, so registrations take turns.
std::mutex registro;

std::wstring DeAnsi(const char* texto) {
  int n = MultiByteToWideChar(CP_ACP, 0, texto, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring salida(n - 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, texto, -1, salida.data(), n);
  return salida;
}

class ClaveRegistro {
 public:
  ClaveRegistro() = default;
  ~ClaveRegistro() {
    if (clave_) RegCloseKey(clave_);
  }
  ClaveRegistro(const ClaveRegistro&) = delete;
  ClaveRegistro& operator=(const ClaveRegistro&) = delete;

  HKEY* Direccion() { return &clave_; }
  HKEY Get() const { return clave_; }

 private:
  HKEY clave_ = nullptr;
};

// HKEY_CLASSES_ROOT points at the user's classes while this lives.
class ClasesDelUsuario {
 public:
  explicit ClasesDelUsuario(HKEY destino) : error_(RegOverridePredefKey(HKEY_CLASSES_ROOT, destino)) {}
  ~ClasesDelUsuario() {
    if (error_ == ERROR_SUCCESS) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  }
  ClasesDelUsuario(const ClasesDelUsuario&) = delete;
  ClasesDelUsuario& operator=(const ClasesDelUsuario&) = delete;

  LONG Error() const { return error_; }

 private:
  LONG error_;
};

// Freed at once after registering, so a later update can replace the file.
class Biblioteca {
 public:
  explicit Biblioteca(const std::wstring& ruta)
      : modulo_(LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
  ~Biblioteca() {
    if (modulo_) FreeLibrary(modulo_);
  }
  Biblioteca(const Biblioteca&) = delete;
  Biblioteca& operator=(const Biblioteca&) = delete;

  HMODULE Get() const { return modulo_; }

 private:
  HMODULE modulo_;
};

// Type libraries then follow the redirected classes root instead of the machine's.
void RegistroDeTiposPorUsuario() {
  using Funcion = void(WINAPI*)(void);
  HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll");
  if (!oleaut) return;
  auto activar = reinterpret_cast<Funcion>(
      reinterpret_cast<void*>(GetProcAddress(oleaut, "OaEnablePerUserTLibRegistration")));
  if (activar) activar();
}

HRESULT Registrar(const std::wstring& ruta) {
  ClaveRegistro clases;
  LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, clases.Direccion(), nullptr);
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);

  std::lock_guard<std::mutex> turno(registro);
  ComIniciado com;
  RegistroDeTiposPorUsuario();
  ClasesDelUsuario redireccion(clases.Get());
  if (redireccion.Error() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(redireccion.Error());

  Biblioteca biblioteca(ruta);
  if (!biblioteca.Get()) return HRESULT_FROM_WIN32(GetLastError());
  using DllRegisterServer = HRESULT(WINAPI*)();
  auto registrar = reinterpret_cast<DllRegisterServer>(
      reinterpret_cast<void*>(GetProcAddress(biblioteca.Get(), "DllRegisterServer")));
  if (!registrar) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  HRESULT resultado = registrar();
  return SUCCEEDED(resultado) ? S_OK : resultado;
}

}  // namespace

extern "C" {

// Non-zero: the layer is ready.
BOOL WINAPI BoxedAppSDK_Init() { return TRUE; }

void WINAPI BoxedAppSDK_EnableOption(DWORD opcion, BOOL activar) {
  if (opcion >= 32) return;
  const unsigned long bit = 1ul << opcion;
  if (activar) {
    opciones |= bit;
  } else {
    opciones &= ~bit;
  }
}

// 0 when the library's DllRegisterServer ran and succeeded; otherwise an HRESULT.
HRESULT WINAPI BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA(LPCSTR ruta) {
  if (!ruta || !*ruta) return E_INVALIDARG;
  const std::wstring archivo = DeAnsi(ruta);
  if (archivo.empty()) return E_INVALIDARG;
  return Registrar(archivo);
}

// Whether an option was last switched on (for tests and diagnostics).
BOOL WINAPI VirtualOpcionActiva(DWORD opcion) {
  return opcion < 32 && (opciones & (1ul << opcion)) != 0;
}

}  // extern "C"
