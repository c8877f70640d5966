// cSQLite's connection on real files through the real base.dll: key forms and fallbacks,
// converting a plain file, re-keying, waiting for another connection's lock.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>

#include "CarpetaTemporal.h"
#include "Err.h"
#include "Manija.h"
#include "MotorSQLite.h"
#include "Proceso.h"
#include "Texto.h"
#include "cSQLite.h"

using namespace MotorSQLite;

namespace {

// The program's database key, and the bytes the installer keys its files with for it under
// code page 1252: "qE", "7w", "uB", "5z" packed into one UTF-16 character each are not in the
// code page and become "?", the zero byte and padding give four zeros.
const std::wstring kClave = L"qE7wuB5z";
const std::string kClaveViejaBytes("????\0\0\0\0", 8);

enum class Forma { Ninguna, Plana, Estandar, Vieja, Ilegible };

const char* Nombre(Forma forma) {
  switch (forma) {
    case Forma::Ninguna: return "missing";
    case Forma::Plana: return "plain";
    case Forma::Estandar: return "standard key";
    case Forma::Vieja: return "legacy key";
    case Forma::Ilegible: return "unreadable";
  }
  return "";
}

// Straight engine calls, independent of the class under test.
class Conexion {
 public:
  Conexion(const std::wstring& ruta, const std::string& clave, int banderas = kAbrirLecturaEscrituraCrear) {
    IniciarMotor(true);
    resultado_ = sqlite3_open_v2(TextoAUtf8(ruta).c_str(), &db_, banderas, nullptr);
    if (resultado_ == kOk && !clave.empty()) sqlite3_key(db_, clave.data(), static_cast<int>(clave.size()));
  }
  ~Conexion() { sqlite3_close_v2(db_); }
  int Ejecutar(const char* sql) {
    return resultado_ != kOk ? resultado_ : sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
  int resultado_;
};

void Crear(Forma forma, const std::wstring& ruta, const std::wstring& clave) {
  if (forma == Forma::Ninguna) return;
  if (forma == Forma::Ilegible) {
    EscribirArchivo(ruta, std::string(3000, 'x'));
    return;
  }
  const std::string bytes = forma == Forma::Plana ? "" : forma == Forma::Estandar ? TextoAUtf8(clave) : kClaveViejaBytes;
  Conexion db(ruta, bytes);
  ASSERT_EQ(db.Ejecutar("CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('dato');"), kOk);
}

// In which form a file reads, tried with the given key.
Forma FormaDe(const std::wstring& ruta, const std::wstring& clave) {
  if (!ExisteRuta(ruta)) return Forma::Ninguna;
  for (auto [forma, bytes] : {std::pair{Forma::Plana, std::string()}, std::pair{Forma::Estandar, TextoAUtf8(clave)},
                              std::pair{Forma::Vieja, kClaveViejaBytes}}) {
    Conexion db(ruta, bytes, 0x02);
    if (db.Ejecutar("SELECT count(*) FROM sqlite_master;") == kOk) return forma;
  }
  return Forma::Ilegible;
}

struct CasoApertura {
  const char* caso;
  Forma antes;
  std::wstring archivo;
  std::wstring clave;
  bool abierta;
  bool cifrada;
  bool claveVieja;
  std::wstring error;  // "<ruta>" stands for the file's path
  Forma despues;
};

// The key the file was made with: a wrong or missing key opens a file keyed with kClave.
std::wstring ClaveDelArchivo(const CasoApertura& caso) {
  return caso.clave.empty() || caso.clave == L"otra" ? kClave : caso.clave;
}

void PrintTo(const CasoApertura& caso, std::ostream* os) { *os << caso.caso; }

class Apertura : public testing::TestWithParam<CasoApertura> {};

TEST_P(Apertura, OpensWithTheFittingKeyFormAndLeavesNoSideFiles) {
  const CasoApertura& caso = GetParam();
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / caso.archivo;
  Crear(caso.antes, ruta, ClaveDelArchivo(caso));
  cSQLite db;

  EXPECT_EQ(db.AbrirConClave(ruta, caso.clave), caso.abierta);

  EXPECT_EQ(db.Abierta(), caso.abierta);
  EXPECT_EQ(db.Cifrada(), caso.cifrada);
  EXPECT_EQ(db.ClaveVieja(), caso.claveVieja);
  std::wstring error = caso.error;
  if (size_t p = error.find(L"<ruta>"); p != std::wstring::npos) error.replace(p, 6, ruta);
  EXPECT_EQ(db.UltimoError(), error);
  EXPECT_EQ(db.Ruta(), ruta);
  if (caso.abierta) {
    EXPECT_TRUE(db.Ejecutar(L"CREATE TABLE IF NOT EXISTS t(x TEXT);")) << db.UltimoError();
    EXPECT_TRUE(db.Ejecutar(L"SELECT * FROM t;")) << db.UltimoError();
  }
  db.Cerrar();
  EXPECT_FALSE(db.Abierta());
  EXPECT_EQ(Nombre(FormaDe(ruta, ClaveDelArchivo(caso))), Nombre(caso.despues));
  EXPECT_FALSE(ExisteRuta(ruta + L".cifrando"));
  EXPECT_FALSE(ExisteRuta(ruta + L".sincifrar.bak"));
}

const std::wstring kSinClave = L"La base esta cifrada o danada (falta la clave)";
const std::wstring kIlegible = L"No se pudo leer la base (rc=26)";
const std::wstring kIncorrecta = L"Clave incorrecta o base danada: <ruta>";

INSTANTIATE_TEST_SUITE_P(
    cSQLite, Apertura,
    testing::Values(
        CasoApertura{"MissingNoKey", Forma::Ninguna, L"q.ini", L"", true, false, false, L"", Forma::Plana},
        CasoApertura{"MissingKey", Forma::Ninguna, L"q.ini", kClave, true, true, false, L"", Forma::Estandar},
        CasoApertura{"MissingFolder", Forma::Ninguna, L"no\\q.ini", kClave, false, false, false,
                     L"Error abriendo <ruta> (rc=14)", Forma::Ninguna},
        CasoApertura{"PlainNoKey", Forma::Plana, L"q.ini", L"", true, false, false, L"", Forma::Plana},
        CasoApertura{"PlainKey", Forma::Plana, L"q.ini", kClave, true, true, false, kIlegible, Forma::Estandar},
        CasoApertura{"PlainQuotes", Forma::Plana, L"d'Ana \u00F1.ini", L"o'Brien \"x\"", true, true, false,
                     kIlegible, Forma::Estandar},
        CasoApertura{"StandardNoKey", Forma::Estandar, L"q.ini", L"", false, false, false, kSinClave,
                     Forma::Estandar},
        CasoApertura{"StandardKey", Forma::Estandar, L"q.ini", kClave, true, true, false, L"", Forma::Estandar},
        CasoApertura{"StandardQuotes", Forma::Estandar, L"d'Ana.ini", L"o'Brien", true, true, false, L"",
                     Forma::Estandar},
        CasoApertura{"StandardWrongKey", Forma::Estandar, L"q.ini", L"otra", false, false, false, kIncorrecta,
                     Forma::Estandar},
        CasoApertura{"LegacyNoKey", Forma::Vieja, L"q.ini", L"", false, false, false, kSinClave, Forma::Vieja},
        CasoApertura{"LegacyKey", Forma::Vieja, L"q.ini", kClave, true, true, true, kIlegible, Forma::Vieja},
        CasoApertura{"GarbageNoKey", Forma::Ilegible, L"q.ini", L"", false, false, false, kSinClave, Forma::Ilegible},
        CasoApertura{"GarbageKey", Forma::Ilegible, L"q.ini", kClave, false, false, false, kIncorrecta,
                     Forma::Ilegible}),
    [](const testing::TestParamInfo<CasoApertura>& info) { return std::string(info.param.caso); });

TEST(cSQLite, ConvertedPlainFileKeepsItsRowsAndDropsThePlainCopy) {
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / L"quenvaro.ini";
  const std::wstring traza = carpeta / L"traza.log";
  Crear(Forma::Plana, ruta, L"");
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", traza.c_str());
  {
    cSQLite db;
    ASSERT_TRUE(db.AbrirConClave(ruta, kClave));
  }
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", nullptr);
  cSQLite db;
  ASSERT_TRUE(db.AbrirConClave(ruta, kClave));
  EXPECT_TRUE(db.UltimoError().empty()) << db.UltimoError();
  ASSERT_TRUE(db.Preparar(L"SELECT x FROM t;"));
  ASSERT_TRUE(db.Paso());
  EXPECT_EQ(db.ColumnaTexto(0), L"dato");

  const std::vector<char> bytes = LeerArchivo(traza);
  const std::string lineas(bytes.begin(), bytes.end());
  EXPECT_NE(lineas.find("quenvaro.ini cifrada (copia en "), std::string::npos) << lineas;
  EXPECT_NE(lineas.find("copia sin cifrar borrada"), std::string::npos) << lineas;
  EXPECT_EQ(lineas.find(TextoAUtf8(kClave)), std::string::npos) << "the key is traced";
}

// A conversion cut short between its two renames (a crash, a power cut) leaves the data under
// a side name; the next open puts it back instead of creating an empty file.
TEST(cSQLite, OpenRecoversTheDataOfAConversionCutShort) {
  struct Caso {
    const char* que;
    Forma sinCifrar;  // what ".sincifrar.bak" holds
    Forma cifrando;   // what ".cifrando" holds
  } casos[] = {
      {"plain copy and finished export", Forma::Plana, Forma::Estandar},
      {"plain copy only", Forma::Plana, Forma::Ninguna},
      {"finished export only", Forma::Ninguna, Forma::Estandar},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    CarpetaTemporal carpeta;
    const std::wstring ruta = carpeta / L"quenvaro.ini";
    Crear(caso.sinCifrar, ruta + L".sincifrar.bak", kClave);
    Crear(caso.cifrando, ruta + L".cifrando", kClave);
    cSQLite db;
    ASSERT_TRUE(db.AbrirConClave(ruta, kClave)) << db.UltimoError();
    EXPECT_TRUE(db.Cifrada());
    EXPECT_EQ(db.EscalarTexto(L"SELECT x FROM t;"), L"dato") << db.UltimoError();
    db.Cerrar();
    EXPECT_EQ(Nombre(FormaDe(ruta, kClave)), Nombre(Forma::Estandar));
    EXPECT_FALSE(ExisteRuta(ruta + L".sincifrar.bak"));
    EXPECT_FALSE(ExisteRuta(ruta + L".cifrando"));
  }
}

// The object keeps no copy of a key once the engine has it: a short key's UTF-8 copy would
// sit in the object itself.
TEST(cSQLite, NoCopyOfTheKeyStaysInTheObject) {
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / L"q.ini";
  Crear(Forma::Vieja, ruta, kClave);
  cSQLite db;
  ASSERT_TRUE(db.AbrirConClave(ruta, kClave));
  ASSERT_TRUE(db.ClaveVieja());
  ASSERT_TRUE(db.ActualizarClaveVieja(kClave)) << db.UltimoError();
  const std::wstring nueva = L"k9#Zp";
  ASSERT_TRUE(db.CambiarClave(nueva)) << db.UltimoError();
  const std::string_view objeto(reinterpret_cast<const char*>(&db), sizeof db);
  EXPECT_EQ(objeto.find(TextoAUtf8(kClave)), std::string_view::npos);
  EXPECT_EQ(objeto.find(TextoAUtf8(nueva)), std::string_view::npos);
}

// Another program holds a file open without letting it be moved: the conversion gives up,
// the plain file stays in its place and open.
TEST(cSQLite, ConversionBlockedByAnotherProgramLeavesThePlainFileOpen) {
  struct Caso {
    const wchar_t* retenido;  // suffix of the path held open
    const wchar_t* error;
  } casos[] = {
      {L"", L"No se pudo renombrar la base sin cifrar (en uso por otra app?)"},
      {L".cifrando", L"No se pudo poner la base cifrada en su lugar"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.error);
    CarpetaTemporal carpeta;
    const std::wstring ruta = carpeta / L"quenvaro.ini";
    Crear(Forma::Plana, ruta, L"");
    HANDLE retenido = CreateFileW((ruta + caso.retenido).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(retenido, INVALID_HANDLE_VALUE);
    cSQLite db;
    EXPECT_TRUE(db.AbrirConClave(ruta, kClave));
    CloseHandle(retenido);

    EXPECT_TRUE(db.Abierta());
    EXPECT_FALSE(db.Cifrada());
    EXPECT_EQ(db.UltimoError(), std::wstring(L"Aviso: la base sigue sin cifrar (") + caso.error + L")");
    EXPECT_TRUE(db.Ejecutar(L"INSERT INTO t VALUES ('otro');")) << db.UltimoError();
    db.Cerrar();
    EXPECT_EQ(Nombre(FormaDe(ruta, kClave)), Nombre(Forma::Plana));
    EXPECT_FALSE(ExisteRuta(ruta + L".sincifrar.bak"));
  }
}

// The legacy form depends on the ANSI code page; the tests run with 1252.
TEST(cSQLite, FileKeyedInTheLegacyFormOpensAtTheLegacyStepAndMovesToTheStandardForm) {
  ASSERT_EQ(GetACP(), 1252u);
  struct Caso {
    std::wstring clave;
    std::string bytes;
  } casos[] = {
      {kClave, kClaveViejaBytes},
      {L"\" x", std::string("\x95x", 3)},  // '"' and ' ' make U+2022, the bullet at 0x95
      {L"\u00F1" L"1", std::string("?1", 3)},
  };
  for (const Caso& caso : casos) {
    CarpetaTemporal carpeta;
    const std::wstring ruta = carpeta / L"quenvaro.ini";
    {
      Conexion instalador(ruta, caso.bytes);
      ASSERT_EQ(instalador.Ejecutar("CREATE TABLE t(x TEXT);"), kOk);
    }
    cSQLite db;
    ASSERT_TRUE(db.AbrirConClave(ruta, caso.clave)) << db.UltimoError();
    EXPECT_TRUE(db.ClaveVieja());
    EXPECT_TRUE(db.Cifrada());
    ASSERT_TRUE(db.ActualizarClaveVieja(caso.clave)) << db.UltimoError();
    EXPECT_FALSE(db.ClaveVieja());
    EXPECT_FALSE(db.ActualizarClaveVieja(caso.clave)) << "only a legacy-keyed file is re-keyed";
    db.Cerrar();

    ASSERT_TRUE(db.AbrirConClave(ruta, caso.clave));
    EXPECT_FALSE(db.ClaveVieja());
    EXPECT_TRUE(db.UltimoError().empty()) << db.UltimoError();
  }
}

TEST(cSQLite, CambiarClaveReKeysTheOpenFile) {
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / L"quenvaro.ini";
  Crear(Forma::Estandar, ruta, kClave);
  cSQLite db;
  ASSERT_TRUE(db.AbrirConClave(ruta, kClave));
  ASSERT_TRUE(db.CambiarClave(L"nueva 'clave'")) << db.UltimoError();
  db.Cerrar();
  EXPECT_EQ(Nombre(FormaDe(ruta, L"nueva 'clave'")), Nombre(Forma::Estandar));
  EXPECT_FALSE(db.CambiarClave(L"otra")) << "closed";

  ASSERT_TRUE(db.AbrirConClave(ruta, L"nueva 'clave'"));
  const bool aceptada = db.CambiarClave(L"");
  EXPECT_EQ(aceptada, db.UltimoError().empty()) << db.UltimoError();
  db.Cerrar();
  EXPECT_TRUE(db.AbrirConClave(ruta, aceptada ? L"" : L"nueva 'clave'")) << db.UltimoError();
}

TEST(cSQLite, StateOfAClosedObject) {
  CarpetaTemporal carpeta;
  cSQLite db;
  db.Abrir(L"", kClave);
  EXPECT_FALSE(db.Abierta());
  EXPECT_TRUE(db.UltimoError().empty());
  EXPECT_EQ(db.VersionCifrado(), L"");
  EXPECT_FALSE(db.Ejecutar(L"SELECT 1;"));
  EXPECT_EQ(db.UltimoError(), L"BD no abierta");

  ASSERT_TRUE(db.AbrirSinClave(carpeta / L"q.ini"));
  EXPECT_EQ(db.VersionCifrado(), L"4.5.5 community");
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t(x); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
  EXPECT_EQ(db.UltimoId(), 2);
  EXPECT_EQ(db.Cambios(), 1);
  db.Cerrar();
  EXPECT_EQ(db.UltimoId(), 0);
  EXPECT_EQ(db.Cambios(), 0);
  EXPECT_EQ(db.Ruta(), carpeta / L"q.ini");
}

// Another connection holds the file exclusively as the open starts: the open waits for it instead
// of taking the locked file for a wrong key.
TEST(cSQLite, OpenWaitsForAnotherConnectionsLock) {
  for (const std::wstring& clave : {std::wstring(), kClave}) {
    SCOPED_TRACE(clave.empty() ? "plain" : "keyed");
    CarpetaTemporal carpeta;
    const std::wstring ruta = carpeta / L"quenvaro.ini";
    Crear(clave.empty() ? Forma::Plana : Forma::Estandar, ruta, clave);
    // The other connection holds the file until this one has started opening it; what the
    // other thread saw is checked here, not there.
    Manija bloqueada(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Manija abriendo(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bool retenida = false;
    std::thread otra([&] {
      cSQLite db;
      retenida = db.AbrirConClave(ruta, clave) && db.ComenzarExclusivo() &&
                 db.Ejecutar(L"INSERT INTO t VALUES ('de la otra');");
      SetEvent(bloqueada.Get());
      WaitForSingleObject(abriendo.Get(), INFINITE);
      db.Confirmar();
    });
    WaitForSingleObject(bloqueada.Get(), INFINITE);
    SetEvent(abriendo.Get());
    cSQLite db;
    const bool abierta = db.AbrirConClave(ruta, clave);
    otra.join();

    ASSERT_TRUE(retenida);
    ASSERT_TRUE(abierta) << db.UltimoError();
    EXPECT_FALSE(db.ClaveVieja());
    EXPECT_TRUE(db.UltimoError().empty()) << db.UltimoError();
    // The wait is set on the connection before the key is tried.
    EXPECT_EQ(db.EscalarTexto(L"PRAGMA busy_timeout;"), L"5000");
    EXPECT_EQ(db.EscalarTexto(L"SELECT count(*) FROM t;"), L"2");
  }
}

// Without "base.dll" beside the program the open raises error 53 (file not found) in the caller. A copy of
// this test program in a folder of its own runs the check.
TEST(cSQLite, MissingEngineRaisesFileNotFound) {
  if (GetEnvironmentVariableW(L"QUENVARO_PRUEBA_SIN_BASE", nullptr, 0) > 0) {
    cSQLite db;
    try {
      db.AbrirSinClave(L"q.ini");
      ADD_FAILURE() << "no error";
    } catch (const ErrorVB& error) {
      if (error.Number() == Err::kArchivoNoEncontrado) EscribirArchivo(L"error53", "");
    }
    return;
  }
  CarpetaTemporal carpeta;
  wchar_t programa[MAX_PATH];
  GetModuleFileNameW(nullptr, programa, MAX_PATH);
  const std::wstring copia = carpeta / L"copia.exe";
  ASSERT_TRUE(CopyFileW(programa, copia.c_str(), FALSE));
  SetEnvironmentVariableW(L"QUENVARO_PRUEBA_SIN_BASE", L"1");
  const std::string fallo = EjecutarCasoEnCopia(copia, L"cSQLite.MissingEngineRaisesFileNotFound", carpeta.Ruta());
  SetEnvironmentVariableW(L"QUENVARO_PRUEBA_SIN_BASE", nullptr);
  EXPECT_EQ(fallo, "");
  EXPECT_TRUE(ExisteRuta(carpeta / L"error53"));
}

}  // namespace
