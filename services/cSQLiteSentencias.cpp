// Statements on the open connection: execution, transactions, the step-by-step interface,
// one-call members, the bulk load of delimited rows and the schema members.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "Bombeo.h"
#include "Dictionary.h"
#include "Err.h"
#include "MotorSQLite.h"
#include "Texto.h"
#include "Traza.h"
#include "cSQLite.h"

using namespace MotorSQLite;

namespace {

// Statements are run on the connection in two ways. The step-by-step members work on the single
// current statement in sentencia_. The one-call members prepare through PrepararConParametros,
// step, and finalize before they return. Each Preparar finalizes the previous current statement,
// so a one-call member called between a caller's Preparar and Paso discards the caller's
// statement. Parameters pass through EnlazarParametros and EnlazarSegunTipo, which choose the
// engine binding from the kind of Variant. Failures set ultimoError_ and return false, -1, Null or
// an empty collection. The bulk load binds every field as text, using its own statement inside one
// transaction.
constexpr int kObjetoSinMetodo = 438;  // Object doesn't support this property or method

// For example, 3 gives "?,?,?" and 0 gives an empty string.
std::wstring Marcadores(size_t cantidad) { return Join(std::vector<std::wstring>(cantidad, L"?"), L","); }

// No parameters: missing, or an array without elements.
bool SinParametros(const Variant& parametros) {
  if (parametros.IsEmpty()) return true;
  // For example, an array with LBound 0 and UBound -1 has no elements.
  return parametros.IsArray() && UBound(parametros) < LBound(parametros);
}

// A table or column name from outside as an SQL identifier: quoted, inner quotes doubled.
std::wstring Identificador(const std::wstring& nombre) {
  // For example, a"b becomes "a""b" with the outer quotes added. The result names exactly the text
  // given, and any quote inside it cannot end the identifier early.
  std::wstring citado = L"\"";
  for (wchar_t c : nombre) {
    citado += c;
    if (c == L'"') citado += c;
  }
  return citado + L"\"";
}

}  // namespace

bool cSQLite::Ejecutar(const std::wstring& sql, const Variant& parametros) {
  if (!abierta_) {
    ultimoError_ = L"BD no abierta";
    return false;
  }
  // Without parameters, sqlite3_exec runs the whole text, including several statements. With
  // parameters, only the first statement is prepared, because Preparar ignores the rest of the
  // text.
  if (SinParametros(parametros)) return EjecutarDirecto(sql);
  if (!PrepararConParametros(sql, parametros)) return false;
  const int rc = sqlite3_step(sentencia_);
  // A statement that returns rows counts as success after its first row.
  if (rc != kFila && rc != kHecho) ultimoError_ = MensajeError();
  // Finalizing here also discards any statement the caller had prepared.
  FinalizarSentencia();
  return rc == kFila || rc == kHecho;
}

bool cSQLite::Comenzar() { return Ejecutar(L"BEGIN;"); }
bool cSQLite::ComenzarExclusivo() { return Ejecutar(L"BEGIN EXCLUSIVE;"); }
bool cSQLite::Confirmar() { return Ejecutar(L"COMMIT;"); }
bool cSQLite::Revertir() { return Ejecutar(L"ROLLBACK;"); }
// These void forms drop the result; a failure only shows in UltimoError.
void cSQLite::IniciarTransaccion() { Ejecutar(opciones_.inicioTransaccion); }
void cSQLite::ConfirmarTransaccion() { Ejecutar(L"COMMIT;"); }
void cSQLite::RevertirTransaccion() { Ejecutar(L"ROLLBACK;"); }

bool cSQLite::Preparar(const std::wstring& sql) {
  if (!abierta_) {
    ultimoError_ = L"BD no abierta";
    return false;
  }
  // The previous statement is finalized even when the new prepare fails.
  FinalizarSentencia();
  const std::string sql8 = TextoAUtf8(sql);
  if (sqlite3_prepare_v2(conexion_, sql8.c_str(), static_cast<int>(sql8.size()), &sentencia_, nullptr) != kOk) {
    ultimoError_ = MensajeError();
    Traza({L"SQLITE error: " + ultimoError_ + L" | " + sql});
    FinalizarSentencia();
    return false;
  }
  return true;
}

