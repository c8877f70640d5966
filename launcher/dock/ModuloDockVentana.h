#pragma once

#include <windows.h>

#include <cstdint>

// The dock window's side of ModuloDock: its window procedure, its width for the screen's
// DPI and its registration as an application bar on the left edge of the chosen monitor.

// The application bar's callback message.
inline constexpr UINT WM_APPBAR_DOCK = 0x464;

// Put in place of the dock window's own procedure by its Form_Load; routes the bar's
// callback, the modules' WM_COPYDATA, painting from the back buffer and the notification
// channel's messages.
LRESULT CALLBACK ProcVentanaDock(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The dock's width for the window's DPI (48 at 96 DPI).
int32_t AnchoDockDPI(HWND hWnd);

// Registers the dock as a bar (again, when it is) and places it; anchoMonitor is not used.
void RegistrarAppBar(HWND hWnd, int32_t x, int32_t y, int32_t anchoMonitor, int32_t alto, int32_t ancho);
void PosicionarAppBar();
// Places the dock: through the bar when it is registered, else on the chosen monitor's edge.
void ColocarDock(HWND hWnd, int32_t ancho);
void QuitarAppBar();
// The bar's callback; true when the dock was placed again (ABN_POSCHANGED).
bool AppBarNotificacion(WPARAM wParam);
void AvisarMovimientoAppBar();
bool AppBarActiva();
void RectanguloAppBar(RECT& rc);
