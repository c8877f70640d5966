#pragma once

#include <string>

// What the class library's App object tells about the running program.
namespace App {

// Folder of the running program, without a trailing backslash.
std::wstring Path();

// File name of the running program without its extension.
std::wstring EXEName();

// The single-instance flag, taken once by the program's entry point before anything else:
// a named semaphore whose name is the program's full path, upper-cased, with "?" for every
// backslash. It is never closed, so it lasts as long as the process.
void TomarMarcaDeInstancia();
// True when another copy of this program file already held the flag in this session.
bool PrevInstance();

}  // namespace App
