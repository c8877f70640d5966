#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Waits until the file can be opened for reading while nobody writes it (a missing file is
// created empty by the open), as a file just written by another program or held by an
// antivirus becomes readable; tries every 500 ms for the given seconds. With pausaExtra, 200 ms
// more after success.
bool EsperarArchivo(const std::wstring& ruta, int16_t segundos, bool pausaExtra);

// The file's length in bytes; -1 when it is missing or cannot be read.
long long LongitudArchivo(const std::wstring& ruta);

// The bytes the calling user may still write on the disk that holds carpeta; -1 when unknown.
long long EspacioLibre(const std::wstring& carpeta);

// True when a file or folder of that path exists.
bool ExisteArchivo(const std::wstring& ruta);
// True when that path is a folder.
bool ExisteCarpeta(const std::wstring& ruta);

// Deletes a file; when it stays and liberar is given, calls it (to end whoever holds the file),
// waits half a second and tries once more. True when the file is gone.
bool BorrarArchivoConReintento(const std::wstring& ruta, const std::function<void()>& liberar);

// True when a test file "<carpeta>\<prefijo><seconds since midnight>.tmp" could be created,
// written with one line and deleted again. It is deleted whatever the write did.
bool EscribirPrueba(const std::wstring& carpeta, const std::wstring& prefijo);

// True when the folder exists and a test file can be created, written and deleted in it.
bool ProbarEscritura(const std::wstring& carpeta);

// The path without the backslashes it ends in; a drive's root ("C:\\") keeps its own.
std::wstring SinBarraFinal(std::wstring ruta);

// The last part of a path: the name of the file or folder it leads to.
std::wstring NombreEnRuta(const std::wstring& ruta);

// One entry of a folder.
struct EntradaDeCarpeta {
  std::wstring nombre;
  bool carpeta = false;
  bool enlace = false;  // a link (junction, symbolic link) to somewhere else
};

// The entries of a folder, without "." and ".."; none when it cannot be read.
std::vector<EntradaDeCarpeta> EntradasDeCarpeta(const std::wstring& carpeta);

// Deletes a folder with everything in it, read-only, hidden and system files too; a link in it
// goes, never what it points to. True when the folder is gone (also when it never was).
bool BorrarArbol(const std::wstring& carpeta);
