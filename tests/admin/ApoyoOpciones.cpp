/*
 * Sets up the session values and gateway clients that the administration window uses, closes that
 * window between tests, builds the local cloud's "cuerpo" fault members, and reads back the
 * request bodies the local cloud logged for a path. Sesion must run before the window is shown,
 * because the clients it creates are the ones the window's pages query.
 */
#include "ApoyoOpciones.h"

#include <regex>

#include "Texto.h"
#include "cInternet.h"

void Sesion(int32_t idUsuario, int16_t idEmpresa, const std::wstring& ruta) {
  IdUsuario = idUsuario;
  IdEmpresa = idEmpresa;
  // Ids below 10 count as internal users: 9 is internal, while 46 is not.
  UsuarioInterno = idUsuario < 10;
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(NubeLocal::kPasarela, ruta);
  // A signed-in session also has its agency's client, which the texts and tariffs pages use.
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(NubeLocal::kPasarela, std::to_wstring(idEmpresa));
}

void CerrarOpciones() {
  if (InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded()) Instancia<frmOptions>().Unload();
  // DoEvents lets the messages left by the unload run before the next test opens the window again.
  DoEvents();
}

std::wstring Cuerpo(const std::wstring& respuesta) {
  // respuesta is placed between quotes without escaping, so callers pass inner quotes already
  // escaped, as test_clave does with \\\".
  return L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + respuesta + L"\"";
}

std::vector<std::string> CuerposEnviados(const std::wstring& ruta) {
  const std::wstring registro = NubeLocal::Registro(ruta);
  // Each wide character is narrowed to one byte; the pattern only matches ASCII hex digits, so the
  // match loses nothing.
  const std::string texto(registro.begin(), registro.end());
  std::vector<std::string> cuerpos;
  const std::regex patron("\"cuerpo_hex\": \"([0-9a-f]*)\"");
  for (auto i = std::sregex_iterator(texto.begin(), texto.end(), patron); i != std::sregex_iterator(); ++i) {
    const std::string hex = (*i)[1];
    std::string bytes;
    // Each pair of hex digits becomes one byte, so "7b22" gives {" and a lone trailing digit is
    // dropped by the k + 1 < size test.
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    cuerpos.push_back(bytes);
  }
  return cuerpos;
}
