#include "ActualizacionFallida.h"

#include "Err.h"
#include "Fecha.h"
#include "Settings.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr wchar_t kAplicacion[] = L"Quenvaro";
constexpr wchar_t kSeccion[] = L"Actualizacion";
// Each catalogue's value reads "<version>|<YYYYMMDD>".
constexpr wchar_t kSeparador = L'|';

std::wstring Clave(int32_t id) { return L"Fallida" + std::to_wstring(id); }

}  // namespace

bool RecordarActualizacionFallida(int32_t id, int32_t version) {
  try {
    SaveSetting(kAplicacion, kSeccion, Clave(id), std::to_wstring(version) + kSeparador + DiaDeHoy());
    return true;
  } catch (const ErrorVB& e) {
    Traza({L"ActualizacionFallida", L"No se pudo recordar la versión " + std::to_wstring(version), e.Description()});
    return false;
  }
}

void OlvidarActualizacionFallida(int32_t id) {
  if (GetSetting(kAplicacion, kSeccion, Clave(id)).empty()) return;
  try {
    DeleteSetting(kAplicacion, kSeccion, Clave(id));
  } catch (const ErrorVB&) {
    // Nothing left to forget.
  }
}

bool ActualizacionFallida(int32_t id, int32_t version, const std::wstring& hoy) {
  const std::wstring valor = GetSetting(kAplicacion, kSeccion, Clave(id));
  const size_t separador = valor.find(kSeparador);
  if (separador == std::wstring::npos) return false;
  return valor.substr(0, separador) == std::to_wstring(version) &&
         valor.substr(separador + 1) == (hoy.empty() ? DiaDeHoy() : hoy);
}

bool PideSinActualizar(const std::wstring& argumentos) {
  for (const std::wstring& palabra : Split(Replace(argumentos, L"\t", L" "))) {
    if (IgualesSinMayusculas(palabra, kSinActualizar)) return true;
  }
  return false;
}
