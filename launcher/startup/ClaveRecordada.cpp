/*
 * Keeps the remembered password in setting 1 as Base64 text of a DPAPI blob bound to the current
 * Windows user. Saving protects and then encodes; reading decodes and then unprotects. A stored
 * value that fails either step is returned as it is. Blob frees with LocalFree each buffer the API
 * allocates.
 */
#include "ClaveRecordada.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "BaseConfig.h"

namespace {

constexpr int16_t kIdClave = 1;

struct Blob {
  DATA_BLOB d{};
  ~Blob() {
    if (d.pbData) LocalFree(d.pbData);
  }
};

// The first call asks for the length and the second fills the text. The second gives back the
// length without the terminator, so resize trims it. Any failure gives an empty string.
std::wstring Base64(const BYTE* datos, DWORD n) {
  const DWORD banderas = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD largo = 0;
  if (!CryptBinaryToStringW(datos, n, banderas, nullptr, &largo)) return {};
  std::wstring texto(largo, L'\0');
  if (!CryptBinaryToStringW(datos, n, banderas, texto.data(), &largo)) return {};
  texto.resize(largo);
  return texto;
}

// A length of 0 tells the API that the text ends at its terminator.
bool DeBase64(const std::wstring& texto, std::vector<BYTE>& datos) {
  DWORD n = 0;
  if (!CryptStringToBinaryW(texto.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &n, nullptr, nullptr)) return false;
  datos.resize(n);
  return CryptStringToBinaryW(texto.c_str(), 0, CRYPT_STRING_BASE64, datos.data(), &n, nullptr, nullptr);
}

// Encrypts the characters without the terminator and shows no prompt. On failure it returns empty,
// so GuardarClaveRecordada clears the setting.
std::wstring Proteger(const std::wstring& clave) {
  DATA_BLOB entrada{static_cast<DWORD>(clave.size() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(clave.data()))};
  Blob salida;
  if (!CryptProtectData(&entrada, L"Quenvaro", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &salida.d))
    return {};
  return Base64(salida.d.pbData, salida.d.cbData);
}

bool Desproteger(const std::wstring& guardado, std::wstring& clave) {
  std::vector<BYTE> datos;
  if (!DeBase64(guardado, datos) || datos.empty()) return false;
  DATA_BLOB entrada{static_cast<DWORD>(datos.size()), datos.data()};
  Blob salida;
  if (!CryptUnprotectData(&entrada, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &salida.d))
    return false;
  // The bytes become wide characters again, and the plain copy is zeroed before Blob frees it.
  clave.assign(reinterpret_cast<const wchar_t*>(salida.d.pbData), salida.d.cbData / sizeof(wchar_t));
  SecureZeroMemory(salida.d.pbData, salida.d.cbData);
  return true;
}

}  // namespace

std::wstring LeerClaveRecordada() {
  const std::wstring guardado = CStr(LeerConfig(kIdClave, std::wstring()));
  if (guardado.empty()) return {};
  std::wstring clave;
  return Desproteger(guardado, clave) ? clave : guardado;
}

void GuardarClaveRecordada(const std::wstring& clave) {
  // A password that cannot be protected is not stored at all rather than in the clear.
  GuardarConfig(kIdClave, clave.empty() ? std::wstring() : Proteger(clave));
}
