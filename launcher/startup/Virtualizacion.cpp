// The launcher's side of the application-virtualisation library: its start with the start-up
// options, and the registration of work modules' COM components once per run.
#include "Virtualizacion.h"

#include <windows.h>

#include <cstring>

#include "App.h"
#include "Err.h"
#include "Traza.h"

std::shared_ptr<Collection> ControlesRegistrados;

namespace {

constexpr wchar_t kBiblioteca[] = L"virtual.dll";

// Loaded from the program folder only, on the first call that needs it, and kept.
HMODULE Biblioteca() {
  static HMODULE modulo = nullptr;
  if (modulo) return modulo;
  modulo = LoadLibraryW((App::Path() + L"\\" + kBiblioteca).c_str());
  if (modulo) return modulo;
  if (GetLastError() == ERROR_MOD_NOT_FOUND) {
    Err::Raise(Err::kArchivoNoEncontrado, L"", std::wstring(L"File not found: ") + kBiblioteca);
  }
  Err::Raise(Err::kBibliotecaNoCargada);
}

template <typename Firma>
Firma Entrada(const char* nombre) {
  FARPROC funcion = GetProcAddress(Biblioteca(), nombre);
  if (!funcion) {
    Err::Raise(Err::kEntradaNoEncontrada, L"",
               L"Can't find DLL entry point " + std::wstring(nombre, nombre + std::strlen(nombre)) + L" in " +
                   kBiblioteca);
  }
  return reinterpret_cast<Firma>(reinterpret_cast<void*>(funcion));
}

std::string Ansi(const std::wstring& texto) {
  const int n = WideCharToMultiByte(CP_ACP, 0, texto.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string salida(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, texto.c_str(), -1, salida.data(), n, nullptr, nullptr);
  salida.resize(n > 0 ? n - 1 : 0);
  return salida;
}

}  // namespace

long BoxedAppSDK_Init() {
  static const auto funcion = Entrada<BOOL(WINAPI*)()>("BoxedAppSDK_Init");
  return funcion();
}

void BoxedAppSDK_EnableOption(long opcion, bool activar) {
  static const auto funcion = Entrada<void(WINAPI*)(DWORD, BOOL)>("BoxedAppSDK_EnableOption");
  funcion(static_cast<DWORD>(opcion), activar ? -1 : 0);
}

long BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA(const std::wstring& ruta) {
  static const auto funcion =
      Entrada<HRESULT(WINAPI*)(LPCSTR)>("BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA");
  return funcion(Ansi(ruta).c_str());
}

bool IniciarVirtualizacion() {
  const bool iniciada = BoxedAppSDK_Init() != 0;
  const struct {
    long opcion;
    bool activar;
  } opciones[] = {{1, true}, {2, true}, {2, true}, {1, false}, {4, true}, {0, true}};
  for (const auto& o : opciones) BoxedAppSDK_EnableOption(o.opcion, o.activar);
  ControlesRegistrados = std::make_shared<Collection>();
  return iniciada;
}

bool RegControl(const std::wstring& ruta) {
  if (!ControlesRegistrados) Err::Raise(91, L"", L"Object variable or With block variable not set");
  if (ControlesRegistrados->ContieneClave(ruta)) {
    Traza({L"RegControl", L"Ya registrado", ruta});
    return true;
  }
  Traza({L"RegControl", L"Registrando", ruta});
  const long resultado = BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA(ruta);
  if (resultado != 0) {
    Traza({L"RegControl", L"Falló (resultado=" + std::to_wstring(resultado) + L")"});
    return false;
  }
  ControlesRegistrados->Add(Variant(ruta), ruta);
  Traza({L"RegControl", L"Éxito (resultado=" + std::to_wstring(resultado) + L")"});
  return true;
}
