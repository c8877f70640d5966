/*
 * The installer's cSQLite is built with no lock wait, extra-function errors not tolerated, the
 * installer form and "BEGIN TRANSACTION;". It opens with ClaveBaseConfig's key.
 */
#include "cSQLCipher.h"

#include "ArchivoConfig.h"

namespace {

OpcionesSQLite OpcionesInstalador() {
  OpcionesSQLite opciones;
  opciones.esperaBloqueoMs = 0;
  opciones.toleraFalloExtra = false;
  opciones.inicioTransaccion = L"BEGIN TRANSACTION;";
  opciones.formaInstalador = true;
  return opciones;
}

}  // namespace

cSQLCipher::cSQLCipher() : cSQLite(OpcionesInstalador()) {}

void cSQLCipher::Abrir(const std::wstring& ruta) { AbrirConClave(ruta, ClaveBaseConfig()); }
