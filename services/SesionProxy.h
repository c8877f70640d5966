#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>

// Opens a WinHTTP session for `destino` ("https://host" or "wss://host") that routes as the
// user's Internet settings say: the explicit proxy, the proxy a PAC script or auto-detection
// names, or straight. Each choice is traced under `etiqueta`. Null when WinHTTP cannot start.
HINTERNET AbrirSesionSegunProxy(const wchar_t* agente, const std::wstring& destino, const std::wstring& etiqueta);
