/*
 * Reads, writes and deletes per-user string values in the registry, one subkey per application and
 * section under a fixed root. Each function builds the section path through RutaSeccion, which
 * rejects an empty application or section with the invalid-call error. Each open key is held in a
 * Clave that closes it on every exit, raises included. A failed read falls back to the caller's
 * default; a failed write or delete raises.
 */
#include "Settings.h"

#include <windows.h>

#include "Err.h"

namespace {

const wchar_t kRaiz[] = L"Software\\VB and VBA Program Settings\\";

std::wstring RutaSeccion(const std::wstring& aplicacion, const std::wstring& seccion) {
  if (aplicacion.empty() || seccion.empty()) Err::Raise(Err::kLlamadaNoValida);
  return kRaiz + aplicacion + L"\\" + seccion;
}

class Clave {
 public:
  Clave() = default;
  ~Clave() {
    if (h_) RegCloseKey(h_);
  }
  Clave(const Clave&) = delete;
  Clave& operator=(const Clave&) = delete;
  // Returns the handle's address so a Clave passes straight as the out-parameter of the Reg*Ex
  // calls; it is used only on a fresh Clave.
  HKEY* operator&() { return &h_; }
  operator HKEY() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

}  // namespace

std::wstring GetSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave,
                        const std::wstring& predeterminado) {
  Clave h;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RutaSeccion(aplicacion, seccion).c_str(), 0, KEY_QUERY_VALUE, &h) !=
      ERROR_SUCCESS)
    return predeterminado;
  // The first query passes no buffer and gets only the type and the size in bytes; any type other
  // than REG_SZ gives the default.
  DWORD tipo = 0, bytes = 0;
  if (RegQueryValueExW(h, clave.c_str(), nullptr, &tipo, nullptr, &bytes) != ERROR_SUCCESS || tipo != REG_SZ)
    return predeterminado;
  // One extra character leaves room for a terminator the stored bytes may lack: 10 bytes give 6
  // characters.
  std::wstring valor(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(valor.size() * sizeof(wchar_t));
  if (RegQueryValueExW(h, clave.c_str(), nullptr, &tipo, reinterpret_cast<BYTE*>(valor.data()), &bytes) !=
      ERROR_SUCCESS)
    return predeterminado;
  // Cuts at the first null within the bytes returned: "abcd" stored with its terminator is 10
  // bytes, that is 5 characters, and wcsnlen gives 4.
  valor.resize(wcsnlen(valor.c_str(), bytes / sizeof(wchar_t)));
  return valor;
}

void SaveSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave,
                 const std::wstring& valor) {
  Clave h;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, RutaSeccion(aplicacion, seccion).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &h, nullptr) != ERROR_SUCCESS)
    Err::Raise(Err::kLlamadaNoValida);
  // The size counts the terminating null, as REG_SZ data holds it.
  const DWORD bytes = static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(h, clave.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()), bytes) !=
      ERROR_SUCCESS)
    Err::Raise(Err::kLlamadaNoValida);
}

void DeleteSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave) {
  const std::wstring ruta = RutaSeccion(aplicacion, seccion);
  LSTATUS r;
  // An empty Clave deletes the section key with all its values and subkeys.
  if (clave.empty()) {
    r = RegDeleteTreeW(HKEY_CURRENT_USER, ruta.c_str());
  } else {
    Clave h;
    r = RegOpenKeyExW(HKEY_CURRENT_USER, ruta.c_str(), 0, KEY_SET_VALUE, &h);
    if (r == ERROR_SUCCESS) r = RegDeleteValueW(h, clave.c_str());
  }
  if (r != ERROR_SUCCESS) Err::Raise(Err::kLlamadaNoValida);
}
