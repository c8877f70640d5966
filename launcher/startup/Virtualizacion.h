#pragma once

#include <memory>
#include <string>

#include "Collection.h"

// The application-virtualisation library "virtual.dll" in the program folder, bound by name
// on the first call. A missing library or entry raises the class library's late-binding
// error in the caller (53 file not found, 48 not loadable, 453 no such entry).

// Non-zero when the library started.
long BoxedAppSDK_Init();
void BoxedAppSDK_EnableOption(long opcion, bool activar);
// 0 when the COM library file was registered; the path goes to the library in the ANSI code page.
long BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA(const std::wstring& ruta);

// The component files registered in this run; each path is its own item and key.
extern std::shared_ptr<Collection> ControlesRegistrados;

// Starts the library, switches the start-up options and creates an empty ControlesRegistrados.
// True when the library started.
bool IniciarVirtualizacion();

// Registers a COM library file, once per run; true when it is registered.
bool RegControl(const std::wstring& ruta);
// RegControl up to three times, two seconds apart (no pause after the last); true when it is
// registered.
bool RegControlConReintentos(const std::wstring& ruta);
