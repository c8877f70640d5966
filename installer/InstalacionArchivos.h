#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Archivos.h"
#include "Descomprimir.h"

// The installer's file, folder and path helpers; the shared ones are the runtime's (Archivos.h).
// None shows anything; each reports by its result.

// The decoder program "7zdec.dll" of the install folder carpeta, which runs only with the
// digest of the one this installer carries.
Decodificador DecodificadorDelInstalador(const std::wstring& carpeta);

// Deletes a file; when it stays and exe is given, ends the processes of that name and tries
// once more. True when the file is gone.
bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe);

// carpeta joined with nombre by one backslash; carpeta is created (one level) when missing.
// Empty when it cannot be.
std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre);

// A special folder of the system (CSIDL_LOCAL_APPDATA is 0x1C) without a trailing backslash;
// empty when the system gives none.
std::wstring CarpetaEspecial(int32_t csidl);