bool cSQLite::Paso() {
  // False means either the end of the rows or an error. Only an error writes ultimoError_.
  if (!sentencia_) return false;
  const int rc = sqlite3_step(sentencia_);
  if (rc == kFila) return true;
  if (rc != kHecho) ultimoError_ = MensajeError();
  return false;
}

void cSQLite::Finalizar() { FinalizarSentencia(); }

// sqlite3_reset keeps the current bindings, so the statement can be stepped again with the same
// values.
void cSQLite::Reiniciar() {
  if (sentencia_) sqlite3_reset(sentencia_);
}

bool cSQLite::EnlazarValor(int indice, const Variant& valor) {
  if (!sentencia_) return false;
  return ResultadoEnlace(indice, EnlazarSegunTipo(sentencia_, indice, valor));
}

// Text and bytes go through EnlazarSegunTipo and its error message. The numeric binders below bind
// directly and set no message when they fail.
bool cSQLite::EnlazarTexto(int indice, const std::wstring& texto) { return EnlazarValor(indice, Variant(texto)); }

bool cSQLite::EnlazarEntero(int indice, int32_t valor) {
  return sentencia_ && sqlite3_bind_int(sentencia_, indice, valor) == kOk;
}

bool cSQLite::EnlazarEntero64(int indice, int64_t valor) {
  return sentencia_ && sqlite3_bind_int64(sentencia_, indice, valor) == kOk;
}

bool cSQLite::EnlazarDoble(int indice, double valor) {
  return sentencia_ && sqlite3_bind_double(sentencia_, indice, valor) == kOk;
}

bool cSQLite::EnlazarNulo(int indice) { return sentencia_ && sqlite3_bind_null(sentencia_, indice) == kOk; }

bool cSQLite::EnlazarBytes(int indice, const Bytes& datos) { return EnlazarValor(indice, Variant(datos)); }

// The name includes its prefix character (":n", "@n", "$n").
bool cSQLite::EnlazarPorNombre(const std::wstring& nombre, const Variant& valor) {
  if (!sentencia_) return false;
  // An index of 0 means the statement has no parameter by that name.
  const int indice = sqlite3_bind_parameter_index(sentencia_, TextoAUtf8(nombre).c_str());
  if (indice == 0) {
    ultimoError_ = L"No existe el parametro " + nombre;
    return false;
  }
  return EnlazarValor(indice, valor);
}

std::wstring cSQLite::ColumnaTexto(int i) {
  if (!sentencia_) return L"";
  const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(sentencia_, i));
  // The byte count comes after the text pointer and is passed along, so the text is taken at its
  // full UTF-8 length.
  return Utf8ATextoPuntero(texto, sqlite3_column_bytes(sentencia_, i));
}

int32_t cSQLite::ColumnaEntero(int i) { return sentencia_ ? sqlite3_column_int(sentencia_, i) : 0; }

int64_t cSQLite::ColumnaEntero64(int i) { return sentencia_ ? sqlite3_column_int64(sentencia_, i) : 0; }

double cSQLite::ColumnaDoble(int i) { return sentencia_ ? sqlite3_column_double(sentencia_, i) : 0; }

Bytes cSQLite::ColumnaBytes(int i) {
  if (!sentencia_) return {};
  // The value is read through the text accessor, matching the way EnlazarSegunTipo stores bytes as
  // text. A null or empty value gives no bytes.
  const unsigned char* datos = sqlite3_column_text(sentencia_, i);
  const int n = sqlite3_column_bytes(sentencia_, i);
  if (!datos || n <= 0) return {};
  return Bytes(datos, datos + n);
}

// With no statement, the column counts as null.
bool cSQLite::ColumnaEsNula(int i) { return !sentencia_ || sqlite3_column_type(sentencia_, i) == kTipoNulo; }

int cSQLite::ColumnaTipo(int i) { return sentencia_ ? sqlite3_column_type(sentencia_, i) : 0; }

std::wstring cSQLite::ColumnaNombre(int i) {
  return sentencia_ ? CadenaDePuntero(sqlite3_column_name(sentencia_, i)) : L"";
}

