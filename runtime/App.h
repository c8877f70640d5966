#pragma once

#include <string>

// What the class library's App object tells about the running program.
namespace App {

// Folder of the running program, without a trailing backslash.
std::wstring Path();

// File name of the running program without its extension.
std::wstring EXEName();

}  // namespace App
