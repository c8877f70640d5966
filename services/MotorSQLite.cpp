/*
 * Loads the SQLCipher engine from "base.dll" lazily: each engine function is an EntradaTardia
 * resolved through the shared BibliotecaTardia on its first call. SentenciaPropia and
 * SentenciaUnica tie a statement's finalize to a C++ lifetime, and IniciarMotor starts the engine
 * once per process. The remaining helpers turn the engine's UTF-8 into wide text and build the
 * legacy key bytes.
 */
#include "MotorSQLite.h"

#include <windows.h>

#include <atomic>

#include "Err.h"
#include "Texto.h"

namespace MotorSQLite {

BibliotecaTardia base(L"base.dll");

EntradaTardia<int(const char*)> sqlcipher_extra_init(base, "sqlcipher_extra_init");
EntradaTardia<int()> sqlite3_initialize(base, "sqlite3_initialize");
EntradaTardia<int(const char*, sqlite3**, int, const char*)> sqlite3_open_v2(base, "sqlite3_open_v2");
EntradaTardia<int(sqlite3*, const void*, int)> sqlite3_key(base, "sqlite3_key");
EntradaTardia<int(sqlite3*, const void*, int)> sqlite3_rekey(base, "sqlite3_rekey");
EntradaTardia<int(sqlite3*, int)> sqlite3_busy_timeout(base, "sqlite3_busy_timeout");
EntradaTardia<int(sqlite3*, const char*, void*, void*, char**)> sqlite3_exec(base, "sqlite3_exec");
EntradaTardia<int(sqlite3*, const char*, int, sqlite3_stmt**, const char**)> sqlite3_prepare_v2(base, "sqlite3_prepare_v2");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_step(base, "sqlite3_step");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_reset(base, "sqlite3_reset");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_clear_bindings(base, "sqlite3_clear_bindings");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_finalize(base, "sqlite3_finalize");
EntradaTardia<int(sqlite3*)> sqlite3_close_v2(base, "sqlite3_close_v2");
EntradaTardia<const char*(sqlite3*)> sqlite3_errmsg(base, "sqlite3_errmsg");
EntradaTardia<int(sqlite3*)> sqlite3_changes(base, "sqlite3_changes");
EntradaTardia<int64_t(sqlite3*)> sqlite3_last_insert_rowid(base, "sqlite3_last_insert_rowid");
EntradaTardia<int(sqlite3_stmt*, int, int)> sqlite3_bind_int(base, "sqlite3_bind_int");
EntradaTardia<int(sqlite3_stmt*, int, int64_t)> sqlite3_bind_int64(base, "sqlite3_bind_int64");
EntradaTardia<int(sqlite3_stmt*, int, double)> sqlite3_bind_double(base, "sqlite3_bind_double");
EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_bind_null(base, "sqlite3_bind_null");
EntradaTardia<int(sqlite3_stmt*, int, const char*, int, Destructor)> sqlite3_bind_text(base, "sqlite3_bind_text");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_bind_parameter_count(base, "sqlite3_bind_parameter_count");
EntradaTardia<int(sqlite3_stmt*, const char*)> sqlite3_bind_parameter_index(base, "sqlite3_bind_parameter_index");
EntradaTardia<const unsigned char*(sqlite3_stmt*, int)> sqlite3_column_text(base, "sqlite3_column_text");
EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_bytes(base, "sqlite3_column_bytes");
EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_int(base, "sqlite3_column_int");
EntradaTardia<int64_t(sqlite3_stmt*, int)> sqlite3_column_int64(base, "sqlite3_column_int64");
EntradaTardia<double(sqlite3_stmt*, int)> sqlite3_column_double(base, "sqlite3_column_double");
EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_type(base, "sqlite3_column_type");
EntradaTardia<const char*(sqlite3_stmt*, int)> sqlite3_column_name(base, "sqlite3_column_name");
EntradaTardia<int(sqlite3_stmt*)> sqlite3_column_count(base, "sqlite3_column_count");

// sentencia_ is declared before resultado_, so its null initializer runs before the prepare writes
// the statement into it. Reordering the members would let that initializer overwrite the prepared
// statement.
SentenciaPropia::SentenciaPropia(sqlite3* conexion, const char* sql)
    : resultado_(sqlite3_prepare_v2(conexion, sql, -1, &sentencia_, nullptr)) {}

SentenciaPropia::~SentenciaPropia() {
  if (sentencia_) sqlite3_finalize(sentencia_);
}

void FinalizarSentenciaMotor::operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }

// The flag is set only after both calls return, so a raised error leaves it false and the next
// call tries again. With toleraFalloExtra, only an ErrorVB from sqlcipher_extra_init is swallowed.
void IniciarMotor(bool toleraFalloExtra) {
  static std::atomic<bool> iniciado{false};
  if (iniciado.load()) return;
  if (toleraFalloExtra) {
    try {
      sqlcipher_extra_init(nullptr);
    } catch (const ErrorVB&) {
    }
  } else {
    sqlcipher_extra_init(nullptr);
  }
  sqlite3_initialize();
  iniciado = true;
}

std::wstring Utf8ATextoPuntero(const char* puntero, int bytes) {
  if (!puntero || bytes <= 0) return {};
  return Utf8ATexto(std::string_view(puntero, static_cast<size_t>(bytes)));
}

// lstrlenA gives the byte count up to the terminating zero, and those bytes are then decoded as
// UTF-8.
std::wstring CadenaDePuntero(const char* puntero) {
  if (!puntero) return {};
  return Utf8ATextoPuntero(puntero, lstrlenA(puntero));
}

std::string ClaveFormaVieja(const std::wstring& clave) {
  // With length -1 the count includes the terminating zero, so for "ab" n is 3 (a, b, 0).
  const int n = WideCharToMultiByte(CP_UTF8, 0, clave.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::wstring empaquetada;
  if (n > 0) {
    // The n UTF-8 bytes go into a buffer of n wide characters and fill only its first half. For
    // "ab" the six bytes are a, b, 0, 0, 0, 0.
    empaquetada.assign(n, L'\0');
    WideCharToMultiByte(CP_UTF8, 0, clave.c_str(), -1, reinterpret_cast<char*>(empaquetada.data()), n, nullptr,
                        nullptr);
  } else {
    // When the size query returns zero, the key followed by one zero character is used instead of
    // packed bytes.
    empaquetada = clave + L'\0';
  }
  // Default flags, as the conversion of a text argument to an ANSI function has always used.
  std::string ansi = TextoAAnsi(empaquetada);
  // Keeps n - 1 bytes, padding with zeros if the ANSI text is shorter, so "ab" gives two bytes.
  ansi.resize(empaquetada.size() - 1, '\0');
  // Wipes the packed key before the buffer is freed, so only the returned bytes still hold it.
  SecureZeroMemory(empaquetada.data(), empaquetada.size() * sizeof(wchar_t));
  return ansi;
}

}  // namespace MotorSQLite
