#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class DockModulos;

// modApps: opening a work module from the dock, checking and updating it against its cloud
// catalogue, and the dock's texts to modules (WM_COPYDATA, dwData 1, UTF-16 with its NUL).

// Brings the module of dock item indice forward when its window has announced itself, and
// checks it (RevisarAPP) otherwise, unless another module's check is running (a user's click
// starts one check at a time); nothing while the session switches (Formularios::PuedeAbrir
// says so). False when indice is not a module item.
bool AbrirModulo(DockModulos& dock, int16_t indice);

// Checks the module of dock item indice against its catalogue "/<id>/l" on the update host,
// asks before updating a running copy (and closes it), installs and registers every outdated
// component and starts the module's program with the dock's arguments. A request for a module
// whose check is still running (a second click, an update order during a download) is ignored.
// A catalogue or manifest that lacks a member or holds one of the wrong kind ends the check
// with a message and changes nothing on disk.
void RevisarAPP(DockModulos& dock, int16_t indice);

// Sends texto to hWndDestino in one WM_COPYDATA with wParam hWndOrigen. A window that does not
// answer within a few seconds (or is hung) is given up: the result is then 0, as for a window
// that answered 0.
LRESULT EnviarCopyData(HWND hWndDestino, const std::wstring& texto, HWND hWndOrigen);

// Sends texto to the window of module indice when it has a live one.
void EnviarAModulo(DockModulos& dock, int16_t indice, const std::wstring& texto);

// Sends texto to every ready module, in table order.
void EnviarATodosLosModulos(DockModulos& dock, const std::wstring& texto);

// "CLOSING|" to every ready module: the dock goes away.
void AvisarCierreModulos(DockModulos& dock);

// The share of a catalogue's downloads done: porcentaje of entry indice (1-based) of total.
int16_t ProgresoTotal(int16_t porcentaje, int16_t indice, int16_t total);
