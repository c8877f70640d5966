#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Archivos.h"

// The installer's file, folder and path helpers (EsperarArchivo is the runtime's, Archivos.h).
// None shows anything; each reports by its result.

// Unpacks a one-file 7z archive "<name>.7z" into carpeta with the decoder program "7zdec.dll"
// and deletes the archive; true when <name> came out and is not empty.
bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta);

// Deletes a file; when it stays and exe is given, ends the processes of that name and tries
// once more. True when the file is gone.
bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe);

// True when a file or folder of that path exists.
bool ExisteArchivo(const std::wstring& ruta);
bool ExisteCarpeta(const std::wstring& ruta);

// carpeta joined with nombre by one backslash; carpeta is created (one level) when missing.
// Empty when it cannot be.
std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre);

// base & "/" & nombre, without a second "/" when base ends with one.
std::wstring UnirURL(const std::wstring& base, const std::wstring& nombre);

// A special folder of the system (CSIDL_LOCAL_APPDATA is 0x1C) without a trailing backslash;
// empty when the system gives none.
std::wstring CarpetaEspecial(int32_t csidl);
