// SQLCipher as the programs use it: "base.dll" loaded by file name at run time, on real files;
// and files keyed by the LibTomCrypt build it replaced ("base-ltc.dll", built for the benchmark)
// open in it and back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "App.h"
#include "CarpetaTemporal.h"
#include "MotorSQLite.h"

namespace {

// Opaque handle types; only pointers to them cross into the library.
struct sqlite3;
struct sqlite3_stmt;
// SQLite's SQLITE_OK, SQLITE_ROW and SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, written out
// because no SQLite header is included.
constexpr int kOk = 0;
constexpr int kRow = 100;
constexpr int kOpenReadWriteCreate = 0x02 | 0x04;

// Loads a library by file name from the program's own folder and frees it on destruction. Every
// call below is looked up through GetProcAddress.
class Biblioteca {
 public:
  explicit Biblioteca(const wchar_t* archivo = L"base.dll")
      : modulo_(LoadLibraryW((App::Path() + L"\\" + archivo).c_str())) {}
  ~Biblioteca() {
    if (modulo_) FreeLibrary(modulo_);
  }
  bool Cargada() const { return modulo_ != nullptr; }
  // Gives null when the entry is absent; the export test checks this without throwing.
  FARPROC Entrada(const char* nombre) const { return GetProcAddress(modulo_, nombre); }

  // A missing entry fails the test where it is met, rather than crashing at its call.
  template <typename F>
  F* Funcion(const char* nombre) const {
    FARPROC entrada = Entrada(nombre);
    if (!entrada) throw std::runtime_error(std::string("base.dll exports no ") + nombre);
    // The cast goes through void* because FARPROC and the target function type are unrelated
    // pointer types.
    return reinterpret_cast<F*>(reinterpret_cast<void*>(entrada));
  }

 private:
  HMODULE modulo_;
};

// One connection on a file, through the library's own entries.
class Conexion {
 public:
  // The library's init entries run before the open. The key is applied only when the open worked
  // and the key is not empty, so an empty key leaves the file unkeyed. resultado_ holds the open's
  // code, or the key's code when the key is applied.
  Conexion(const Biblioteca& base, const std::string& ruta, const std::string& clave) : base_(base) {
    base_.Funcion<int(const char*)>("sqlcipher_extra_init")(nullptr);
    base_.Funcion<int()>("sqlite3_initialize")();
    resultado_ = base_.Funcion<int(const char*, sqlite3**, int, const char*)>("sqlite3_open_v2")(
        ruta.c_str(), &db_, kOpenReadWriteCreate, nullptr);
    if (resultado_ == kOk && !clave.empty()) {
      resultado_ = base_.Funcion<int(sqlite3*, const void*, int)>("sqlite3_key")(
          db_, clave.data(), static_cast<int>(clave.size()));
    }
  }
  // Runs even after a failed open; sqlite3_close_v2 does nothing on a null handle.
  ~Conexion() { base_.Funcion<int(sqlite3*)>("sqlite3_close_v2")(db_); }

  int Resultado() const { return resultado_; }

  int Ejecutar(const char* sql) {
    return base_.Funcion<int(sqlite3*, const char*, void*, void*, char**)>("sqlite3_exec")(
        db_, sql, nullptr, nullptr, nullptr);
  }

  // The destructor value −1 is SQLITE_TRANSIENT, which makes SQLite copy the text during the bind.
  // The method returns the step's code, 101 (SQLITE_DONE) when the row went in.
  int InsertarTexto(const std::string& texto) {
    sqlite3_stmt* st = nullptr;
    Preparar("INSERT INTO t(texto) VALUES (?1)", &st);
    base_.Funcion<int(sqlite3_stmt*, int, const char*, int, void (*)(void*))>("sqlite3_bind_text")(
        st, 1, texto.c_str(), -1, reinterpret_cast<void (*)(void*)>(static_cast<intptr_t>(-1)));
    int r = base_.Funcion<int(sqlite3_stmt*)>("sqlite3_step")(st);
    base_.Funcion<int(sqlite3_stmt*)>("sqlite3_finalize")(st);
    return r;
  }