int cSQLite::ColumnaCantidad() { return sentencia_ ? sqlite3_column_count(sentencia_) : 0; }

Variant cSQLite::ColumnaValor(int i) {
  // The codes 1 to 4 are SQLite's integer, float, text and blob types. The null type, or no
  // statement, gives Null.
  switch (ColumnaTipo(i)) {
    case 1: return Variant(static_cast<long long>(ColumnaEntero64(i)));
    case 2: return Variant(ColumnaDoble(i));
    case 3: return Variant(ColumnaTexto(i));
    case 4: return Variant(ColumnaBytes(i));
    default: return Variant(Null);
  }
}

int64_t cSQLite::EjecutarInsercion(const std::wstring& sql, const Variant& parametros) {
  return EjecutarSinFilas(sql, parametros, true);
}

int64_t cSQLite::InsertarRegistro(const std::wstring& tabla, const std::vector<std::wstring>& campos,
                                  const std::vector<std::wstring>& valores) {
  // A mismatch returns -1 before any SQL is built.
  if (campos.size() != valores.size()) {
    ultimoError_ = L"Campos y valores no coinciden";
    return -1;
  }
  std::vector<std::wstring> columnas;
  for (const std::wstring& campo : campos) columnas.push_back(Identificador(campo));
  // For example, table T with fields a and b gives INSERT INTO "T" ("a","b") VALUES (?,?);.
  const std::wstring sql = L"INSERT INTO " + Identificador(tabla) + L" (" + Join(columnas, L",") + L") VALUES (" +
                           Marcadores(campos.size()) + L");";
  // Every value is bound as text.
  std::vector<Variant> textos(valores.begin(), valores.end());
  return EjecutarInsercion(sql, Variant(Arreglo(std::move(textos))));
}

int32_t cSQLite::EjecutarCambio(const std::wstring& sql, const Variant& parametros) {
  // The 64-bit count is narrowed to 32 bits; a failure's -1 stays -1.
  return static_cast<int32_t>(EjecutarSinFilas(sql, parametros, false));
}

int32_t cSQLite::ContarCambios(const std::wstring& sql, const Variant& parametros) {
  return EjecutarCambio(sql, parametros);
}

Variant cSQLite::Escalar(const std::wstring& sql, const Variant& parametros) {
  if (!PrepararConParametros(sql, parametros)) return Variant(Null);
  // The result is the first column of the first row. No row, or a step error, gives Null.
  Variant valor = Paso() ? ColumnaValor(0) : Variant(Null);
  FinalizarSentencia();
  return valor;
}

std::wstring cSQLite::EscalarTexto(const std::wstring& sql, const Variant& parametros) {
  const Variant valor = Escalar(sql, parametros);
  return valor.IsNull() ? L"" : CStr(valor);
}

std::shared_ptr<Collection> cSQLite::Consultar(const std::wstring& sql, const Variant& parametros) {
  return ConsultarFilas(sql, parametros, [this](const std::vector<std::wstring>& nombres) {
    auto fila = std::make_shared<Collection>();
    // The keys come from NombresColumnas, which are already unique when case is ignored.
    for (size_t i = 0; i < nombres.size(); ++i) fila->Add(ColumnaValor(static_cast<int>(i)), nombres[i]);
    return Variant(fila);
  });
}

std::shared_ptr<Collection> cSQLite::ConsultarDiccionarios(const std::wstring& sql, const Variant& parametros) {
  return ConsultarFilas(sql, parametros, [this](const std::vector<std::wstring>& nombres) {
    auto fila = std::make_shared<Dictionary>();
    fila->Inicializar();
    for (size_t i = 0; i < nombres.size(); ++i) fila->Item(nombres[i], ColumnaValor(static_cast<int>(i)));
    return Variant(fila);
  });
}

