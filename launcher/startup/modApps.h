#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App.h"
#include "Manifiesto.h"
#include "Archivos.h"
#include "SHA256.h"

// modApps: how the launcher handles work-module processes and files. Every helper traces
// under its own name and reports failure by its result; none shows anything to the user.

// A process with that executable name (no folder; case ignored) runs.
bool ProcesoCorriendo(const std::wstring& exe);

// Ends every process with that executable name whose program file lies in carpeta (the
// program folder). A same-named program elsewhere, and the calling process, are left alone.
void MatarProceso(const std::wstring& exe, const std::wstring& carpeta = App::Path());

// Runs exe hidden with the arguments in carpeta (empty: exe's folder) and waits for its end;
// true when it ended with exit code 0. After limiteMs the child is ended and the result is false.
bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta,
                  DWORD limiteMs = INFINITE);

// Deletes a file; when it is held, ends the program exe (when given) and tries once more.
// True when the file no longer exists.
bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe);

// True when a file could be written in carpeta within the given tries, 500 ms apart.
bool EsperarCarpetaLibre(const std::wstring& carpeta, int16_t intentos);

// Deletes a folder with everything in it (empty ruta: the cache folder); true when it is gone.
bool BorrarCarpeta(const std::wstring& ruta);

// BorrarCarpeta again and again, for as long as intentos pauses of esperaMs take at most: the
// pauses start short and grow up to esperaMs (empty ruta: the cache folder).
bool BorrarCarpetaConReintentos(const std::wstring& ruta, int16_t intentos, int32_t esperaMs);

// Shows a module's window and brings it to the front; ultimoEstado 2 (maximised) restores a
// minimised window maximised. The dock passes its module entry's hWnd and UltimoEstado.
void TraerAlFrente(HWND hWnd, int16_t ultimoEstado);

// carpeta joined with nombre by one backslash; creates carpeta (one level) when it is missing
// and raises a run-time error when it cannot.
std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre);

// Catalogue, manifest and module installation.

class ClienteModulos;
class Dictionary;

// One entry of a catalogue's "c": an application id, its version, whether it is a COM
// component to register.
struct Componente {
  int32_t id = 0;
  int32_t version = 0;
  bool registrar = false;
};

struct Catalogo {
  std::vector<Componente> componentes;
  std::optional<int32_t> programa;  // "e": the application whose program is started
};

// Reads a catalogue's "c" and "e" into catalogo; empty when they have their kinds, otherwise
// what is wrong, in Spanish. The presence of "m" and "c" is the caller's test.
std::wstring LeerCatalogo(const Dictionary& documento, Catalogo& catalogo);

// The file name that the Apps table records for an application; none when it has no row.
std::optional<std::wstring> NombreInstalado(int32_t id);

// True when application id is installed, at that version, and its file in carpeta (the
// program folder) still has the size and SHA-256 that its Apps row records. nombre receives
// the file name of the row when there is one.
bool AppAlDia(int32_t id, int32_t version, std::wstring& nombre, const std::wstring& carpeta = App::Path());

// Why an installation failed, as the user is told it.
struct FalloInstalacion {
  enum class Causa {
    Ninguna,       // nothing to tell: no manifest (no program is published)
    Manifiesto,    // the manifest lacks a member or holds one of the wrong kind
    SinEspacio,    // the program folder's disk has no room for the archive and its file
    Descarga,      // the archive's download did not complete
    Verificacion,  // the archive or its file is not the one the manifest describes
    Carpeta,       // the file could not be prepared, put in place or recorded
  };
  Causa causa = Causa::Ninguna;
  std::wstring motivo;  // what went wrong, in Spanish
};

// Installs the current version of application id from its manifest "/<id>/v" through the
// given client into carpeta (the program folder) and records it in the Apps table of
// BaseConfig; true on success, which includes its Apps row. The archive, which must hold the
// module's one file, is downloaded and unpacked in a folder of its own inside carpeta, as the
// installer does (Preparacion), and only a file whose digest and size match the manifest
// replaces the installed one: on any failure the installed file and its row stay as they were. A manifest
// that lacks a member or holds one of the wrong kind fails before any download, and so does a disk
// without room for the archive and its file. fallo, when given, receives why it failed.
bool InstalarApp(int32_t id, ClienteModulos& cliente, const std::wstring& carpeta = App::Path(),
                 FalloInstalacion* fallo = nullptr);
