// The local settings store on real files through the real base.dll: the tables, the Config
// rows with their defaults, and the files each earlier program left (plain, keyed by the
// installer in the legacy form, keyed with a key from the setting, unreadable).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "MotorSQLite.h"
#include "Settings.h"
#include "Texto.h"
#include "UsuarioPropio.h"

using namespace MotorSQLite;

namespace {

// The bytes the installer keys its files with for the built-in key under code page 1252 (see
// the connection tests of cSQLite).
const std::string kClaveInstalador("????\0\0\0\0", 8);

// Makes a file as the installer does: keyed, both tables, the launcher as app 1.
void CrearArchivo(const std::wstring& ruta, const std::string& clave) {
  IniciarMotor(true);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(TextoAUtf8(ruta).c_str(), &db, kAbrirLecturaEscrituraCrear, nullptr), kOk);
  if (!clave.empty()) sqlite3_key(db, clave.data(), static_cast<int>(clave.size()));
  const int rc = sqlite3_exec(db,
                              "CREATE TABLE IF NOT EXISTS Config (ID_Config INTEGER NOT NULL PRIMARY KEY,Valor TEXT);"
                              "CREATE TABLE IF NOT EXISTS Apps (ID_App INTEGER NOT NULL PRIMARY KEY,Nombre TEXT,"
                              "Version TEXT, Sha TEXT,Tam INTEGER);"
                              "INSERT INTO Apps VALUES (1, 'Quenvaro.exe', '5', 'ab', 1234);"
                              "INSERT INTO Config VALUES (0, 'ana');",
                              nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  ASSERT_EQ(rc, kOk);
}

std::wstring NombreApp1() { return BaseConfig->EscalarTexto(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(1)); }

class BaseConfigPrueba : public testing::Test {
 protected:
  std::wstring Ruta() const { return carpeta_ / L"quenvaro.ini"; }
  CarpetaTemporal carpeta_;
};

TEST_F(BaseConfigPrueba, FirstStartCreatesAPlainFileWithBothTables) {
  AbrirBaseConfig(carpeta_.Ruta());

  ASSERT_TRUE(BaseConfig->Abierta());
  EXPECT_FALSE(BaseConfig->Cifrada()) << "a missing file is created plain";
  EXPECT_TRUE(ExisteRuta(Ruta()));
  EXPECT_TRUE(BaseConfig->ExisteColumna(L"Config", L"Valor"));
  for (const wchar_t* columna : {L"ID_App", L"Nombre", L"Version", L"Sha", L"Tam"}) {
    EXPECT_TRUE(BaseConfig->ExisteColumna(L"Apps", columna));
  }
  EXPECT_EQ(CStr(LeerConfig(2, 1)), L"1");
  EXPECT_EQ(VarType(LeerConfig(2, 1)), vbLong) << "the default comes back as given";
  EXPECT_EQ(CStr(LeerConfig(0, L"")), L"");
}

TEST_F(BaseConfigPrueba, SettingsAreStoredAsTextAndReplaced) {
  AbrirBaseConfig(carpeta_.Ruta());
  GuardarConfig(2, 0);
  EXPECT_EQ(VarType(LeerConfig(2, 1)), vbString);
  EXPECT_EQ(CStr(LeerConfig(2, 1)), L"0");

  GuardarConfig(3, L"C:\\Salida\\PDF");
  GuardarConfig(3, L"D:\\Otra carpeta ñ");
  EXPECT_EQ(CStr(LeerConfig(3, L"")), L"D:\\Otra carpeta ñ");
  EXPECT_EQ(CLng(BaseConfig->Escalar(L"SELECT count(*) FROM Config WHERE ID_Config = 3;")), 1);

  // What was written survives a new start.
  BaseConfig->Cerrar();
  AbrirBaseConfig(carpeta_.Ruta());
  EXPECT_EQ(CStr(LeerConfig(3, L"")), L"D:\\Otra carpeta ñ");
  EXPECT_EQ(CStr(LeerConfig(2, 1)), L"0");
}

TEST_F(BaseConfigPrueba, AppsRowsReadBack) {
  AbrirBaseConfig(carpeta_.Ruta());
  BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
                                Arreglo({Variant(20), Variant(L"Declaraciones.exe"), Variant(3), Variant(4096),
                                         Variant(L"AB12")}));
  const auto filas = BaseConfig->Consultar(L"SELECT Nombre, Version, Tam, Sha FROM Apps WHERE ID_App = ?;", Variant(20));
  ASSERT_EQ(filas->Count(), 1);
  const auto fila = filas->Item(1).Como<Collection>();
  EXPECT_EQ(CStr(fila->Item(L"Nombre")), L"Declaraciones.exe");
  EXPECT_EQ(VarType(fila->Item(L"Version")), vbString) << "Version has text affinity";
  EXPECT_EQ(CStr(fila->Item(L"Version")), L"3");
  EXPECT_EQ(CLng(fila->Item(L"Tam")), 4096);
  EXPECT_EQ(CStr(fila->Item(L"Sha")), L"AB12") << "the digest keeps its case";
}

