#pragma once

#include <windows.h>

// The dock's side of the message protocol with running work modules.

// A WM_COPYDATA from a module window (the window procedure passes its own copy).
void ProcesarMensajeModulo(HWND hWndOrigen, const COPYDATASTRUCT& cds);

// Forgets the windows of modules that have gone and repaints when one did; every 500 ms.
void RevisarVentanasModulos();
