#pragma once

#include <string>

// Set once by Main from the command line: no message box and no question.
extern bool Silencioso;

// The product's name: its install folder, its shortcuts and its uninstall entry.
inline constexpr wchar_t kProducto[] = L"Quenvaro";

// Instalacion: the installation proper and its undoing. The silent install and the window
// install run the same steps: CopiarInstalador, InstalarArchivos, then (when asked for)
// CrearAccesosDirectos and RegistrarDesinstalacion.

// The install folder "<LOCALAPPDATA>\<nombre>\" with its trailing backslash; empty when the
// user has no local application data folder.
std::wstring CarpetaInstalacion(const std::wstring& nombre);

// True when the running installer is the installed copy: its folder is the install folder. Only
// that copy updates the folder or empties it.
bool CorreDesdeLaInstalacion(const std::wstring& nombre);

// Sets carpeta to the install folder and makes sure it holds an identical copy of the running
// installer as "Instalador.exe".
bool CopiarInstalador(const std::wstring& nombre, std::wstring& carpeta);

// Writes the "DATA" resource recurso to destino unless an identical file is there; true when
// destino has the digest shaArchivo or, for an archive (shaDescomprimido given), its unpacked
// file is already there with the digest shaDescomprimido.
bool EscribirRecurso(const std::wstring& recurso, const std::wstring& destino, const std::wstring& shaArchivo,
                     const std::wstring& shaDescomprimido);

// Writes the "DATA" resource recurso to destino without any check.
bool GuardarRecurso(const std::wstring& recurso, const std::wstring& destino);

// Writes and unpacks the payload into carpeta and records the main program as app 1 in the
// settings database; "" on success, else the text to show. requerido: the main program's
// resource must be there. A file whose digest is the payload's is kept; any other is prepared
// and verified beside the install first, so a failure leaves every installed file whole.
std::wstring InstalarArchivos(const std::wstring& carpeta, bool requerido);

// Loads the engine "base.dll" of carpeta (with its trailing backslash), by its full path, only
// when its digest is the one this installer carries; the file is held meanwhile, so the one
// checked is the one loaded. False when it is not, or does not load.
bool PrepararMotor(const std::wstring& carpeta);

// Update mode: "7zdec.dll" and "base.dll" of carpeta are the ones this installer carries
// (replaced from its payload when not, as InstalarArchivos does) before the one runs and the
// other loads, from carpeta only. "" or the text to show.
std::wstring PrepararArchivosPropios(const std::wstring& carpeta);

// The desktop shortcut and the one in the Programs menu's folder nombre, both to exe. Raises
// a run-time error when one cannot be made.
void CrearAccesosDirectos(const std::wstring& exe, const std::wstring& nombre);

// The installer's own version as "major.minor.revision".
std::wstring VersionApp();

// The system's uninstall entry of nombre for the installer at instalador; the first value
// that cannot be written ends the writing silently.
void RegistrarDesinstalacion(const std::wstring& nombre, const std::wstring& version, const std::wstring& instalador);

// Ends the processes that run from the install folder and removes what the folder holds, except
// the document folders that hold documents: "PDF", "XML" and the output folders configured in
// the program when they lie inside it (the question names them). Once nothing else is left it
// removes the shortcuts and the uninstall entry, and, after the installer has ended, the
// installer itself and the folder when it is empty. What could not be removed is told (unless
// silencioso) and the result is false, with the shortcuts and the entry kept. Only an installer
// that runs from the install folder "<LOCALAPPDATA>\<nombre>\" does it; any other is refused
// (false), with a message unless silencioso. silencioso asks no question; the answer No (the
// default) changes nothing (true).
bool Desinstalar(const std::wstring& nombre, bool silencioso);
