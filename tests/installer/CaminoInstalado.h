#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The installed program's road as a new user takes it, in this test's own prefix: the built
// setup installs silently, then the desktop shortcut opens the program, against the local
// cloud; and the message boxes the program shows on the way.
namespace CaminoInstalado {

inline constexpr DWORD kEspera = 90000;

// A file of the build folder.
std::wstring Build(const std::wstring& nombre);
// The install folder of a per-user install.
std::wstring Instalacion();
std::wstring AccesoEscritorio();

// The program's cloud host settings point at the local cloud (they have defaults of their own).
void ApuntarALaNubeLocal();
// The silent install, then the desktop shortcut as a double click opens it (gtest assertions).
void InstalarYAbrirElAcceso();

// The texts of a message box (its static controls).
std::wstring TextoDelCuadro(HWND cuadro);

}  // namespace CaminoInstalado
