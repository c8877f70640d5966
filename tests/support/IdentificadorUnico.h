#pragma once

#include <string>

// 32 hexadecimal digits (a GUID) that no other call gets, in any program, run or prefix: for
// names a test makes in what every test shares (the local cloud's users, paths and channels).
// A process id would not do: the first program of every fresh prefix gets the same one.
std::wstring IdentificadorUnico();
