#pragma once

#include <string>

// SHA-256 of a file's bytes in lower-case hexadecimal, through CNG. A file that cannot be
// opened raises run-time error 53 (missing) or 75, with the file's path as the error's source.
std::wstring CalcularSHA256(const std::wstring& ruta);
