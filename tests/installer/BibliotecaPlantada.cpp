// A library as anyone could place it beside a downloaded setup program, under the name of a
// system library the setup uses: loading it writes "<its name>.cargada" beside it. Its entries
// fail, so a program that imports them runs on or fails, but never does harm.
#include <windows.h>

namespace {

void Marcar(HMODULE modulo) {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetModuleFileNameW(modulo, ruta, MAX_PATH - 10);
  if (n == 0 || n >= MAX_PATH - 10) return;
  wcscat(ruta, L".cargada");
  HANDLE marca = CreateFileW(ruta, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marca != INVALID_HANDLE_VALUE) CloseHandle(marca);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE modulo, DWORD motivo, LPVOID) {
  if (motivo == DLL_PROCESS_ATTACH) Marcar(modulo);
  return TRUE;
}

// What the entries of each .def answer: nothing (a null handle, FALSE, 0) or, for the entries
// that report a status, STATUS_UNSUCCESSFUL.
INT_PTR Nada() { return 0; }
LONG Fallido() { return static_cast<LONG>(0xC0000001); }

}
