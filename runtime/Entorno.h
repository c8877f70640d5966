#pragma once

#include <string>

// The class library's Environ: the value of an environment variable of the process, empty when
// it is not set.
std::wstring Environ(const std::wstring& nombre);
