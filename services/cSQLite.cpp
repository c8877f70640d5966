// The connection: opening with a key and its fallbacks, converting a plain file, re-keying.
#include "cSQLite.h"

#include <windows.h>

#include <utility>

#include "Archivos.h"
#include "MotorSQLite.h"
#include "Texto.h"
#include "Traza.h"

using namespace MotorSQLite;

namespace {

// Opens the database file through the engine and tries the key in order: first in its standard
// form, then in the installer's legacy form (which sets claveVieja_), and finally, if the file
// opens with no key, encrypts the plain file in place with that key. Encryption exports to a
// temporary side file, renames the plain file to a backup and then moves the encrypted file onto
// the name. RecuperarConversionInterrumpida undoes a half-done pair of renames on the next open,
// and the backup is deleted only after the encrypted file has opened with its key. Each attempt
// goes through AbrirArchivo, which closes any earlier connection and proves the key by reading
// sqlite_master. MarcarAbierta then sets abierta_ and cifrada_.
constexpr wchar_t kSufijoTemporal[] = L".cifrando";
constexpr wchar_t kSufijoSinCifrar[] = L".sincifrar.bak";

std::wstring Codigo(int rc) { return std::to_wstring(rc); }

}  // namespace

cSQLite::cSQLite() : cSQLite(OpcionesSQLite{}) {}

cSQLite::cSQLite(OpcionesSQLite opciones) : opciones_(std::move(opciones)) {}

cSQLite::~cSQLite() { Terminar(); }

// An empty path does nothing. The result is dropped, so callers check Abierta and UltimoError.
void cSQLite::Abrir(const std::wstring& ruta, const std::wstring& clave) {
  if (!ruta.empty()) AbrirConClave(ruta, clave);
}

bool cSQLite::AbrirSinClave(const std::wstring& ruta) { return AbrirConClave(ruta, L""); }

bool cSQLite::AbrirConClave(const std::wstring& ruta, const std::wstring& clave) {
  if (abierta_) Cerrar();
  IniciarMotor(opciones_.toleraFalloExtra);
  ruta_ = ruta;
  ultimoError_.clear();
  // These flags are reset on every open, so one file's state does not carry over to the next.
  claveVieja_ = false;
  // The installer form makes a single attempt with the legacy key form. It has no recovery or
  // conversion and sets abierta_ directly.
  if (opciones_.formaInstalador) {
    abierta_ = AbrirArchivo(ruta, clave, true);
    return abierta_;
  }
  RecuperarConversionInterrumpida();
  // Existence is checked before the first open, because opening with the create flag creates the
  // file when it is missing.
  const bool existe = ExisteArchivo(ruta);

  if (AbrirArchivo(ruta, clave, false)) return MarcarAbierta(clave);
  // With an empty key or a new file, no fallback applies. An existing file that fails to open
  // without a key is encrypted or damaged.
  if (clave.empty() || !existe) {
    if (clave.empty() && existe) ultimoError_ = L"La base esta cifrada o danada (falta la clave)";
    return false;
  }
  if (AbrirArchivo(ruta, clave, true)) {
    claveVieja_ = true;
    Traza({L"cSQLite: " + ruta + L" abierta con la clave del Instalador viejo"});
    return MarcarAbierta(clave);
  }
  // This is the last fallback: if the file reads with no key, it is plain and can be converted.
  if (!AbrirArchivo(ruta, L"", false)) {
    ultimoError_ = L"Clave incorrecta o base danada: " + ruta;
    return false;
  }

  // The file is plain: encrypt it with the key.
  if (CifrarBase(clave)) {
    // The reopen with the key proves the conversion worked. Only then is the plain backup removed.
    if (AbrirArchivo(ruta, clave, false)) {
      BorrarCopiaSinCifrar();
      return MarcarAbierta(clave);
    }
    DevolverCopiaSinCifrar();
  }
  // CifrarBase closes the connection once it gets past ATTACH, and a failed reopen with the key
  // also leaves it closed. The file at the path is then plain, whether it is the original or the
  // restored copy, so it is opened without a key.
  if (!conexion_) AbrirArchivo(ruta, L"", false);
  if (!conexion_) return false;
  // The open succeeds, but the earlier reason is kept, wrapped in a warning.
  ultimoError_ = L"Aviso: la base sigue sin cifrar (" + ultimoError_ + L")";
  return MarcarAbierta(L"");
}

void cSQLite::Cerrar() {
  CerrarConexion();
  abierta_ = false;
}

bool cSQLite::ActualizarClaveVieja(const std::wstring& clave) {
  // This only applies after an open that fell back to the legacy key form. Once the re-key
  // succeeds, later opens succeed on the first attempt.
  if (!abierta_ || !claveVieja_) return false;
  if (CambiarClaveMotor(clave) != kOk) {
    ultimoError_ = MensajeError();
    return false;
  }
  claveVieja_ = false;
  return true;
}

