// modInicio: access to the local settings store.
#include "BaseConfig.h"

#include "Settings.h"

namespace {

constexpr wchar_t kArchivo[] = L"quenvaro.ini";

constexpr wchar_t kTablaConfig[] = L"CREATE TABLE IF NOT EXISTS Config (ID_Config INTEGER NOT NULL PRIMARY KEY,Valor TEXT);";
constexpr wchar_t kTablaApps[] =
    L"CREATE TABLE IF NOT EXISTS Apps (ID_App INTEGER NOT NULL PRIMARY KEY,Nombre TEXT,Version TEXT, Sha TEXT,Tam INTEGER);";

// The key's setting; its default is the key every existing file was made with.
constexpr wchar_t kAplicacion[] = L"Quenvaro";
constexpr wchar_t kSeccion[] = L"Base";
constexpr wchar_t kClave[] = L"Clave";
constexpr wchar_t kClavePredeterminada[] = L"qE7wuB5z";

}  // namespace

std::shared_ptr<cSQLite> BaseConfig;

std::wstring ClaveBaseConfig() {
  const std::wstring clave = GetSetting(kAplicacion, kSeccion, kClave, kClavePredeterminada);
  return clave.empty() ? kClavePredeterminada : clave;
}

void AbrirBaseConfig(const std::wstring& carpeta) {
  const std::wstring ruta = carpeta + L"\\" + kArchivo;
  BaseConfig = std::make_shared<cSQLite>();
  BaseConfig->Abrir(ruta, L"");
  if (!BaseConfig->Abierta()) {
    // A fresh object: the first one closes itself as it goes.
    BaseConfig = std::make_shared<cSQLite>();
    BaseConfig->Abrir(ruta, ClaveBaseConfig());
  }
  BaseConfig->Ejecutar(kTablaConfig);
  BaseConfig->Ejecutar(kTablaApps);
}

Variant LeerConfig(int16_t idConfig, const Variant& predeterminado) {
  if (!BaseConfig) return predeterminado;
  Variant valor = BaseConfig->Escalar(L"SELECT Valor FROM Config WHERE ID_Config = ?", Variant(idConfig));
  return valor.IsNull() ? predeterminado : valor;
}

void GuardarConfig(int16_t idConfig, const Variant& valor) {
  if (!BaseConfig) return;
  BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Config (ID_Config,Valor) VALUES(?,?)",
                                Arreglo({Variant(idConfig), valor}));
}
