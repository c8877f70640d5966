#pragma once

#include <cstdint>
#include <string>

// Waits until the file can be opened for reading while nobody writes it (a missing file is
// created empty by the open), as a file just written by another program or held by an
// antivirus becomes readable; tries every 500 ms for the given seconds. With pausaExtra, 200 ms
// more after success.
bool EsperarArchivo(const std::wstring& ruta, int16_t segundos, bool pausaExtra);

// The file's length in bytes; -1 when it is missing or cannot be read.
long long LongitudArchivo(const std::wstring& ruta);
