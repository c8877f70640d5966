#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Archivos.h"

// The installer's file, folder and path helpers; the shared ones are the runtime's (Archivos.h).
// None shows anything; each reports by its result.

// The decoder program "7zdec.dll" of the install folder carpeta.
std::wstring Decodificador(const std::wstring& carpeta);

// The entries that a 7z archive lists, as the decoder names them (a folder ends in "/"); false
// when the decoder cannot list it.
bool ListarArchivo(const std::wstring& decodificador, const std::wstring& archivo7z, std::vector<std::wstring>& entradas);

// Unpacks a 7z archive "<name>.7z" that holds exactly the file <name> into carpeta with the
// decoder, then deletes the archive; true when <name> came out, not empty. The decoder must be
// the one this installer carries (its digest is checked while it is held, then it runs); an
// archive that lists anything else (a folder, a path, more files, another name) is not
// unpacked; attributes stored in the archive do not reach the file. motivo, when given,
// receives why it failed, in Spanish.
bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta, const std::wstring& decodificador,
                  std::wstring* motivo = nullptr);

// Deletes a file; when it stays and exe is given, ends the processes of that name and tries
// once more. True when the file is gone.
bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe);

// carpeta joined with nombre by one backslash; carpeta is created (one level) when missing.
// Empty when it cannot be.
std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre);

// A special folder of the system (CSIDL_LOCAL_APPDATA is 0x1C) without a trailing backslash;
// empty when the system gives none.
std::wstring CarpetaEspecial(int32_t csidl);
