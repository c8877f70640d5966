/*
 * Keeps two per-user settings per catalogue id under section "Actualizacion": a failed update and
 * the launcher's hand-over to the installer. Each is stored as the version and the day it was
 * written. Recordar writes a value, Leer splits it at the first "|", Recordado checks both halves
 * against a version and a day, and Olvidar deletes it. Because a value only counts on the day it
 * was written, a later day tries again without anything being cleared.
 */
#include "ActualizacionFallida.h"

#include "Err.h"
#include "Fecha.h"
#include "Settings.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"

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
  // A key that reads empty is not deleted, and a delete that still throws is swallowed: forgetting
  // never fails for the caller.
  if (GetSetting(kAplicacion, kSeccion, clave).empty()) return;
  try {
    DeleteSetting(kAplicacion, kSeccion, clave);
  } catch (const ErrorVB&) {
    // Nothing left to forget.
  }
}

// A remembered value's version and day; false when nothing (or nothing readable) is remembered.
bool Leer(const std::wstring& clave, std::wstring& version, std::wstring& dia) {
  const std::wstring valor = GetSetting(kAplicacion, kSeccion, clave);
  const size_t separador = valor.find(kSeparador);
  // A value without "|" reads as nothing remembered. For example, an empty or bare "7" gives
  // false, while "7|<day>" gives version "7".
  if (separador == std::wstring::npos) return false;
  version = valor.substr(0, separador);
  dia = valor.substr(separador + 1);
  return true;
}

bool Recordado(const std::wstring& clave, int32_t version, const std::wstring& hoy) {
  std::wstring recordada, dia;
  // Versions compare as text, so a stored "07" does not match version 7. An empty hoy compares
  // with DiaDeHoy().
  return Leer(clave, recordada, dia) && recordada == std::to_wstring(version) &&
         dia == (hoy.empty() ? DiaDeHoy() : hoy);
}

}  // namespace

bool RecordarActualizacionFallida(int32_t id, int32_t version) { return Recordar(ClaveFallida(id), version); }

void OlvidarActualizacionFallida(int32_t id) { Olvidar(ClaveFallida(id)); }

bool ActualizacionFallida(int32_t id, int32_t version, const std::wstring& hoy) {
  return Recordado(ClaveFallida(id), version, hoy);
}

bool RecordarEntregaAlInstalador(int32_t id, int32_t version) { return Recordar(ClaveEntrega(id), version); }

bool EntregadoAlInstalador(int32_t id, int32_t version, const std::wstring& hoy) {
  return Recordado(ClaveEntrega(id), version, hoy);
}

void OlvidarEntregaAlInstalador(int32_t id) { Olvidar(ClaveEntrega(id)); }

void OlvidarEntregaCumplida(int32_t id, int32_t version) {
  std::wstring entregada, dia;
  if (!Leer(ClaveEntrega(id), entregada, dia)) return;
  // A value that reads as no version is no hand-over that could come back.
  const Variant numero(entregada);
  // A stored version of 5 is forgotten when the launcher runs at 5 or 6 and kept when it runs at
  // 4. A non-numeric one is always forgotten.
  if (!IsNumeric(numero) || CLngLng(numero) <= version) Olvidar(ClaveEntrega(id));
}

bool PideSinActualizar(const std::wstring& argumentos) {
  // Tabs become blanks first, so a switch set off by a tab is still found as a word of its own.
  for (const std::wstring& palabra : Split(Replace(argumentos, L"\t", L" "))) {
    if (IgualesSinMayusculas(palabra, kSinActualizar)) return true;
  }
  return false;
}