bool cSQLite::CargarTextoFilas(const std::wstring& tabla, const std::wstring& texto, const std::wstring& separador) {
  // An empty separator falls back to the default field separator.
  const std::wstring separadorCampos = separador.empty() ? L"~\u00B0" : separador;
  if (texto.empty()) return true;
  // Rows are split on a fixed marker. The first row's field count sets the placeholder count, and
  // EjecutarFilaEn rejects any row whose count differs.
  const std::vector<std::wstring> filas = Split(texto, L"|*");
  if (!PrepararReemplazo(tabla, static_cast<int>(Split(filas[0], separadorCampos).size()))) return false;
  // The load holds its statement apart from the current one: a member called from a handler
  // while messages run prepares and finalizes its own, never this one.
  const SentenciaUnica carga(std::exchange(sentencia_, nullptr));
  // All rows go in one transaction, so a failure or cancellation leaves the table as it was.
  if (!EjecutarDirecto(L"BEGIN IMMEDIATE TRANSACTION")) return false;
  // A failing ROLLBACK would overwrite ultimoError_, so the original reason is restored before
  // returning false.
  auto abandonar = [this] {
    const std::wstring motivo = ultimoError_;
    EjecutarDirecto(L"ROLLBACK");
    ultimoError_ = motivo;
    return false;
  };
  const size_t ultima = filas.size() - 1;
  for (size_t i = 0; i <= ultima; ++i) {
    if (!EjecutarFilaEn(carga.get(), filas[i], separadorCampos)) return abandonar();
    // Progress is reported at rows 0, 500, 1000 and so on. With 1,001 rows (ultima 1000), row 500
    // reports 50.0. With a single row, it reports 100.
    if (i % 500 != 0) continue;
    bool cancelar = false;
    if (ProgresoCarga) ProgresoCarga(ultima == 0 ? 100.0 : static_cast<double>(i) / ultima * 100, cancelar);
    if (cancelar) {
      ultimoError_ = L"Cancelado";
      return abandonar();
    }
    // Messages run only at these checkpoints, about every 500 rows.
    DejarCorrerMensajes();
  }
  // A COMMIT that fails (another connection reading, say) leaves the transaction open.
  if (!EjecutarDirecto(L"COMMIT")) return abandonar();
  bool cancelar = false;
  // This last report comes after COMMIT, so a request to cancel here has no effect.
  if (ProgresoCarga) ProgresoCarga(100, cancelar);
  return true;
}

bool cSQLite::PrepararReemplazo(const std::wstring& tabla, int numCampos) {
  // A negative count is treated as 0. INSERT OR REPLACE replaces any existing row that conflicts
  // on a unique key.
  return Preparar(L"INSERT OR REPLACE INTO " + Identificador(tabla) + L" VALUES (" +
                  Marcadores(static_cast<size_t>(std::max(numCampos, 0))) + L")");
}

bool cSQLite::EjecutarFila(const std::wstring& fila, const std::wstring& separador) {
  return EjecutarFilaEn(sentencia_, fila, separador);
}

bool cSQLite::EjecutarFilaEn(sqlite3_stmt* sentencia, const std::wstring& fila, const std::wstring& separador) {
  if (!sentencia) {
    ultimoError_ = L"Statement invalido: stmt = 0.";
    return false;
  }
  const std::vector<std::wstring> campos = Split(fila, separador);
  const int esperados = sqlite3_bind_parameter_count(sentencia);
  // For example, a row "a" + separator + "b" sent to a statement with three placeholders fails
  // here, and the message includes the row.
  if (esperados != static_cast<int>(campos.size())) {
    ultimoError_ = L"Cantidad de campos incorrecta. SQL espera " + std::to_wstring(esperados) + L", fila trae " +
                   std::to_wstring(campos.size()) + L". Fila=[" + fila + L"]";
    return false;
  }
  // Reset and clear run before each row, so the previous row's values never carry over.
  sqlite3_reset(sentencia);
  sqlite3_clear_bindings(sentencia);
  for (size_t i = 0; i < campos.size(); ++i) {
    const int indice = static_cast<int>(i + 1);
    if (!ResultadoEnlace(indice, EnlazarSegunTipo(sentencia, indice, Variant(campos[i])))) return false;
  }
  // Only done counts as success for an insert.
  if (sqlite3_step(sentencia) == kHecho) return true;
  ultimoError_ = L"sqlite3_step fallo: " + MensajeError();
  return false;
}

