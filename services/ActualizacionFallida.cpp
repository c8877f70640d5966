#include "ActualizacionFallida.h"

#include "Err.h"
#include "Fecha.h"
#include "Settings.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr wchar_t kAplicacion[] = L"Quenvaro";
constexpr wchar_t kSeccion[] = L"Actualizacion";
// Each value reads "<version>|<YYYYMMDD>".
constexpr wchar_t kSeparador = L'|';

std::wstring ClaveFallida(int32_t id) { return L"Fallida" + std::to_wstring(id); }
std::wstring ClaveEntrega(int32_t id) { return L"Entrega" + std::to_wstring(id); }

bool Recordar(const std::wstring& clave, int32_t version) {
  try {
    SaveSetting(kAplicacion, kSeccion, clave, std::to_wstring(version) + kSeparador + DiaDeHoy());
    return true;
  } catch (const ErrorVB& e) {
    Traza({L"ActualizacionFallida", L"No se pudo recordar la versión " + std::to_wstring(version) + L" en " + clave,
           e.Description()});
    return false;
  }
}

void Olvidar(const std::wstring& clave) {
  if (GetSetting(kAplicacion, kSeccion, clave).empty()) return;
  try {
    DeleteSetting(kAplicacion, kSeccion, clave);
  } catch (const ErrorVB&) {
    // Nothing left to forget.
  }
}

bool Recordado(const std::wstring& clave, int32_t version, const std::wstring& hoy) {
  const std::wstring valor = GetSetting(kAplicacion, kSeccion, clave);
  const size_t separador = valor.find(kSeparador);
  if (separador == std::wstring::npos) return false;
  return valor.substr(0, separador) == std::to_wstring(version) &&
         valor.substr(separador + 1) == (hoy.empty() ? DiaDeHoy() : hoy);
}

}  // namespace

bool RecordarActualizacionFallida(int32_t id, int32_t version) { return Recordar(ClaveFallida(id), version); }

void OlvidarActualizacionFallida(int32_t id) {
  Olvidar(ClaveFallida(id));
  Olvidar(ClaveEntrega(id));
}

bool ActualizacionFallida(int32_t id, int32_t version, const std::wstring& hoy) {
  return Recordado(ClaveFallida(id), version, hoy);
}

bool RecordarEntregaAlInstalador(int32_t id, int32_t version) { return Recordar(ClaveEntrega(id), version); }

bool EntregadoAlInstalador(int32_t id, int32_t version, const std::wstring& hoy) {
  return Recordado(ClaveEntrega(id), version, hoy);
}

void OlvidarEntregaAlInstalador(int32_t id) { Olvidar(ClaveEntrega(id)); }

bool PideSinActualizar(const std::wstring& argumentos) {
  for (const std::wstring& palabra : Split(Replace(argumentos, L"\t", L" "))) {
    if (IgualesSinMayusculas(palabra, kSinActualizar)) return true;
  }
  return false;
}
