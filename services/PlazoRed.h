#pragma once

#include <windows.h>

// How long the programs wait on the network themselves: a request with no answer, a download
// that receives no byte, or a channel that does not connect within this time has failed.
// WinHTTP's own limits do not bound every wait (under Wine not a TLS handshake with a host that
// accepts and then says nothing), so the programs keep this deadline whatever WinHTTP does.
inline constexpr DWORD kPlazoRedMs = 30000;
