#pragma once

#include <initializer_list>
#include <string>

// The debug trace: parts are joined with " — " and written to the debugger and, when the
// environment variable QUENVARO_TRAZA names a file, appended there as a UTF-8 line.
void Traza(std::initializer_list<std::wstring> partes);
