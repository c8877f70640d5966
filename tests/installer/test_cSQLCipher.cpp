// The installer's database class on real files through the real base.dll: the file it makes
// is keyed in the legacy form that the main program's cSQLite opens, and files in any other
// form do not open.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Apoyo.h"
#include "ArchivoConfig.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "cSQLCipher.h"
#include "cSQLite.h"

namespace {

// INSERT OR REPLACE keyed on ID_App: inserting id 1 a second time replaces that row, as the round
// trip checks.
constexpr wchar_t kInsertarApp[] = L"INSERT OR REPLACE INTO Apps (ID_App, Nombre, Version, Tam, Sha) VALUES (?,?,?,?,?);";

// The five values follow the statement's column order, and only the id and name vary.
Variant Fila(int id, const wchar_t* nombre) {
  return Arreglo({Variant(id), Variant(nombre), Variant(29), Variant(4096), Variant(L"ab12")});
}

std::wstring Nombre(cSQLite& db, int id) {
  return db.EscalarTexto(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(id));
}

class cSQLCipherPrueba : public testing::Test {
 protected:
  // Closes the global BaseConfig after every case, including one cut short by an ASSERT.
  void TearDown() override { CerrarBase(); }
  std::wstring Ruta() const { return carpeta_ / kArchivoConfig; }
  CarpetaTemporal carpeta_;
};

// The round trip runs in order. The installer writes row 1, the main program opens the file with
// the key, sees the legacy form and adds row 20, and the installer reopens the file and sees both
// rows.
TEST_F(cSQLCipherPrueba, MakesALegacyKeyedFileThatTheMainProgramOpensAndBack) {
  AbrirBaseConfig(carpeta_.Ruta());
  ASSERT_TRUE(BaseConfig->Abierta()) << Estrecho(BaseConfig->UltimoError());
  ASSERT_GE(BaseConfig->EjecutarInsercion(kInsertarApp, Fila(1, L"Quenvaro.exe")), 0);
  CerrarBase();

  cSQLite principal;
  ASSERT_TRUE(principal.AbrirConClave(Ruta(), ClaveBaseConfig())) << Estrecho(principal.UltimoError());
  EXPECT_TRUE(principal.ClaveVieja()) << "the installer keys its files in the legacy form";
  EXPECT_TRUE(principal.Cifrada());
  EXPECT_EQ(Nombre(principal, 1), L"Quenvaro.exe");
  ASSERT_GE(principal.EjecutarInsercion(kInsertarApp, Fila(20, L"Modulo.exe")), 0);
  principal.Cerrar();

  // Opening without a key must fail, showing that the file is encrypted.
  EXPECT_FALSE(cSQLite().AbrirSinClave(Ruta())) << "the file is not plain";

  AbrirBaseConfig(carpeta_.Ruta() + L"\\");
  ASSERT_TRUE(BaseConfig->Abierta()) << "a trailing backslash names the same folder";
  EXPECT_EQ(Nombre(*BaseConfig, 20), L"Modulo.exe");
  ASSERT_GE(BaseConfig->EjecutarInsercion(kInsertarApp, Fila(1, L"Otro.exe")), 0);
  EXPECT_EQ(Nombre(*BaseConfig, 1), L"Otro.exe") << "the row of app 1 is replaced";
  // Rows 1 and 20 remain, since row 1 was replaced and not added.
  EXPECT_EQ(BaseConfig->EscalarTexto(L"SELECT count(*) FROM Apps;"), L"2");
}

struct Ajeno {
  const char* nombre;
  std::wstring clave;  // empty: plain
};

void PrintTo(const Ajeno& ajeno, std::ostream* os) { *os << ajeno.nombre; }

class ArchivosAjenos : public cSQLCipherPrueba, public testing::WithParamInterface<Ajeno> {};

// The main program makes the file either plain or with a different key. The installer's class must
// refuse it with rc=26, and every later statement must fail with "BD no abierta".
TEST_P(ArchivosAjenos, DoNotOpenAndLaterStatementsFail) {
  {
    cSQLite principal;
    ASSERT_TRUE(principal.AbrirConClave(Ruta(), GetParam().clave));
    ASSERT_TRUE(principal.Ejecutar(kTablaApps));
  }
  cSQLCipher db;
  EXPECT_FALSE(db.AbrirConClave(Ruta(), ClaveBaseConfig()));
  EXPECT_EQ(db.UltimoError(), L"Clave incorrecta o BD corrupta (rc=26)");

  AbrirBaseConfig(carpeta_.Ruta());
  EXPECT_FALSE(BaseConfig->Abierta());
  EXPECT_LT(BaseConfig->EjecutarInsercion(kInsertarApp, Fila(1, L"Quenvaro.exe")), 0);
  EXPECT_FALSE(BaseConfig->Ejecutar(kTablaConfig));
  EXPECT_EQ(BaseConfig->UltimoError(), L"BD no abierta");
}

INSTANTIATE_TEST_SUITE_P(Casos, ArchivosAjenos,
                         testing::Values(Ajeno{"plain", L""}, Ajeno{"standard_key", L"qE7wuB5z"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(cSQLCipherPrueba, AFileThatCannotBeMadeReportsTheEngineCode) {
  cSQLCipher db;
  EXPECT_FALSE(db.AbrirConClave(carpeta_ / L"no-existe\\quenvaro.ini", L"clave"));
  // The parent folder does not exist, so the file cannot be made and the message carries the
  // engine's numeric code.
  EXPECT_EQ(db.UltimoError(), L"Error abriendo: 14");
  EXPECT_FALSE(db.Abierta());
}

TEST_F(cSQLCipherPrueba, LongIntegersAndBooleansAreBoundAsTheirText) {
  AbrirBaseConfig(carpeta_.Ruta());
  ASSERT_TRUE(BaseConfig->Abierta());
  // 5000000000 is beyond the 32-bit integer range; it and booleans are expected to bind as text,
  // while a small int binds as an integer.
  EXPECT_EQ(BaseConfig->EscalarTexto(L"SELECT typeof(?);", Variant(5000000000LL)), L"text");
  EXPECT_EQ(BaseConfig->EscalarTexto(L"SELECT ?;", Variant(5000000000LL)), L"5000000000");
  EXPECT_EQ(BaseConfig->EscalarTexto(L"SELECT typeof(?);", Variant(true)), L"text");
  EXPECT_EQ(BaseConfig->EscalarTexto(L"SELECT typeof(?);", Variant(7)), L"integer");
}

}  // namespace
