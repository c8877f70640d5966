#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The output folders' helpers: choosing a folder and testing that it can be written.

// The folder picker; returns the chosen folder or "" when cancelled.
std::wstring ElegirCarpeta(HWND propietario, const std::wstring& titulo);

// True when the folder exists and a test file can be created, written and deleted in it.
bool ProbarEscritura(const std::wstring& carpeta);

// Tests choose a folder without the dialog: while a selector is set, ElegirCarpeta returns
// what it answers (nullptr restores the dialog).
using SelectorCarpeta = std::function<std::wstring(HWND propietario, const std::wstring& titulo)>;
void EstablecerSelectorCarpeta(SelectorCarpeta selector);
