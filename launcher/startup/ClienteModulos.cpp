/*
 * Forwards each request to the bound cInternet, ignoring the reply status and passing an empty
 * text and 0 to the download.
 */
#include "ClienteModulos.h"

#include "cInternet.h"

std::shared_ptr<Dictionary> ClienteModulosInternet::ObtenerJson(const std::wstring& ruta) {
  long estado = 0;
  return cliente_.ObtenerJson(ruta, estado);
}

bool ClienteModulosInternet::DescargarArchivo(const std::wstring& ruta, const std::wstring& destino) {
  return cliente_.DescargarArchivo(ruta, destino, L"", 0);
}
