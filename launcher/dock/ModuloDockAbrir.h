#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct RegItem;

// Opening what a dock item or a work module names: an internal window, a program, a file or
// a web address; and the icon such a target shows in the dock.

// Opens a built-in item (work modules open through their own start). Neither this nor the next
// opens anything while the session switches (Formularios::PuedeAbrir says so).
void AbrirItem(int16_t indice, HWND hWndPadre);
// Opens a target that a work module asks for, as it was sent.
void AbrirDestino(const std::wstring& destino);
// Replaces %USERPROFILE%, %APPDATA% and %TEMP% (written in capitals) by their values.
std::wstring ExpandirVariables(const std::wstring& texto);
// The first existing file of that name in System32, the Windows folder, Program Files or
// the PATH; "" when there is none.
std::wstring ResolverEjecutable(const std::wstring& nombre);
// The first large icon of a program file, owned by the caller; nullptr for a missing file.
HICON IconoGrande(const std::wstring& ruta);
// An icon for the item's target, owned by the caller, or nullptr.
HICON IconoDeArchivo(const RegItem& item);