// The table name goes in as a parameter of the table-valued form of "PRAGMA table_info".
bool cSQLite::ExisteColumna(const std::wstring& tabla, const std::wstring& columna) {
  if (!conexion_) return false;
  SentenciaPropia info(conexion_, "SELECT name FROM pragma_table_info(?1);");
  // An unknown table returns no rows, so the answer is false.
  if (info.Resultado() != kOk) return false;
  const std::string tabla8 = TextoAUtf8(tabla);
  sqlite3_bind_text(info.get(), 1, tabla8.data(), static_cast<int>(tabla8.size()), kCopiar);
  while (sqlite3_step(info.get()) == kFila) {
    // Names are compared ignoring case, as SQLite does with identifiers.
    if (IgualesSinMayusculas(CadenaDePuntero(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0))), columna)) {
      return true;
    }
  }
  return false;
}

// `tipo` is the column's declaration as the program writes it, not outside input.
bool cSQLite::AsegurarColumna(const std::wstring& tabla, const std::wstring& columna, const std::wstring& tipo) {
  // ADD COLUMN fails on a name that is already there, so existence is checked first.
  if (ExisteColumna(tabla, columna)) return true;
  return EjecutarDirecto(L"ALTER TABLE " + Identificador(tabla) + L" ADD COLUMN " + Identificador(columna) + L" " +
                         tipo + L";");
}

bool cSQLite::EnlazarParametros(const Variant& parametros) {
  // Parameters are numbered from 1; each element moves the index on by one.
  int indice = 0;
  auto enlazarCada = [&](const auto& valores) {
    for (const Variant& valor : valores) {
      if (!EnlazarValor(++indice, valor)) return false;
    }
    return true;
  };
  if (parametros.IsObject()) {
    const Objeto objeto = parametros.ObjetoRef();
    // An object reference of Nothing binds nothing and counts as success.
    if (!objeto) return true;
    if (auto coleccion = parametros.Como<Collection>()) return enlazarCada(*coleccion);
    if (auto diccionario = parametros.Como<Dictionary>()) return enlazarCada(*diccionario);
    // Any other object raises run-time error 438.
    Err::Raise(kObjetoSinMetodo, L"", L"Object doesn't support this property or method");
  }
  if (const Bytes* bytes = parametros.ComoBytes()) {
    // Each byte is bound as its own parameter.
    for (uint8_t byte : *bytes) {
      if (!EnlazarValor(++indice, Variant(byte))) return false;
    }
    return true;
  }
  if (const Arreglo* arreglo = parametros.ComoArreglo()) {
    // The elements are read from the array's own lower bound, and the first one still goes to
    // parameter 1.
    for (long i = arreglo->LBound(); i <= arreglo->UBound(); ++i) {
      if (!EnlazarValor(++indice, (*arreglo)(i))) return false;
    }
    return true;
  }
  // A single value binds to parameter 1. Null is not Empty, so it binds NULL to parameter 1.
  return parametros.IsEmpty() || EnlazarValor(1, parametros);
}

std::vector<std::wstring> cSQLite::NombresColumnas() {
  const int n = ColumnaCantidad();
  if (n == 0) return {L""};
  std::vector<std::wstring> nombres;
  for (int i = 0; i < n; ++i) {
    const std::wstring base = ColumnaNombre(i);
    std::wstring candidato = base;
    // Every clash restarts the scan with the next suffix. For example, the columns Id, id and ID
    // become Id, id_2 and ID_3: ID_2 clashes with id_2, so it moves on to ID_3.
    for (int k = 1, j = 0; j < i;) {
      if (IgualesSinMayusculas(nombres[j], candidato)) {
        candidato = base + L"_" + std::to_wstring(++k);
        j = 0;
      } else {
        ++j;
      }
    }
    nombres.push_back(candidato);
  }
  return nombres;
}

