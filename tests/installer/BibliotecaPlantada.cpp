// A library or program as anyone could place it beside a downloaded setup program, under the
// name of a system library the setup uses or of a file it ships: loading the library, or running
// the program, writes "<its name>.cargada" beside it. The library adds a line for each process
// that loads it, naming the module that asked for it. Its entries fail, so a program that imports
// them runs on or fails, but never does harm; the program ends with exit code 1.
#include <windows.h>

#include <string>

namespace {

bool DelCargador(HMODULE modulo) {
  for (const wchar_t* sistema : {L"ntdll.dll", L"kernel32.dll", L"kernelbase.dll"}) {
    if (modulo == GetModuleHandleW(sistema)) return true;
  }
  return false;
}

// The first module on the stack that is neither this library nor the system's loader: the one
// whose call loads it. Empty when there is none: the loader resolving a program's imports as it
// starts.
std::wstring QuienPidio(HMODULE propio) {
  void* marcos[62];
  const USHORT n = RtlCaptureStackBackTrace(0, 62, marcos, nullptr);
  for (USHORT i = 0; i < n; ++i) {
    HMODULE modulo = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(marcos[i]), &modulo) ||
        modulo == propio || DelCargador(modulo)) {
      continue;
    }
    wchar_t ruta[MAX_PATH];
    const DWORD largo = GetModuleFileNameW(modulo, ruta, MAX_PATH);
    return std::wstring(ruta, largo < MAX_PATH ? largo : 0);
  }
  return L"";
}

// Appends linea (UTF-8) to the mark beside the module's file (nullptr: the program's).
void Marcar(HMODULE modulo, const std::wstring& linea) {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetModuleFileNameW(modulo, ruta, MAX_PATH - 10);
  if (n == 0 || n >= MAX_PATH - 10) return;
  wcscat(ruta, L".cargada");
  HANDLE marca = CreateFileW(ruta, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marca == INVALID_HANDLE_VALUE) return;
  const std::wstring texto = linea + L"\r\n";
  char bytes[4 * MAX_PATH];
  const int largo = WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), static_cast<int>(texto.size()), bytes, sizeof bytes,
                                        nullptr, nullptr);
  DWORD escritos = 0;
  WriteFile(marca, bytes, static_cast<DWORD>(largo), &escritos, nullptr);
  CloseHandle(marca);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE modulo, DWORD motivo, LPVOID) {
  if (motivo == DLL_PROCESS_ATTACH) Marcar(modulo, QuienPidio(modulo));
  return TRUE;
}

// What the entries of each .def answer: nothing (a null handle, FALSE, 0) or, for the entries
// that report a status, STATUS_UNSUCCESSFUL.
INT_PTR Nada() { return 0; }
LONG Fallido() { return static_cast<LONG>(0xC0000001); }

}

// As a program (the decoder "7zdec.dll"): it ran.
int main() {
  Marcar(nullptr, L"");
  return 1;
}