  // First column of the first row as text, or "" when the query fails.
  std::string Valor(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (Preparar(sql, &st) != kOk) return "";
    std::string valor;
    if (base_.Funcion<int(sqlite3_stmt*)>("sqlite3_step")(st) == kRow) {
      auto texto = base_.Funcion<const unsigned char*(sqlite3_stmt*, int)>("sqlite3_column_text")(st, 0);
      if (texto) valor = reinterpret_cast<const char*>(texto);
    }
    base_.Funcion<int(sqlite3_stmt*)>("sqlite3_finalize")(st);
    return valor;
  }

 private:
  // Length −1 reads the SQL up to its terminating NUL.
  int Preparar(const char* sql, sqlite3_stmt** st) {
    return base_.Funcion<int(sqlite3*, const char*, int, sqlite3_stmt**, const char**)>("sqlite3_prepare_v2")(
        db_, sql, -1, st, nullptr);
  }

  // Held by reference: the Biblioteca must outlive the connection, whose destructor still calls
  // into it.
  const Biblioteca& base_;
  sqlite3* db_ = nullptr;
  int resultado_ = -1;
};

// The first call returns the size including the terminator, so the string holds n − 1 bytes. The
// second call writes the terminator into the slot std::string keeps past its end. An empty input
// gives n = 1 and an empty string.
std::string Utf8(const std::wstring& texto) {
  int n = WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string salida(n - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, salida.data(), n, nullptr, nullptr);
  return salida;
}

// A missing entry fails with its own name, and the loop goes on to the rest.
TEST(BaseDll, ExportsEveryFunctionTheProgramsCall) {
  Biblioteca base;
  ASSERT_TRUE(base.Cargada());
  for (const char* nombre :
       {"sqlcipher_extra_init", "sqlite3_initialize", "sqlite3_open_v2", "sqlite3_key", "sqlite3_rekey",
        "sqlite3_exec", "sqlite3_prepare_v2", "sqlite3_bind_blob", "sqlite3_bind_double", "sqlite3_bind_int",
        "sqlite3_bind_int64", "sqlite3_bind_null", "sqlite3_bind_text", "sqlite3_bind_text16",
        "sqlite3_bind_parameter_count", "sqlite3_bind_parameter_index", "sqlite3_column_blob",
        "sqlite3_column_bytes", "sqlite3_column_double", "sqlite3_column_int", "sqlite3_column_int64",
        "sqlite3_column_text", "sqlite3_column_text16", "sqlite3_column_type", "sqlite3_column_name",
        "sqlite3_column_count", "sqlite3_step", "sqlite3_reset", "sqlite3_finalize",
        "sqlite3_clear_bindings", "sqlite3_changes", "sqlite3_last_insert_rowid", "sqlite3_errmsg",
        "sqlite3_close_v2", "sqlite3_busy_timeout", "sqlite3_free"}) {
    EXPECT_NE(base.Entrada(nombre), nullptr) << nombre;
  }
}

TEST(BaseDll, KeyedDatabaseReportsCipherAndKeepsNonAsciiText) {
  Biblioteca base;
  ASSERT_TRUE(base.Cargada());
  CarpetaTemporal carpeta;
  // sqlite3_open_v2 takes the path as UTF-8; the non-ASCII name checks that it works.
  const std::string ruta = Utf8(carpeta / L"cifrada ñ.db");
  const std::string texto = Utf8(L"Agencia Ñandú — año 2026 €");
  {
    Conexion db(base, ruta, "clave secreta");
    ASSERT_EQ(db.Resultado(), kOk);
    EXPECT_EQ(db.Valor("PRAGMA cipher_version;"), "4.5.5 community");
    ASSERT_EQ(db.Ejecutar("CREATE TABLE t(texto TEXT);"), kOk);
    ASSERT_EQ(db.InsertarTexto(texto), 101);
  }
  {
    Conexion db(base, ruta, "clave secreta");
    EXPECT_EQ(db.Valor("SELECT texto FROM t;"), texto);
  }
  // Open and key results are not checked here. Failure is expected at the first read of the
  // schema.
  for (const char* clave : {"", "otra clave"}) {
    Conexion db(base, ruta, clave);
    EXPECT_NE(db.Ejecutar("SELECT count(*) FROM sqlite_master;"), kOk) << "opened with '" << clave << "'";
  }
}

// sqlcipher_export copies the plain database into the attached one under its key, and reopening
// with "k" reads the row back.
TEST(BaseDll, ExportsAPlainCopyThroughSqlcipherExport) {
  Biblioteca base;
  CarpetaTemporal carpeta;
  const std::string plana = Utf8(carpeta / L"plana.db");
  const std::string cifrada = Utf8(carpeta / L"cifrada.db");
  {
    Conexion db(base, plana, "");
    ASSERT_EQ(db.Ejecutar("CREATE TABLE t(texto TEXT); INSERT INTO t VALUES ('uno');"), kOk);
    std::string adjuntar = "ATTACH DATABASE '" + cifrada + "' AS cifrada KEY 'k';";
    ASSERT_EQ(db.Ejecutar(adjuntar.c_str()), kOk);
    ASSERT_EQ(db.Ejecutar("SELECT sqlcipher_export('cifrada'); DETACH DATABASE cifrada;"), kOk);
  }
  Conexion db(base, cifrada, "k");
  EXPECT_EQ(db.Valor("SELECT texto FROM t;"), "uno");
}

// Users upgrading keep the files the LibTomCrypt base.dll wrote, in both key forms: the UTF-8
// key and the installer's legacy form. Each build reads what the other wrote.
TEST(BaseDll, FilesKeyedByEitherProviderOpenInTheOther) {
  Biblioteca openssl;
  Biblioteca libtomcrypt(L"base-ltc.dll");
  ASSERT_TRUE(openssl.Cargada());
  ASSERT_TRUE(libtomcrypt.Cargada());
  CarpetaTemporal carpeta;
  const std::wstring clave = L"Año ñandú 2026";
  const std::string texto = Utf8(L"Agencia Ñandú — año 2026 €");
  const struct {
    const char* forma;
    std::string bytes;
  } formas[] = {{"UTF-8", Utf8(clave)}, {"legacy", MotorSQLite::ClaveFormaVieja(clave)}};
  const struct {
    const char* sentido;
    const Biblioteca& escribe;
    const Biblioteca& lee;
  } sentidos[] = {{"LibTomCrypt to OpenSSL", libtomcrypt, openssl}, {"OpenSSL to LibTomCrypt", openssl, libtomcrypt}};
  int archivos = 0;
  for (const auto& forma : formas) {
    for (const auto& sentido : sentidos) {
      SCOPED_TRACE(std::string(sentido.sentido) + ", " + forma.forma + " key");
      // Each of the four pairings of key form and direction gets its own file, base1.db to
      // base4.db.
      const std::string ruta = Utf8(carpeta / (L"base" + std::to_wstring(++archivos) + L".db"));
      {
        // The writer closes at the end of this scope, before the reader opens the file.
        Conexion db(sentido.escribe, ruta, forma.bytes);
        ASSERT_EQ(db.Ejecutar("CREATE TABLE t(texto TEXT);"), kOk);
        ASSERT_EQ(db.InsertarTexto(texto), 101);
      }
      Conexion db(sentido.lee, ruta, forma.bytes);
      EXPECT_EQ(db.Valor("SELECT texto FROM t;"), texto);
    }
  }
}

}  // namespace
