#pragma once

#include <windows.h>

#include <string>

#include "SelectorCarpeta.h"

// The output folders' helpers: choosing a folder (the runtime's picker) and testing that it can
// be written.

// True when the folder exists and a test file can be created, written and deleted in it.
bool ProbarEscritura(const std::wstring& carpeta);
