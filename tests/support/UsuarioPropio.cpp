/*
 * Makes a fresh registry key under the real HKEY_CURRENT_USER and redirects this process's
 * HKEY_CURRENT_USER to it; the destructor undoes the redirection and deletes the key tree.
 */
#include "UsuarioPropio.h"

#include <atomic>
#include <stdexcept>

UsuarioPropio::UsuarioPropio() {
  static std::atomic<unsigned> contador{0};
  // Process id, tick count and a per-process counter keep names of parallel processes and
  // successive instances apart.
  ruta_ = L"Software\\QuenvaroPruebas\\usuario_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(contador++);
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ruta_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &clave_, nullptr) !=
      ERROR_SUCCESS)
    throw std::runtime_error("no private user key");
  // On failure the new key is closed and deleted before throwing, so nothing is left behind.
  if (RegOverridePredefKey(HKEY_CURRENT_USER, clave_) != ERROR_SUCCESS) {
    RegCloseKey(clave_);
    RegDeleteTreeW(HKEY_CURRENT_USER, ruta_.c_str());
    throw std::runtime_error("HKEY_CURRENT_USER cannot be redirected");
  }
}

UsuarioPropio::~UsuarioPropio() {
  // Redirection is removed first, so the delete reaches the real HKEY_CURRENT_USER.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(clave_);
  RegDeleteTreeW(HKEY_CURRENT_USER, ruta_.c_str());
}