// By the value's kind: whole numbers and Booleans as 64-bit integers, fractions as doubles,
// dates and everything else as text; Empty, Null and object references as NULL.
int cSQLite::EnlazarSegunTipo(sqlite3_stmt* sentencia, int indice, const Variant& valor) {
  // Object references bind NULL here, although EnlazarParametros treats a Collection or Dictionary
  // as a list.
  if (valor.IsEmpty() || valor.IsNull() || valor.IsObject()) return sqlite3_bind_null(sentencia, indice);
  if (const std::wstring* texto = valor.Texto()) {
    const std::string utf8 = TextoAUtf8(*texto);
    return sqlite3_bind_text(sentencia, indice, utf8.data(), static_cast<int>(utf8.size()), kCopiar);
  }
  // This check runs before the numeric branches, so in the installer form Booleans and 64-bit
  // integers are bound as their CStr text.
  if (opciones_.formaInstalador && (valor.Si<bool>() || valor.Si<int64_t>())) {
    const std::string utf8 = TextoAUtf8(CStr(valor));
    return sqlite3_bind_text(sentencia, indice, utf8.data(), static_cast<int>(utf8.size()), kCopiar);
  }
  // For example, True binds 1 and False binds 0.
  if (const bool* b = valor.Si<bool>()) return sqlite3_bind_int64(sentencia, indice, *b ? 1 : 0);
  if (const uint8_t* n = valor.Si<uint8_t>()) return sqlite3_bind_int64(sentencia, indice, *n);
  if (const int16_t* n = valor.Si<int16_t>()) return sqlite3_bind_int64(sentencia, indice, *n);
  if (const int32_t* n = valor.Si<int32_t>()) return sqlite3_bind_int64(sentencia, indice, *n);
  if (const int64_t* n = valor.Si<int64_t>()) return sqlite3_bind_int64(sentencia, indice, *n);
  if (const float* x = valor.Si<float>()) return sqlite3_bind_double(sentencia, indice, *x);
  if (const double* x = valor.Si<double>()) return sqlite3_bind_double(sentencia, indice, *x);
  std::string utf8;
  if (valor.Si<Fecha>()) {
    utf8 = TextoAUtf8(Format(valor, L"yyyy-mm-dd hh:nn:ss"));
  } else if (const Bytes* bytes = valor.ComoBytes()) {
    // Bytes go in as text of that many bytes, as the file's values always have; none is NULL.
    if (bytes->empty()) return sqlite3_bind_null(sentencia, indice);
    // Bytes are copied as they are, without any UTF-8 conversion.
    utf8.assign(bytes->begin(), bytes->end());
  } else {
    utf8 = TextoAUtf8(CStr(valor));
  }
  return sqlite3_bind_text(sentencia, indice, utf8.data(), static_cast<int>(utf8.size()), kCopiar);
}

bool cSQLite::PrepararConParametros(const std::wstring& sql, const Variant& parametros) {
  if (!Preparar(sql)) return false;
  // A failed bind finalizes the statement, so no half-bound statement remains.
  if (EnlazarParametros(parametros)) return true;
  FinalizarSentencia();
  return false;
}

// An insert or change: the new row id or the number of rows changed, -1 on failure.
int64_t cSQLite::EjecutarSinFilas(const std::wstring& sql, const Variant& parametros, bool devolverId) {
  if (!PrepararConParametros(sql, parametros)) return -1;
  int64_t resultado = -1;
  if (sqlite3_step(sentencia_) == kHecho) {
    resultado = devolverId ? sqlite3_last_insert_rowid(conexion_) : sqlite3_changes(conexion_);
  } else {
    ultimoError_ = MensajeError();
  }
  FinalizarSentencia();
  return resultado;
}

// A step error ends the rows: those read so far are returned, the message is in UltimoError.
std::shared_ptr<Collection> cSQLite::ConsultarFilas(
    const std::wstring& sql, const Variant& parametros,
    const std::function<Variant(const std::vector<std::wstring>&)>& fila) {
  auto filas = std::make_shared<Collection>();
  if (!PrepararConParametros(sql, parametros)) return filas;
  std::vector<std::wstring> nombres = NombresColumnas();
  // With no columns, NombresColumnas returns one empty name. The resize brings the list down to
  // the real column count of 0.
  nombres.resize(ColumnaCantidad());
  while (Paso()) filas->Add(fila(nombres));
  FinalizarSentencia();
  return filas;
}

bool cSQLite::ResultadoEnlace(int indice, int rc) {
  if (rc == kOk) return true;
  // The message names the parameter's index along with the engine's text.
  ultimoError_ = L"Error en parametro " + std::to_wstring(indice) + L": " + MensajeError();
  return false;
}
