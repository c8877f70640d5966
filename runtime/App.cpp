#include "App.h"

#include <windows.h>

namespace {

std::wstring ModuleFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool instanciaPrevia = false;

}  // namespace

namespace App {

std::wstring Path() {
  std::wstring file = ModuleFileName();
  return file.substr(0, file.find_last_of(L'\\'));
}

std::wstring EXEName() {
  std::wstring file = ModuleFileName();
  std::wstring name = file.substr(file.find_last_of(L'\\') + 1);
  return name.substr(0, name.find_last_of(L'.'));
}

void TomarMarcaDeInstancia() {
  std::wstring nombre = ModuleFileName();
  CharUpperBuffW(nombre.data(), static_cast<DWORD>(nombre.size()));
  for (wchar_t& c : nombre)
    if (c == L'\\') c = L'?';
  // The default security of the user, not an open (null) DACL: nobody else may take or
  // signal the flag. A flag that another account holds cannot be opened: it counts as taken.
  HANDLE marca = CreateSemaphoreW(nullptr, 0, 0x7fffffff, nombre.c_str());
  const DWORD error = GetLastError();
  instanciaPrevia = error == ERROR_ALREADY_EXISTS || (!marca && error == ERROR_ACCESS_DENIED);
}

bool PrevInstance() { return instanciaPrevia; }

}  // namespace App