bool cSQLite::CambiarClave(const std::wstring& nuevaClave) {
  if (!abierta_) return false;
  const int rc = CambiarClaveMotor(nuevaClave);
  if (rc != kOk) ultimoError_ = MensajeError();
  return rc == kOk;
}

// sqlite3_changes counts the rows touched by the last INSERT, UPDATE or DELETE on this connection.
int32_t cSQLite::Cambios() { return conexion_ ? sqlite3_changes(conexion_) : 0; }

int64_t cSQLite::UltimoId() { return conexion_ ? sqlite3_last_insert_rowid(conexion_) : 0; }

std::wstring cSQLite::VersionCifrado() {
  if (!conexion_) return L"";
  SentenciaPropia sentencia(conexion_, "PRAGMA cipher_version;");
  if (sentencia.Resultado() != kOk || sqlite3_step(sentencia.get()) != kFila) return L"";
  return CadenaDePuntero(reinterpret_cast<const char*>(sqlite3_column_text(sentencia.get(), 0)));
}

// The destructor calls this method, so exceptions are swallowed here and never leave the
// destructor.
void cSQLite::Terminar() {
  try {
    Cerrar();
  } catch (...) {
  }
}

bool cSQLite::AbrirArchivo(const std::wstring& ruta, const std::wstring& clave, bool formaVieja) {
  // Each attempt starts from no connection, so a failed attempt leaves conexion_ null.
  CerrarConexion();
  int rc = sqlite3_open_v2(TextoAUtf8(ruta).c_str(), &conexion_, kAbrirLecturaEscrituraCrear, nullptr);
  if (rc != kOk) {
    ultimoError_ = opciones_.formaInstalador ? L"Error abriendo: " + Codigo(rc)
                                             : L"Error abriendo " + ruta + L" (rc=" + Codigo(rc) + L")";
    // sqlite3_open_v2 can return a handle even when it fails, and that handle must still be
    // closed.
    CerrarConexion();
    return false;
  }
  // Set before the key probe, so that a file another program locks for a moment is not taken
  // for a wrong key.
  if (opciones_.esperaBloqueoMs > 0) sqlite3_busy_timeout(conexion_, opciones_.esperaBloqueoMs);
  if (!clave.empty()) {
    std::string bytes = formaVieja ? ClaveFormaVieja(clave) : TextoAUtf8(clave);
    sqlite3_key(conexion_, bytes.data(), static_cast<int>(bytes.size()));
    SecureZeroMemory(bytes.data(), bytes.size());
  }
  // A key is applied only when the file is first read. This schema read is what fails when the key
  // is wrong or the form is wrong.
  rc = sqlite3_exec(conexion_, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  if (rc != kOk) {
    ultimoError_ = (opciones_.formaInstalador ? L"Clave incorrecta o BD corrupta (rc=" : L"No se pudo leer la base (rc=") +
                   Codigo(rc) + L")";
    CerrarConexion();
    return false;
  }
  return true;
}

bool cSQLite::MarcarAbierta(const std::wstring& clave) {
  abierta_ = true;
  const bool conClave = !clave.empty();
  const bool motorCifra = !VersionCifrado().empty();
  cifrada_ = conClave && motorCifra;
  // When the engine has no encryption, the key has no effect. The open still succeeds, with this
  // warning in UltimoError.
  if (conClave && !cifrada_) ultimoError_ = L"Aviso: base.dll no tiene cifrado activo; la base NO esta cifrada";
  return true;
}

bool cSQLite::CifrarBase(const std::wstring& clave) {
  if (VersionCifrado().empty()) {
    ultimoError_ = L"base.dll sin cifrado";
    return false;
  }
  const std::wstring temporal = ruta_ + kSufijoTemporal;
  const std::wstring sinCifrar = ruta_ + kSufijoSinCifrar;
  // A temporary file left by an earlier run is removed, so ATTACH starts a fresh file.
  DeleteFileW(temporal.c_str());

  // Path and key go in as parameters: a quote in either is just a character.
  {
    SentenciaPropia adjuntar(conexion_, "ATTACH DATABASE ?1 AS cifrada KEY ?2;");
    const std::string ruta8 = TextoAUtf8(temporal);
    std::string clave8 = TextoAUtf8(clave);
    int rc = adjuntar.Resultado();
    if (rc == kOk) {
      sqlite3_bind_text(adjuntar.get(), 1, ruta8.data(), static_cast<int>(ruta8.size()), kCopiar);
      sqlite3_bind_text(adjuntar.get(), 2, clave8.data(), static_cast<int>(clave8.size()), kCopiar);
      // Success is a step that returns done. Otherwise sqlite3_reset returns the step's error
      // code.
      rc = sqlite3_step(adjuntar.get()) == kHecho ? kOk : sqlite3_reset(adjuntar.get());
    }
    // The key copy is wiped whatever the outcome. The bindings were made with kCopiar.
    SecureZeroMemory(clave8.data(), clave8.size());
    if (rc != kOk) {
      ultimoError_ = MensajeError();
      Traza({L"SQLITE error: " + ultimoError_});
      return false;
    }
  }
  // DETACH runs even after a failed export, and the connection is closed because an open file
  // cannot be renamed.
  const bool exportada = EjecutarDirecto(L"SELECT sqlcipher_export('cifrada');");
  EjecutarDirecto(L"DETACH DATABASE cifrada;");
  CerrarConexion();
  if (!exportada) {
    DeleteFileW(temporal.c_str());
    return false;
  }

  // The plain file becomes the backup before the encrypted file takes its name. If that second
  // move fails, the backup is put back.
  DeleteFileW(sinCifrar.c_str());
  if (!MoveFileExW(ruta_.c_str(), sinCifrar.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ultimoError_ = L"No se pudo renombrar la base sin cifrar (en uso por otra app?)";
    DeleteFileW(temporal.c_str());
    return false;
  }
  if (!MoveFileExW(temporal.c_str(), ruta_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    MoveFileExW(sinCifrar.c_str(), ruta_.c_str(), MOVEFILE_REPLACE_EXISTING);
    ultimoError_ = L"No se pudo poner la base cifrada en su lugar";
    return false;
  }
  Traza({L"cSQLite: " + ruta_ + L" cifrada (copia en " + sinCifrar + L")"});
  return true;
}

// A conversion cut short between its two renames leaves the file away from its name: the
// plain copy (whole until the encrypted one is in place) or else the finished encrypted one
// goes back, so the open finds the data instead of creating an empty file.
void cSQLite::RecuperarConversionInterrumpida() {
  // Recovery runs only when the main file is missing.
  if (ExisteArchivo(ruta_)) return;
  for (const std::wstring& sobrante : {ruta_ + kSufijoSinCifrar, ruta_ + kSufijoTemporal}) {
    // A flag of 0 never overwrites; the plain copy is tried first because it stays whole.
    if (ExisteArchivo(sobrante) && MoveFileExW(sobrante.c_str(), ruta_.c_str(), 0)) {
      Traza({L"cSQLite: " + ruta_ + L" recuperada de " + sobrante});
      return;
    }
  }
}

// The plain copy holds the settings in clear (the last password among them); once the
// encrypted file has opened with its key it has no further use.
void cSQLite::BorrarCopiaSinCifrar() {
  const std::wstring sinCifrar = ruta_ + kSufijoSinCifrar;
  if (DeleteFileW(sinCifrar.c_str())) {
    Traza({L"cSQLite: copia sin cifrar borrada: " + sinCifrar});
  } else {
    Traza({L"cSQLite: no se pudo borrar la copia sin cifrar: " + sinCifrar});
  }
}

// The encrypted file did not open with its key: the plain file goes back in its place.
void cSQLite::DevolverCopiaSinCifrar() {
  const std::wstring sinCifrar = ruta_ + kSufijoSinCifrar;
  if (MoveFileExW(sinCifrar.c_str(), ruta_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    Traza({L"cSQLite: " + ruta_ + L" devuelta sin cifrar"});
  }
}

void cSQLite::CerrarConexion() {
  // The current statement is finalized before the connection is closed, and conexion_ is always
  // left null.
  FinalizarSentencia();
  if (conexion_) sqlite3_close_v2(conexion_);
  conexion_ = nullptr;
}

// This does not check abierta_, so it can run during the open before MarcarAbierta.
bool cSQLite::EjecutarDirecto(const std::wstring& sql) {
  if (!conexion_) {
    ultimoError_ = L"BD no abierta";
    return false;
  }
  if (sqlite3_exec(conexion_, TextoAUtf8(sql).c_str(), nullptr, nullptr, nullptr) != kOk) {
    ultimoError_ = MensajeError();
    Traza({L"SQLITE error: " + ultimoError_});
    return false;
  }
  return true;
}

// With a connection, the engine's text is returned without storing it, and callers assign it
// themselves.
std::wstring cSQLite::MensajeError() {
  if (!conexion_) {
    ultimoError_ = L"BD no abierta";
    return ultimoError_;
  }
  return CadenaDePuntero(sqlite3_errmsg(conexion_));
}

void cSQLite::FinalizarSentencia() {
  if (sentencia_) sqlite3_finalize(sentencia_);
  sentencia_ = nullptr;
}

int cSQLite::CambiarClaveMotor(const std::wstring& clave) {
  // An empty key re-keys with null, which removes the encryption.
  if (clave.empty()) return sqlite3_rekey(conexion_, nullptr, 0);
  std::string bytes = TextoAUtf8(clave);
  const int rc = sqlite3_rekey(conexion_, bytes.data(), static_cast<int>(bytes.size()));
  SecureZeroMemory(bytes.data(), bytes.size());
  return rc;
}
