/*
 * Checks UtcConverter against the machine's time zone, which the run sets to New York or,
 * otherwise, to a zone five hours behind UTC with no daylight rule. ConvertToUtc shifts a local
 * Fecha to UTC, and ConvertToIso writes it as "yyyy-mm-ddThh:nn:ss.000Z". Failures are wrapped as
 * 10012 and 10014, with the caught error's number and text in the description.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "Err.h"
#include "UtcConverter.h"

namespace {

// A local wall-clock time and the UTC ISO text expected for it.
struct Caso {
  int anio, mes, dia, hora, minuto, segundo;
  const wchar_t* iso;
};

// Each zone's expectations; the test program runs once per zone.
const Caso kBogota[] = {
    {2024, 3, 5, 9, 7, 9, L"2024-03-05T14:07:09.000Z"},
    {2024, 3, 10, 3, 0, 0, L"2024-03-10T08:00:00.000Z"},
    {2024, 7, 1, 12, 0, 0, L"2024-07-01T17:00:00.000Z"},
    {2024, 11, 3, 0, 30, 0, L"2024-11-03T05:30:00.000Z"},
    {2024, 12, 31, 22, 0, 0, L"2025-01-01T03:00:00.000Z"},
};

// Times around 2024-03-10 show the offset change between 01:59:59 (+5 h) and 03:00 (+4 h). On
// 2024-11-03, 00:30 is still +4 h and 03:00 is +5 h again. The 2023 dates show that each year's
// own change dates apply.
const Caso kNuevaYork[] = {
    {2024, 3, 5, 9, 7, 9, L"2024-03-05T14:07:09.000Z"},
    {2024, 3, 10, 1, 59, 59, L"2024-03-10T06:59:59.000Z"},
    {2024, 3, 10, 3, 0, 0, L"2024-03-10T07:00:00.000Z"},
    {2024, 7, 1, 12, 0, 0, L"2024-07-01T16:00:00.000Z"},
    {2024, 11, 3, 0, 30, 0, L"2024-11-03T04:30:00.000Z"},
    {2024, 11, 3, 3, 0, 0, L"2024-11-03T08:00:00.000Z"},
    {2023, 3, 11, 12, 0, 0, L"2023-03-11T17:00:00.000Z"},
    {2023, 3, 12, 12, 0, 0, L"2023-03-12T16:00:00.000Z"},
    {2023, 11, 4, 12, 0, 0, L"2023-11-04T16:00:00.000Z"},
};

// Only the exact value "America/New_York" selects New York. Unset or any other value uses the
// Bogota expectations.
bool EnNuevaYork() {
  const char* zona = std::getenv("QUENVARO_TZ");
  return zona && std::string(zona) == "America/New_York";
}

Fecha Local(const Caso& c) {
  return Fecha{DateSerial(c.anio, c.mes, c.dia).valor + TimeSerial(c.hora, c.minuto, c.segundo).valor};
}

// Bias 300 minutes means UTC-5 in both zones. New York must report a 60-minute daylight shift, and
// the other zone no transition date (wMonth 0).
TEST(UtcConverter, TheMachineZoneIsTheOneAskedFor) {
  TIME_ZONE_INFORMATION zona{};
  const DWORD r = GetTimeZoneInformation(&zona);
  EXPECT_EQ(zona.Bias, 300);
  if (EnNuevaYork()) {
    EXPECT_EQ(zona.DaylightBias, -60);
    EXPECT_NE(r, TIME_ZONE_ID_UNKNOWN);
  } else {
    EXPECT_EQ(zona.DaylightDate.wMonth, 0);
  }
}

TEST(UtcConverter, LocalTimesOnBothSidesOfTheDaylightChange) {
  auto probar = [](const auto& casos) {
    for (const Caso& c : casos) {
      EXPECT_EQ(UtcConverter::ConvertToIso(Local(c)), c.iso);
      const Fecha utc = UtcConverter::ConvertToUtc(Local(c));
      // Takes characters 11-12 of the ISO text as the hour, e.g. 14 from
      // "2024-03-05T14:07:09.000Z", so both functions must agree.
      EXPECT_EQ(Hour(utc), _wtoi(std::wstring(c.iso).substr(11, 2).c_str())) << c.iso;
    }
  };
  if (EnNuevaYork()) {
    probar(kNuevaYork);
  } else {
    probar(kBogota);
  }
}

TEST(UtcConverter, FractionsOfASecondAreDropped) {
  // 0.3 s is added as a fraction of an 86400-second day, and the output still ends in ".000".
  const Fecha f{DateSerial(2024, 3, 5).valor + TimeSerial(9, 7, 9).valor + 0.3 / 86400.0};
  EXPECT_EQ(UtcConverter::ConvertToIso(f), L"2024-03-05T14:07:09.000Z");
}

// 1e10 days overflows (6) and the year 1500 is refused (5). ConvertToIso's text carries 10012, the
// ConvertToUtc error it caught.
TEST(UtcConverter, ErrorsWrapTheCaughtError) {
  struct CasoError {
    Fecha fecha;
    std::wstring utc;
  } casos[] = {
      {Fecha{1e10}, L"UTC conversion error: 6 - Overflow"},
      {DateSerial(1500, 1, 1), L"UTC conversion error: 5 - Invalid procedure call or argument"},
  };
  for (const auto& c : casos) {
    try {
      UtcConverter::ConvertToUtc(c.fecha);
      ADD_FAILURE();
    } catch (const ErrorVB& e) {
      EXPECT_EQ(e.Number(), 10012);
      EXPECT_EQ(e.Source(), L"UtcConverter.ConvertToUtc");
      EXPECT_EQ(e.Description(), c.utc);
    }
    try {
      UtcConverter::ConvertToIso(c.fecha);
      ADD_FAILURE();
    } catch (const ErrorVB& e) {
      EXPECT_EQ(e.Number(), 10014);
      EXPECT_EQ(e.Source(), L"UtcConverter.ConvertToIso");
      EXPECT_EQ(e.Description(), L"ISO 8601 conversion error: 10012 - " + c.utc);
    }
  }
}

}  // namespace
