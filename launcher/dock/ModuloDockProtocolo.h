#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class DockModulos;

// ModuloDock: the dock's side of the work-module protocol. Modules send WM_COPYDATA texts
// "VERB|argument" (READY, CLOSING, BADGE, STATUS, PROGRESS, LASTSTATE, OPEN or 99, NOTIFY); the
// dock answers READY with the session ("CMD|..."), posts "DarUvir_DockClosing" when it goes and
// forgets modules whose window went.

// The dock's own: the window procedure's WM_COPYDATA, the 500 ms watch and the shut-down notice.
void ProcesarMensajeModulo(HWND hWndOrigen, const COPYDATASTRUCT& cds);
void RevisarVentanasModulos();
void AvisarCierreDock();

// Handles one module message; wParam of WM_COPYDATA is hWndOrigen, which the sender chooses
// (nothing proves that the window's program sent it). A module's verbs count only from a live
// window of a process that the launcher started for that module and that still runs; OPEN and
// 99 act only for such a window of any of the dock's modules.
void ProcesarMensajeModulo(DockModulos& dock, HWND hWndOrigen, const COPYDATASTRUCT& cds);

// The first module whose window is hWnd, or whose key is clave (case ignored); -1 when none.
int16_t IndiceModuloPorVentana(const DockModulos& dock, HWND hWnd);
int16_t IndiceModuloPorClave(const DockModulos& dock, const std::wstring& clave);

// The reply to READY: "CMD|" & key without "QNV" & "|0|" & user & "|" & company & "|" & type & "|" & admin.
std::wstring TextoCMD(const std::wstring& clave);

// Shut-down notice: "DarUvir_DockClosing" to every live module window, then 500 ms when it
// posted one.
void AvisarCierreDock(DockModulos& dock);

// Clean-up: the notice, up to segundos for the windows to go (messages run meanwhile), then
// the processes of the windows that stay are ended (never the dock's own).
void BroadcastClose(DockModulos& dock, int16_t segundos);

// Forgets the modules whose window went; repaints when one did.
void RevisarVentanasModulos(DockModulos& dock);

// A number as the protocol reads it: blanks removed, Val, rounded half to even, kept within
// minimo..maximo; false when the text is no number at all (it then reads as 0).
bool NumeroDeMensaje(const std::wstring& texto, double minimo, double maximo, int32_t& numero);
