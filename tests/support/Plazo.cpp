#include "Plazo.h"

#include <algorithm>
#include <cwchar>

namespace {

// Enough for a case to print why, save a screenshot, end what it started and write its report.
constexpr ULONGLONG kReservaMs = 30000;
constexpr DWORD kSinLimiteMs = 120000;

ULONGLONG Milisegundos(const FILETIME& t) {
  return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000;
}

// The tick count at which the runner stops this program, counted from the process's start; 0
// without a limit.
ULONGLONG FinDeLaEntrada() {
  static const ULONGLONG fin = [] {
    wchar_t texto[16];
    const DWORD n = GetEnvironmentVariableW(L"QUENVARO_LIMITE", texto, 16);
    if (n == 0 || n >= 16) return 0ULL;
    FILETIME creado, terminado, nucleo, usuario, ahora;
    if (!GetProcessTimes(GetCurrentProcess(), &creado, &terminado, &nucleo, &usuario)) return 0ULL;
    GetSystemTimeAsFileTime(&ahora);
    const ULONGLONG transcurrido = Milisegundos(ahora) - std::min(Milisegundos(ahora), Milisegundos(creado));
    return GetTickCount64() - std::min(GetTickCount64(), transcurrido) + wcstoull(texto, nullptr, 10) * 1000;
  }();
  return fin;
}

}  // namespace

DWORD PlazoDeEspera() {
  const ULONGLONG fin = FinDeLaEntrada();
  if (fin == 0) return kSinLimiteMs;
  const ULONGLONG ahora = GetTickCount64();
  return fin > ahora + kReservaMs ? static_cast<DWORD>(fin - ahora - kReservaMs) : 0;
}

DWORD Plazo(DWORD milisegundos) { return std::min(milisegundos, PlazoDeEspera()); }
