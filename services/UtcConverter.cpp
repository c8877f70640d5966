/*
 * Converts a program date to UTC through the machine's current time-zone information, passing
 * through SYSTEMTIME, and formats the result as ISO 8601 text. Any error raised along the way is
 * raised again under the routine's own number, with the inner number and text in the description.
 */
#include "UtcConverter.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "Err.h"

namespace UtcConverter {

namespace {

SYSTEMTIME FechaASystemTime(Fecha f) {
  if (!std::isfinite(f.valor)) Err::Raise(Err::kDesbordamiento);
  const int anio = Year(f);
  // Years outside 100 to 9999 raise an overflow before any field is narrowed to WORD.
  if (anio < 100 || anio > 9999) Err::Raise(Err::kDesbordamiento);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(anio);
  st.wMonth = static_cast<WORD>(Month(f));
  st.wDay = static_cast<WORD>(Day(f));
  st.wHour = static_cast<WORD>(Hour(f));
  st.wMinute = static_cast<WORD>(Minute(f));
  st.wSecond = static_cast<WORD>(Second(f));
  return st;
}

Fecha SystemTimeAFecha(const SYSTEMTIME& st) {
  // Only whole seconds cross over: milliseconds are never set on the way in, nor read on the way
  // back.
  return Fecha{DateSerial(st.wYear, st.wMonth, st.wDay).valor + TimeSerial(st.wHour, st.wMinute, st.wSecond).valor};
}

// An inner error n with text t becomes numero with "<prefijo>n - t". A failure in ConvertToUtc
// therefore reaches ConvertToIso already as 10012, and ConvertToIso wraps it again as 10014.
[[noreturn]] void Reenviar(const ErrorVB& e, long numero, const wchar_t* origen, const wchar_t* prefijo) {
  Err::Raise(numero, origen, prefijo + std::to_wstring(e.Number()) + L" - " + e.Description());
}

}  // namespace

Fecha ConvertToUtc(Fecha LocalDate) {
  try {
    TIME_ZONE_INFORMATION zona{};
    GetTimeZoneInformation(&zona);
    const SYSTEMTIME local = FechaASystemTime(LocalDate);
    SYSTEMTIME utc{};
    // Years before the Windows epoch cannot be converted; that is an error, not a zero date.
    if (!TzSpecificLocalTimeToSystemTime(&zona, &local, &utc)) Err::Raise(Err::kLlamadaNoValida);
    return SystemTimeAFecha(utc);
  } catch (const ErrorVB& e) {
    Reenviar(e, 10012, L"UtcConverter.ConvertToUtc", L"UTC conversion error: ");
  }
}

std::wstring ConvertToIso(Fecha LocalDate) {
  try {
    const Fecha utc = ConvertToUtc(LocalDate);
    wchar_t texto[32];
    // The milliseconds are always written as .000. Years are limited to four digits, so the 24
    // characters and the terminator fit in 32.
    swprintf(texto, 32, L"%04d-%02d-%02dT%02d:%02d:%02d.000Z", Year(utc), Month(utc), Day(utc), Hour(utc),
             Minute(utc), Second(utc));
    return texto;
  } catch (const ErrorVB& e) {
    Reenviar(e, 10014, L"UtcConverter.ConvertToIso", L"ISO 8601 conversion error: ");
  }
}

}  // namespace UtcConverter
