#pragma once

#include <string>

// The cloud's host names. Each is a per-user setting of section "Nube" (under the program's
// settings key "Quenvaro", shared by both programs), with its default here; tests and the
// demo run point them at the local cloud.
namespace HostsNube {

inline constexpr wchar_t kAplicacion[] = L"Quenvaro";
inline constexpr wchar_t kSeccion[] = L"Nube";

struct Host {
  const wchar_t* clave;
  const wchar_t* predeterminado;
};

// The SQL gateway ("/qnv" and "/<company id>").
inline constexpr Host kPasarela{L"Pasarela", L"pasarela.quenvaro.com"};
// Catalogues, manifests and archives.
inline constexpr Host kActualizaciones{L"Actualizaciones", L"actualizaciones.quenvaro.com"};
// The installer's storage host.
inline constexpr Host kAlmacen{L"Almacen", L"almacen.quenvaro.com"};
// The WebSocket channel ("/production").
inline constexpr Host kCanal{L"Canal", L"canal.quenvaro.com"};
// The maker's web portal.
inline constexpr Host kPortal{L"Portal", L"portal.quenvaro.com"};

inline constexpr Host kTodos[] = {kPasarela, kActualizaciones, kAlmacen, kCanal, kPortal};

// The setting's value, or its default when the setting is missing or empty.
std::wstring Nombre(const Host& host);

inline std::wstring Pasarela() { return Nombre(kPasarela); }
inline std::wstring Actualizaciones() { return Nombre(kActualizaciones); }
inline std::wstring Almacen() { return Nombre(kAlmacen); }
inline std::wstring Canal() { return Nombre(kCanal); }
inline std::wstring Portal() { return Nombre(kPortal); }

}  // namespace HostsNube
