#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BibliotecaTardia.h"

// The SQLCipher engine in "base.dll" beside the program, each function bound by name on its
// first call, and the conversions of the engine's UTF-8 strings and of the legacy key form.
// Text goes to the engine through TextoAUtf8 (Texto.h).

struct sqlite3;
struct sqlite3_stmt;

namespace MotorSQLite {

inline constexpr int kOk = 0;
inline constexpr int kFila = 100;
inline constexpr int kHecho = 101;
inline constexpr int kTipoNulo = 5;
inline constexpr int kAbrirLecturaEscrituraCrear = 0x02 | 0x04;

using Destructor = void (*)(void*);
// The engine copies the value before the bind returns.
inline const Destructor kCopiar = reinterpret_cast<Destructor>(static_cast<intptr_t>(-1));

extern BibliotecaTardia base;

extern EntradaTardia<int(const char*)> sqlcipher_extra_init;
extern EntradaTardia<int()> sqlite3_initialize;
extern EntradaTardia<int(const char*, sqlite3**, int, const char*)> sqlite3_open_v2;
extern EntradaTardia<int(sqlite3*, const void*, int)> sqlite3_key;
extern EntradaTardia<int(sqlite3*, const void*, int)> sqlite3_rekey;
extern EntradaTardia<int(sqlite3*, int)> sqlite3_busy_timeout;
extern EntradaTardia<int(sqlite3*, const char*, void*, void*, char**)> sqlite3_exec;
extern EntradaTardia<int(sqlite3*, const char*, int, sqlite3_stmt**, const char**)> sqlite3_prepare_v2;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_step;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_reset;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_clear_bindings;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_finalize;
extern EntradaTardia<int(sqlite3*)> sqlite3_close_v2;
extern EntradaTardia<const char*(sqlite3*)> sqlite3_errmsg;
extern EntradaTardia<int(sqlite3*)> sqlite3_changes;
extern EntradaTardia<int64_t(sqlite3*)> sqlite3_last_insert_rowid;
extern EntradaTardia<int(sqlite3_stmt*, int, int)> sqlite3_bind_int;
extern EntradaTardia<int(sqlite3_stmt*, int, int64_t)> sqlite3_bind_int64;
extern EntradaTardia<int(sqlite3_stmt*, int, double)> sqlite3_bind_double;
extern EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_bind_null;
extern EntradaTardia<int(sqlite3_stmt*, int, const char*, int, Destructor)> sqlite3_bind_text;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_bind_parameter_count;
extern EntradaTardia<int(sqlite3_stmt*, const char*)> sqlite3_bind_parameter_index;
extern EntradaTardia<const unsigned char*(sqlite3_stmt*, int)> sqlite3_column_text;
extern EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_bytes;
extern EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_int;
extern EntradaTardia<int64_t(sqlite3_stmt*, int)> sqlite3_column_int64;
extern EntradaTardia<double(sqlite3_stmt*, int)> sqlite3_column_double;
extern EntradaTardia<int(sqlite3_stmt*, int)> sqlite3_column_type;
extern EntradaTardia<const char*(sqlite3_stmt*, int)> sqlite3_column_name;
extern EntradaTardia<int(sqlite3_stmt*)> sqlite3_column_count;

// A statement of its own beside an object's current one, finalized when it goes.
class SentenciaPropia {
 public:
  SentenciaPropia(sqlite3* conexion, const char* sql);
  ~SentenciaPropia();
  SentenciaPropia(const SentenciaPropia&) = delete;
  SentenciaPropia& operator=(const SentenciaPropia&) = delete;

  // The prepare's result code; the statement is usable when it is kOk.
  int Resultado() const { return resultado_; }
  sqlite3_stmt* get() const { return sentencia_; }

 private:
  sqlite3_stmt* sentencia_ = nullptr;
  int resultado_;
};

struct FinalizarSentenciaMotor {
  void operator()(sqlite3_stmt* sentencia) const;
};
// A statement taken over from its preparer, finalized when it goes.
using SentenciaUnica = std::unique_ptr<sqlite3_stmt, FinalizarSentenciaMotor>;

// Starts the engine once per process. With `toleraFalloExtra` an error of sqlcipher_extra_init
// (also a missing entry) is ignored; a missing library still raises error 48 from the start.
void IniciarMotor(bool toleraFalloExtra);

// Exactly `bytes` bytes of UTF-8 at `puntero`; empty for a null address or no bytes.
std::wstring Utf8ATextoPuntero(const char* puntero, int bytes);
// The zero-terminated UTF-8 string at `puntero`; empty for a null address.
std::wstring CadenaDePuntero(const char* puntero);

// The legacy key form, the bytes the installer has always keyed its files with: the UTF-8 of
// the key and one zero byte packed two to a UTF-16 character, padded with zero characters to
// as many characters as there are bytes, converted to the system ANSI code page; the engine
// gets one byte fewer than there were UTF-8 bytes. Built at run time and never stored.
std::string ClaveFormaVieja(const std::wstring& clave);

}  // namespace MotorSQLite
