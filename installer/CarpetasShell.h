#pragma once

#include <string>

// The user's shell folders where the shortcuts go, and where a shortcut of nombre lies in them.

// The user's desktop and the Programs folder of the start menu, without a trailing backslash.
// Raises a run-time error when the system gives none.
std::wstring CarpetaEscritorio();
std::wstring CarpetaProgramas();

// "<Desktop>\<nombre>.lnk" and "<Programs>\<nombre>\<nombre>.lnk".
std::wstring AccesoEscritorio(const std::wstring& nombre);
std::wstring AccesoProgramas(const std::wstring& nombre);

// The uninstall entry's key below HKEY_CURRENT_USER.
std::wstring ClaveDesinstalacion(const std::wstring& nombre);
