#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The installer's start-up: its command line, its program-wide values and its roads.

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

// Returns once no process of image name exe runs from carpeta (or below it), waiting on the
// processes' ends, or after segundos seconds, having then ended every such process and waited
// for it to go; false when one of them still runs then. While something runs, "Esperando que
// Quenvaro se cierre..." shows through MostrarEstado and the window's messages run. False, at
// once and having ended nothing, when the user asks the update to stop meanwhile.
bool EsperarCierre(const std::wstring& exe, int16_t segundos, const std::wstring& carpeta);

// Where the window shows a status text; nothing by default.
extern std::function<void(const std::wstring&)> MostrarEstado;

class frmPrincipal;
// The window road: frmPrincipal loaded and shown in the mode the installer's folder asks for;
// in update mode the update starts from the window's message loop once this has returned.
void IniciarVentana(frmPrincipal& ventana);