// The key is written to a per-user key of this test's own: the programs that run at the same
// time read the shared one, and opening with another key would fail there.
TEST_F(BaseConfigPrueba, KeyComesFromItsSettingWithTheBuiltInKeyAsDefault) {
  CrearArchivo(Ruta(), kClaveInstalador);
  TrazaCapturada traza;
  AbrirBaseConfig(carpeta_.Ruta());

  ASSERT_TRUE(BaseConfig->Abierta()) << Estrecho(BaseConfig->UltimoError());
  EXPECT_TRUE(BaseConfig->Cifrada());
  EXPECT_TRUE(BaseConfig->ClaveVieja()) << "the installer's file opens in the legacy form of the default key";
  EXPECT_EQ(NombreApp1(), L"Quenvaro.exe");
  EXPECT_EQ(CStr(LeerConfig(0, L"")), L"ana");

  CarpetaTemporal otra;
  CrearArchivo(otra / L"quenvaro.ini", TextoAUtf8(L"Otra clave 'de prueba'"));
  std::wstring clave;
  {
    UsuarioPropio usuario;
    SaveSetting(L"Quenvaro", L"Base", L"Clave", L"Otra clave 'de prueba'");
    clave = ClaveBaseConfig();
    AbrirBaseConfig(otra.Ruta());
  }

  EXPECT_EQ(clave, L"Otra clave 'de prueba'");
  ASSERT_TRUE(BaseConfig->Abierta()) << Estrecho(BaseConfig->UltimoError());
  EXPECT_TRUE(BaseConfig->Cifrada());
  EXPECT_FALSE(BaseConfig->ClaveVieja());
  EXPECT_EQ(NombreApp1(), L"Quenvaro.exe");
  EXPECT_EQ(ClaveBaseConfig(), L"qE7wuB5z");
  EXPECT_NE(traza.Texto().find(L"abierta con la clave del Instalador viejo"), std::wstring::npos);
  EXPECT_EQ(traza.Texto().find(L"qE7wuB5z"), std::wstring::npos) << "the key is never traced";
  EXPECT_EQ(traza.Texto().find(L"Otra clave"), std::wstring::npos);
}

TEST_F(BaseConfigPrueba, UnreadableFileLeavesEverySettingAtItsDefault) {
  EscribirArchivo(Ruta(), std::string(3000, 'x'));
  AbrirBaseConfig(carpeta_.Ruta());

  EXPECT_FALSE(BaseConfig->Abierta());
  EXPECT_EQ(CStr(LeerConfig(2, 1)), L"1");
  GuardarConfig(2, 0);
  EXPECT_EQ(CStr(LeerConfig(2, 1)), L"1");
  EXPECT_EQ(BaseConfig->UltimoError(), L"BD no abierta");
  EXPECT_EQ(BaseConfig->UltimoError().find(L"qE7wuB5z"), std::wstring::npos);
}

}  // namespace
