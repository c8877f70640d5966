#pragma once

#include <string>

#include "Variant.h"

// JSON text to the program's values and back.
//
// Reading: objects become Dictionaries, arrays Collections, numbers Doubles (a number text of
// 16 or more characters, 17 with a ".", stays as written: a long number), true/false/null in
// any letter case. The reader is lenient: single quotes, optional commas between members,
// CR, LF and TAB removed everywhere first, text after the document ignored. Errors raise
// 10001 with source "JSONConverter" and a description that shows where reading stopped.
//
// Writing: compact JSON; every character outside printable ASCII escaped as \uXXXX; numbers
// in the locale's form with "." as decimal point; dates as ISO 8601 UTC texts in quotes.
namespace JSONConverter {

// The Dictionary or Collection of the document.
Objeto LeerJson(const std::wstring& Texto);

// Compact JSON of any value; Empty writes as nothing at all.
std::wstring EscribirJson(const Variant& Valor);

// Nesting deeper than this raises the reading error.
inline constexpr int kProfundidadMaxima = 512;

}  // namespace JSONConverter
