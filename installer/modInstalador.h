#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cInternet;

// The installer's start-up: its command line, its program-wide values and its roads.

// Set once by Main from the command line: no message box and no question.
extern bool Silencioso;

// What the command line asks for. The text is read with every blank (U+0020) removed and in
// lower case: "/uninstall" at its start uninstalls; "/s" at its end or "/silent" anywhere is
// silent.
struct LineaDeComandos {
  bool desinstalar = false;
  bool silencioso = false;
};
LineaDeComandos LeerLineaDeComandos(const std::wstring& texto);

// The road of the window: update mode only for the installed copy, which runs from the install
// folder with "base.dll" beside it; a setup started from any other folder installs, whatever
// lies beside it.
enum class ModoVentana { Instalar, Actualizar };
ModoVentana ModoDeVentana();

// The installer's start-up with the command line's arguments (without the program's name).
// The uninstall and the silent install return their exit code: 0 success, 1 failure.
int Main(const std::wstring& argumentos);

// The silent install into "<LOCALAPPDATA>\Quenvaro\": payload, database, both shortcuts and
// the uninstall entry. False (and a trace line) on any failure.
bool InstalarSilencioso();

// Returns once no process of image name exe runs from carpeta (or below it), or after segundos
// seconds, having then ended every such process. Each wait shows "Esperando que Quenvaro se
// cierre..." through MostrarEstado. False, at once and having ended nothing, when parar asks
// for it between two waits.
bool EsperarCierre(const std::wstring& exe, int16_t segundos, const std::wstring& carpeta,
                   const std::function<bool()>& parar = nullptr);

// Where the window shows a status text; nothing by default.
extern std::function<void(const std::wstring&)> MostrarEstado;

// The progress bar's value while entry indice of total downloads at porcentaje: the entries
// before it plus its share, rounded with halves to even. A download without a known length
// reports -1; the value always stays between 0 and 100.
int16_t ValorDeProgreso(int16_t indice, int16_t total, double porcentaje);

// The update host's client of update mode: catalogues and manifests. Created by Main.
extern std::unique_ptr<cInternet> ClienteActualizacion;

// Starts a program with a normal, focused window and no arguments; true when it started.
// Tests replace it to see what would be started.
extern std::function<bool(const std::wstring& ruta)> Lanzar;

// Ends the installer at once once the installed copy runs; tests replace it.
extern std::function<void()> FinalizarInstalador;

class frmPrincipal;
// The window road: frmPrincipal loaded and shown in the mode the installer's folder asks for;
// in update mode the update runs before this returns.
void IniciarVentana(frmPrincipal& ventana);
