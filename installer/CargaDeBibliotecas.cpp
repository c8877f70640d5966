#include "CargaDeBibliotecas.h"

#include <windows.h>
#include <delayimp.h>

namespace {

// Every library the setup imports on first use comes from System32, whatever lies beside it.
FARPROC WINAPI DesdeSistema(unsigned aviso, PDelayLoadInfo info) {
  if (aviso != dliNotePreLoadLibrary) return nullptr;
  return reinterpret_cast<FARPROC>(LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// The delay-load helper asks this hook before it loads a library itself.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = DesdeSistema;
}

void RestringirBibliotecas() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }
