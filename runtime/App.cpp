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

}  // namespace App
