/*
 * Owns the settings database: AbrirBaseConfig replaces BaseConfig with a newly opened file and its
 * tables, and CerrarBase ends it and drops it.
 */
#include "BaseConfig.h"

#include "App.h"
#include "ArchivoConfig.h"

std::unique_ptr<cSQLCipher> BaseConfig;

void AbrirBaseConfig(std::wstring carpeta) {
  if (carpeta.empty()) carpeta = App::Path();
  // Any trailing backslash is removed so that joining with "\\" below never doubles it; carpeta
  // cannot be empty by this point.
  if (carpeta.back() == L'\\') carpeta.pop_back();
  BaseConfig = std::make_unique<cSQLCipher>();
  BaseConfig->Abrir(carpeta + L"\\" + kArchivoConfig);
  // A file that does not open keeps why in UltimoError.
  if (!BaseConfig->Abierta()) return;
  BaseConfig->Ejecutar(kTablaConfig);
  BaseConfig->Ejecutar(kTablaApps);
}

void CerrarBase() {
  if (!BaseConfig) return;
  BaseConfig->Terminar();
  BaseConfig.reset();
}
