#pragma once

#include <windows.h>

#include <string>

// What the test COM library "ComPrueba.dll" registers: one class under its CLSID, with
// InprocServer32 naming the library's own file, and a ProgID pointing back at the class.
namespace ComPrueba {

inline constexpr wchar_t kClsid[] = L"{90154C7E-4981-4135-92A8-DE3DEB8D83F5}";
inline constexpr wchar_t kProgId[] = L"Quenvaro.ComPrueba";

// Set to any value, DllRegisterServer fails with SELFREG_E_CLASS and writes nothing.
inline constexpr wchar_t kVariableFalla[] = L"QUENVARO_COMPRUEBA_FALLA";

// Tests that register the class run in parallel and share one registry: they take turns.
class Turno {
 public:
  Turno() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\QuenvaroComPrueba")) {
    WaitForSingleObject(mutex_, INFINITE);
  }
  ~Turno() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  Turno(const Turno&) = delete;
  Turno& operator=(const Turno&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace ComPrueba
