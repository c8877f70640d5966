/*
 * Reads the database key from the per-user setting, falling back to the built-in default when the
 * setting is missing or stored empty.
 */
#include "ArchivoConfig.h"

#include "Settings.h"

namespace {

constexpr wchar_t kAplicacion[] = L"Quenvaro";
constexpr wchar_t kSeccion[] = L"Base";
constexpr wchar_t kClave[] = L"Clave";
constexpr wchar_t kClavePredeterminada[] = L"qE7wuB5z";

}  // namespace

std::wstring ClaveBaseConfig() {
  const std::wstring clave = GetSetting(kAplicacion, kSeccion, kClave, kClavePredeterminada);
  return clave.empty() ? kClavePredeterminada : clave;
}
