/*
 * Converts between the library's date values (days from 30 December 1899 as a double) and calendar
 * parts, using day counts over 400-year eras of 146097 days. DateSerial turns a year, month and
 * day into a day count through DiasDesdeCivil, and TimeSerial turns a time into a day fraction;
 * Now adds the two for the local clock. Each part getter goes through Partes, which splits a value
 * into whole days and rounded seconds and turns the days back into a civil date.
 */
#include "Fecha.h"

#include <windows.h>

#include <cmath>
#include <cwchar>

#include "Err.h"

namespace {

constexpr long long kDiasHasta1970 = 25569;  // 1899-12-30 to 1970-01-01

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DiasDesdeCivil(long long y, unsigned m, unsigned d) {
  // Years start in March, so the leap day falls last. For 1970-01-01: y=1969, era=4, yoe=369,
  // doy=306, doe=135080, and 584388+135080-719468 gives 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct PartesFecha {
  int anio, mes, dia, hora, minuto, segundo;
};

PartesFecha Partes(Fecha f) {
  long long dias = static_cast<long long>(std::trunc(f.valor));
  // The fraction is taken unsigned, so a time before midnight of a negative date still counts
  // forward. A time that rounds to a full day carries into dias.
  long long segundos = std::llround(std::fabs(f.valor - static_cast<double>(dias)) * 86400.0);
  if (segundos >= 86400) {
    segundos -= 86400;
    ++dias;
  }
  long long z = dias - kDiasHasta1970 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(segundos / 3600),
          static_cast<int>(segundos / 60 % 60), static_cast<int>(segundos % 60)};
}

}  // namespace

Fecha DateSerial(int anio, int mes, int dia) {
  long long y = anio;
  long long m0 = static_cast<long long>(mes) - 1;
  // Floor division carries the month into the year: mes 13 gives m0 12, so the year goes up one
  // and m0 becomes 0 (January); mes 0 gives year minus one and December.
  y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
  m0 = ((m0 % 12) + 12) % 12;
  // The day is added as an offset from the 1st, so dia 0 lands on the previous month's last day.
  const long long dias = DiasDesdeCivil(y, static_cast<unsigned>(m0 + 1), 1) + (dia - 1) + kDiasHasta1970;
  if (y < 100 || y > 9999) Err::Raise(Err::kLlamadaNoValida);
  return Fecha{static_cast<double>(dias)};
}

Fecha TimeSerial(int hora, int minuto, int segundo) {
  return Fecha{(hora * 3600.0 + minuto * 60.0 + segundo) / 86400.0};
}

Fecha Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return Fecha{DateSerial(st.wYear, st.wMonth, st.wDay).valor + TimeSerial(st.wHour, st.wMinute, st.wSecond).valor};
}

int Year(Fecha f) { return Partes(f).anio; }
int Month(Fecha f) { return Partes(f).mes; }
int Day(Fecha f) { return Partes(f).dia; }
int Hour(Fecha f) { return Partes(f).hora; }
int Minute(Fecha f) { return Partes(f).minuto; }
int Second(Fecha f) { return Partes(f).segundo; }

std::wstring DiaDeHoy() {
  SYSTEMTIME hoy;
  GetLocalTime(&hoy);
  wchar_t texto[16];
  swprintf(texto, 16, L"%04u%02u%02u", hoy.wYear, hoy.wMonth, hoy.wDay);
  return texto;
}
