#include "CargaDeBibliotecas.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

#include "Texto.h"
#include "Traza.h"

namespace {

// Every library the setup imports on first use comes from System32, whatever lies beside it;
// the trace names the file each one came from.
FARPROC WINAPI DesdeSistema(unsigned aviso, PDelayLoadInfo info) {
  if (aviso != dliNotePreLoadLibrary) return nullptr;
  const HMODULE biblioteca = LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD error = GetLastError();
  wchar_t ruta[MAX_PATH];
  const DWORD largo = biblioteca ? GetModuleFileNameW(biblioteca, ruta, MAX_PATH) : 0;
  Traza({L"CargaDeBibliotecas", BytesATexto(info->szDll, CP_ACP),
         biblioteca ? std::wstring(ruta, largo) : L"no se pudo cargar (" + std::to_wstring(error) + L")"});
  return reinterpret_cast<FARPROC>(biblioteca);
}

}  // namespace

// The delay-load helper asks this hook before it loads a library itself.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = DesdeSistema;
}

void RestringirBibliotecas() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }
