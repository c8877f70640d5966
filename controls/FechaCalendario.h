#pragma once

#include <string>

#include "Variant.h"

// The dates of the calendar: reading and writing "yyyy-MM-dd", typed month names, and the
// moves of the selected date, which never leaves 1900-01-01 … 2100-12-31 (the years the
// calendar shows and its own reader accepts).
namespace FechaCalendario {

constexpr int kPrimerAnio = 1900;
constexpr int kUltimoAnio = 2100;

// "2024-02-29", "29/02/2024", "29.02.24": year, month and day in either order ("/" and "."
// as "-", a two-digit year in the 2000s); false for anything else, a year outside 1900-2100
// or a day the month does not have.
bool TextoAFecha(const std::wstring& texto, Fecha& fecha);
std::wstring FechaATexto(Fecha fecha);
// 1-12 for a month number or the beginning of a month name ("ju" is June); 0 for none.
long MesDesdeTexto(const std::wstring& texto);
const wchar_t* NombreMes(int mes);

// The date part of a date, kept within the calendar's years.
Fecha Acotar(Fecha f);
Fecha SumarDias(Fecha f, int dias);
// One calendar month on or back, the day kept where the month has it, else its last day.
Fecha SumarMeses(Fecha f, int meses);
int DiasDelMes(int anio, int mes);
// The Monday on or before the first day of the month: the first cell of the day grid.
Fecha PrimeraCelda(int anio, int mes);
Fecha Hoy();
bool MismoDia(Fecha a, Fecha b);

}  // namespace FechaCalendario
