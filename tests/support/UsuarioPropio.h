#pragma once

#include <windows.h>

#include <string>

// While it lives, this process's HKEY_CURRENT_USER is a key of its own, empty at first: the
// per-user settings a test writes are not seen by the other tests, which share the Wine prefix
// and run at the same time. The key is removed with everything in it at the end.
class UsuarioPropio {
 public:
  UsuarioPropio();
  ~UsuarioPropio();
  UsuarioPropio(const UsuarioPropio&) = delete;
  UsuarioPropio& operator=(const UsuarioPropio&) = delete;

 private:
  std::wstring ruta_;
  HKEY clave_ = nullptr;
};
