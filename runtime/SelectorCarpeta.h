#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The system's folder picker, with a seam for tests.

// The picker owned by propietario with the prompt titulo; the chosen folder, "" when cancelled.
std::wstring ElegirCarpeta(HWND propietario, const std::wstring& titulo);

// Tests choose a folder without the dialog: while a selector is set, ElegirCarpeta returns
// what it answers (nullptr restores the dialog).
using SelectorCarpeta = std::function<std::wstring(HWND propietario, const std::wstring& titulo)>;
void EstablecerSelectorCarpeta(SelectorCarpeta selector);
