// modInicio: access to the local settings store.
#include "BaseConfig.h"

// Shared by LeerConfig and GuardarConfig; both treat a null pointer as an unusable store.
std::shared_ptr<cSQLite> BaseConfig;

void AbrirBaseConfig(const std::wstring& carpeta) {
  const std::wstring ruta = carpeta + L"\\" + kArchivoConfig;
  BaseConfig = std::make_shared<cSQLite>();
  BaseConfig->Abrir(ruta, L"");
  // The plain open failed, so the file is opened again with the key.
  if (!BaseConfig->Abierta()) {
    // A fresh object: the first one closes itself as it goes.
    BaseConfig = std::make_shared<cSQLite>();
    BaseConfig->Abrir(ruta, ClaveBaseConfig());
  }
  // Both tables are created after whichever open was made.
  BaseConfig->Ejecutar(kTablaConfig);
  BaseConfig->Ejecutar(kTablaApps);
}

// A missing row and a NULL Valor both give predeterminado.
Variant LeerConfig(int16_t idConfig, const Variant& predeterminado) {
  if (!BaseConfig) return predeterminado;
  Variant valor = BaseConfig->Escalar(L"SELECT Valor FROM Config WHERE ID_Config = ?", Variant(idConfig));
  return valor.IsNull() ? predeterminado : valor;
}

bool GuardarConfig(int16_t idConfig, const Variant& valor) {
  if (!BaseConfig) return false;
  return BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Config (ID_Config,Valor) VALUES(?,?)",
                                       Arreglo({Variant(idConfig), valor})) >= 0;
}
