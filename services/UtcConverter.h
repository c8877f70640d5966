#pragma once

#include <string>

#include "Variant.h"

// Local date and time of the program to UTC, and to the ISO 8601 text of the JSON writer,
// with the current time-zone rules of the machine applied to the date's own year.
namespace UtcConverter {

// Raises 10012 ("UTC conversion error: <n> - <text>") for a date it cannot convert.
Fecha ConvertToUtc(Fecha LocalDate);

// "yyyy-mm-ddTHH:mm:ss.000Z"; raises 10014 ("ISO 8601 conversion error: <n> - <text>").
std::wstring ConvertToIso(Fecha LocalDate);

}  // namespace UtcConverter
