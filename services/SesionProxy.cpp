#include "SesionProxy.h"

#include <memory>

#include "HiloConPlazo.h"
#include "PlazoRed.h"
#include "Traza.h"

namespace {

void LiberarTexto(wchar_t* p) {
  if (p) GlobalFree(p);
}

std::wstring TextoDePuntero(const wchar_t* p) { return p ? std::wstring(p) : std::wstring(); }

// A session that goes through the given proxy. Wine 8 ignores WINHTTP_OPTION_PROXY on a
// session handle, so the session is opened anew with the proxy named, which routes the same
// way on Windows.
HINTERNET SesionConProxy(const wchar_t* agente, HINTERNET sesion, const WINHTTP_PROXY_INFO& info) {
  HINTERNET nueva = WinHttpOpen(agente, WINHTTP_ACCESS_TYPE_NAMED_PROXY, info.lpszProxy,
                                info.lpszProxyBypass ? info.lpszProxyBypass : WINHTTP_NO_PROXY_BYPASS, 0);
  if (!nueva) return sesion;
  WinHttpCloseHandle(sesion);
  return nueva;
}

// What the automatic lookup finds, shared with its thread.
struct Busqueda {
  std::wstring agente, destino, direccionPac;
  WINHTTP_AUTOPROXY_OPTIONS opciones{};
  std::wstring proxy, excepciones;
};

// Asks WinHTTP for the proxy of the destination, in a session of the lookup's own.
void Buscar(Busqueda& b) {
  HINTERNET sesion =
      WinHttpOpen(b.agente.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!sesion) return;
  WINHTTP_PROXY_INFO info{};
  if (WinHttpGetProxyForUrl(sesion, b.destino.c_str(), &b.opciones, &info)) {
    b.proxy = TextoDePuntero(info.lpszProxy);
    b.excepciones = TextoDePuntero(info.lpszProxyBypass);
    LiberarTexto(info.lpszProxy);
    LiberarTexto(info.lpszProxyBypass);
  }
  WinHttpCloseHandle(sesion);
}

// The proxy a PAC script or auto-detection names for `destino`, used when there is one. Finding
// it is a network exchange (the script's host, the network's name service): it runs on a thread
// of its own and ends by the program's deadline, after which the session goes straight.
HINTERNET ProxyBuscado(const wchar_t* agente, HINTERNET sesion, const std::wstring& destino,
                       WINHTTP_AUTOPROXY_OPTIONS opciones, const std::wstring& etiqueta, const wchar_t* como) {
  auto b = std::make_shared<Busqueda>();
  b->agente = agente;
  b->destino = destino;
  b->direccionPac = opciones.lpszAutoConfigUrl ? opciones.lpszAutoConfigUrl : L"";
  b->opciones = opciones;
  b->opciones.lpszAutoConfigUrl = opciones.lpszAutoConfigUrl ? b->direccionPac.c_str() : nullptr;
  b->opciones.fAutoLogonIfChallenged = TRUE;
  if (!EjecutarConPlazo([b] { Buscar(*b); }, kPlazoRedMs)) {
    Traza({etiqueta, L"Sin respuesta del proxy automático en " + std::to_wstring(kPlazoRedMs / 1000) +
                         L" s — conexión directa"});
    return sesion;
  }
  if (b->proxy.empty()) return sesion;
  Traza({etiqueta, std::wstring(como) + b->proxy});
  const WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, b->proxy.data(),
                                b->excepciones.empty() ? nullptr : b->excepciones.data()};
  return SesionConProxy(agente, sesion, info);
}

}  // namespace

HINTERNET AbrirSesionSegunProxy(const wchar_t* agente, const std::wstring& destino, const std::wstring& etiqueta) {
  HINTERNET sesion =
      WinHttpOpen(agente, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!sesion) return nullptr;

  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&ie)) {
    Traza({etiqueta, L"No se pudo leer config proxy — conexión directa"});
    return sesion;
  }
  if (ie.lpszProxy && *ie.lpszProxy) {
    // The user's bypass list is not applied: the gateway hosts always go through the proxy.
    Traza({etiqueta, L"Proxy explícito: " + TextoDePuntero(ie.lpszProxy)});
    sesion = SesionConProxy(agente, sesion, WINHTTP_PROXY_INFO{WINHTTP_ACCESS_TYPE_NAMED_PROXY, ie.lpszProxy, nullptr});
  } else if (ie.lpszAutoConfigUrl && *ie.lpszAutoConfigUrl) {
    Traza({etiqueta, L"Proxy PAC: " + TextoDePuntero(ie.lpszAutoConfigUrl)});
    WINHTTP_AUTOPROXY_OPTIONS opciones{};
    opciones.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    opciones.lpszAutoConfigUrl = ie.lpszAutoConfigUrl;
    sesion = ProxyBuscado(agente, sesion, destino, opciones, etiqueta, L"Proxy via PAC: ");
  } else if (ie.fAutoDetect) {
    WINHTTP_AUTOPROXY_OPTIONS opciones{};
    opciones.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    opciones.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    sesion = ProxyBuscado(agente, sesion, destino, opciones, etiqueta, L"Proxy WPAD: ");
  } else {
    Traza({etiqueta, L"Sin proxy — conexión directa"});
  }
  LiberarTexto(ie.lpszProxy);
  LiberarTexto(ie.lpszProxyBypass);
  LiberarTexto(ie.lpszAutoConfigUrl);
  return sesion;
}
