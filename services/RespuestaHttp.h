#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>

// What a WinHTTP request's answer says in its headers.

// The HTTP status; 0 when there is none.
DWORD EstadoHttp(HINTERNET solicitud);
// The announced Content-Length in 64 bits (a file above 2 or 4 GB); -1 when there is none.
int64_t LargoAnunciado(HINTERNET solicitud);
