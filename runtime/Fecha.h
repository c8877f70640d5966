#pragma once

#include <string>

// The class library's date value: days since 30 December 1899, the time of day as the
// fraction (for dates before that day the fraction still counts forward from midnight).
struct Fecha {
  double valor = 0;
};

// DateSerial carries months and days over (month 13 is January of the next year, day 0 the
// last day of the month before); a year outside 100 to 9999 raises error 5.
Fecha DateSerial(int anio, int mes, int dia);
Fecha TimeSerial(int hora, int minuto, int segundo);
Fecha Now();

// Parts of a date, rounded to the nearest second as the library does.
int Year(Fecha f);
int Month(Fecha f);
int Day(Fecha f);
int Hour(Fecha f);
int Minute(Fecha f);
int Second(Fecha f);

// Today in local time as eight digits "YYYYMMDD".
std::wstring DiaDeHoy();
