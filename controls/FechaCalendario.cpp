/*
 * Converts between typed text and Fecha values and moves dates within 1900–2100. A Fecha's integer
 * part is the day, so Dia floors away the time. Acotar clamps a date to the first and last
 * supported days, and SumarDias and SumarMeses both end within that range.
 */
#include "FechaCalendario.h"

#include <cmath>

#include "Texto.h"

namespace FechaCalendario {

namespace {

long Dia(Fecha f) { return static_cast<long>(std::floor(f.valor)); }

}  // namespace

const wchar_t* NombreMes(int mes) {
  static const wchar_t* nombres[] = {L"Enero", L"Febrero", L"Marzo",     L"Abril",   L"Mayo",      L"Junio",
                                     L"Julio", L"Agosto",  L"Septiembre", L"Octubre", L"Noviembre", L"Diciembre"};
  return mes >= 1 && mes <= 12 ? nombres[mes - 1] : L"";
}

bool TextoAFecha(const std::wstring& texto, Fecha& fecha) {
  // '/' and '.' are turned into '-', so all three separators split alike; exactly three numeric
  // parts are required.
  const std::wstring limpio = Trim(Replace(Replace(texto, L"/", L"-"), L".", L"-"));
  const auto partes = Split(limpio, L"-");
  if (partes.size() != 3) return false;
  for (auto& p : partes)
    if (!IsNumeric(Variant(p))) return false;
  long anio, mes, dia;
  mes = CLng(Variant(partes[1]));
  // A four-character first part means year first; otherwise the order is day-month-year, and a
  // year such as 24 becomes 2024.
  if (Trim(partes[0]).size() == 4) {
    anio = CLng(Variant(partes[0]));
    dia = CLng(Variant(partes[2]));
  } else {
    dia = CLng(Variant(partes[0]));
    anio = CLng(Variant(partes[2]));
    if (anio < 100) anio += 2000;
  }
  if (anio < kPrimerAnio || anio > kUltimoAnio || mes < 1 || mes > 12 || dia < 1 || dia > 31) return false;
  const Fecha f = DateSerial(anio, mes, dia);
  // A day the month lacks does not come back unchanged from DateSerial, so this check rejects it.
  if (Day(f) != dia) return false;
  fecha = f;
  return true;
}

std::wstring FechaATexto(Fecha f) {
  auto relleno = [](int n, int ancho) {
    std::wstring s = std::to_wstring(n);
    return std::wstring(ancho > static_cast<int>(s.size()) ? ancho - s.size() : 0, L'0') + s;
  };
  return relleno(Year(f), 4) + L"-" + relleno(Month(f), 2) + L"-" + relleno(Day(f), 2);
}

long MesDesdeTexto(const std::wstring& texto) {
  const std::wstring s = LCase(Trim(texto));
  if (s.empty()) return 0;
  if (IsNumeric(Variant(s))) {
    const double v = Round(CDbl(Variant(s)));
    return v >= 1 && v <= 12 ? static_cast<long>(v) : 0;
  }
  for (int m = 1; m <= 12; ++m)
    if (IgualesSinMayusculas(Left(NombreMes(m), static_cast<long>(s.size())), s)) return m;
  return 0;
}

Fecha Acotar(Fecha f) {
  static const long primero = Dia(DateSerial(kPrimerAnio, 1, 1));
  static const long ultimo = Dia(DateSerial(kUltimoAnio, 12, 31));
  long d = Dia(f);
  if (d < primero) d = primero;
  if (d > ultimo) d = ultimo;
  return Fecha{static_cast<double>(d)};
}

Fecha SumarDias(Fecha f, int dias) { return Acotar(Fecha{static_cast<double>(Dia(f) + dias)}); }

// Day 0 of the following month is taken as the last day of this month.
int DiasDelMes(int anio, int mes) { return Day(DateSerial(anio, mes + 1, 0)); }

Fecha SumarMeses(Fecha f, int meses) {
  int anio = Year(f), mes = Month(f) + meses;
  while (mes < 1) mes += 12, --anio;
  while (mes > 12) mes -= 12, ++anio;
  // A year out of range is clamped through Acotar with a serial far past either end, which yields
  // the first or the last supported day.
  if (anio < kPrimerAnio || anio > kUltimoAnio) return Acotar(Fecha{anio < kPrimerAnio ? -1e6 : 1e6});
  // For example, 31 January 2024 plus one month gives 29 February.
  const int dia = std::min(Day(f), DiasDelMes(anio, mes));
  return DateSerial(anio, mes, dia);
}

Fecha PrimeraCelda(int anio, int mes) {
  const long primero = Dia(DateSerial(anio, mes, 1));
  // The double modulo keeps the offset in 0..6 even for negative serials.
  const long desdeLunes = ((primero + 5) % 7 + 7) % 7;  // day 2 (1 January 1900) was a Monday
  return Fecha{static_cast<double>(primero - desdeLunes)};
}

Fecha Hoy() { return Fecha{static_cast<double>(Dia(Now()))}; }

bool MismoDia(Fecha a, Fecha b) { return Dia(a) == Dia(b); }

}  // namespace FechaCalendario
