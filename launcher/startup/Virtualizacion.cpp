// The launcher's side of the application-virtualisation library: its start with the start-up
// options, and the registration of work modules' COM components once per run.
#include "Virtualizacion.h"

#include <windows.h>

#include "App.h"
#include "BibliotecaTardia.h"
#include "Err.h"
#include "Reloj.h"
#include "Texto.h"
#include "Traza.h"

// Each IniciarVirtualizacion call replaces this with a fresh empty collection; RegControl raises
// error 91 while it is still null, so IniciarVirtualizacion must run first.
std::shared_ptr<Collection> ControlesRegistrados;

namespace {

// With 3 tries and 2000 ms between them, a path that keeps failing costs two pauses (4 s), because
// the last failure breaks out before sleeping.
constexpr int kIntentosRegistro = 3;
constexpr DWORD kPausaRegistroMs = 2000;

// Loaded from the program folder only, on the first call that needs it, and kept.
BibliotecaTardia& Biblioteca() {
  static BibliotecaTardia biblioteca(L"virtual.dll");
  return biblioteca;
}

}  // namespace

long BoxedAppSDK_Init() {
  // Static, so the entry is looked up on the first call only and reused afterwards.
  static EntradaTardia<BOOL WINAPI()> funcion(Biblioteca(), "BoxedAppSDK_Init");
  return funcion();
}

void BoxedAppSDK_EnableOption(long opcion, bool activar) {
  static EntradaTardia<void WINAPI(DWORD, BOOL)> funcion(Biblioteca(), "BoxedAppSDK_EnableOption");
  // True is passed as -1 (all bits set) and false as 0.
  funcion(static_cast<DWORD>(opcion), activar ? -1 : 0);
}

long BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA(const std::wstring& ruta) {
  static EntradaTardia<HRESULT WINAPI(LPCSTR)> funcion(Biblioteca(), "BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA");
  return funcion(TextoAAnsi(ruta).c_str());
}

bool IniciarVirtualizacion() {
  // The options and the collection are set even when the start failed; only the result reports it.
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
  // A path already registered in this run returns true without calling the library again.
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
  // Only successful paths are recorded, so a failed path is tried again on the next call.
  ControlesRegistrados->Add(Variant(ruta), ruta);
  Traza({L"RegControl", L"Éxito (resultado=" + std::to_wstring(resultado) + L")"});
  return true;
}

bool RegControlConReintentos(const std::wstring& ruta) {
  for (int intento = 1; intento <= kIntentosRegistro; ++intento) {
    if (RegControl(ruta)) return true;
    if (intento == kIntentosRegistro) break;
    // For example, after the first failure this traces "Reintento 2/3 en 2 s".
    Traza({L"RegControl", L"Reintento " + std::to_wstring(intento + 1) + L"/" + std::to_wstring(kIntentosRegistro) +
                              L" en " + std::to_wstring(kPausaRegistroMs / 1000) + L" s",
           ruta});
    Reloj::Dormir(kPausaRegistroMs);
  }
  return false;
}
