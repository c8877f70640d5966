// Statements on the open connection: execution, transactions, the step-by-step interface,
// one-call members, the bulk load of delimited rows and the schema members.
#include <windows.h>

#include <algorithm>

#include "MotorSQLite.h"
#include "Traza.h"
#include "cSQLite.h"

using namespace MotorSQLite;

namespace {

// Text as the class library's Split gives it: an empty text has no parts.
std::vector<std::wstring> Dividir(const std::wstring& texto, const std::wstring& separador) {
  if (texto.empty()) return {};
  if (separador.empty()) return {texto};
  std::vector<std::wstring> partes;
  size_t inicio = 0;
  for (size_t fin; (fin = texto.find(separador, inicio)) != std::wstring::npos; inicio = fin + separador.size()) {
    partes.push_back(texto.substr(inicio, fin - inicio));
  }
  partes.push_back(texto.substr(inicio));
  return partes;
}

std::wstring Unir(const std::vector<std::wstring>& partes, const wchar_t* separador) {
  std::wstring texto;
  for (const std::wstring& parte : partes) {
    if (!texto.empty()) texto += separador;
    texto += parte;
  }
  return texto;
}

std::wstring Marcadores(size_t cantidad) { return Unir(std::vector<std::wstring>(cantidad, L"?"), L","); }

// A table or column name from outside as an SQL identifier: quoted, inner quotes doubled.
std::wstring Identificador(const std::wstring& nombre) {
  std::wstring citado = L"\"";
  for (wchar_t c : nombre) {
    citado += c;
    if (c == L'"') citado += c;
  }
  return citado + L"\"";
}

bool MismoNombre(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH, a.c_str(),
                        static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The window messages that wait run once, so the window stays alive during a long load.
void AtenderMensajes() {
  MSG mensaje;
  while (PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) {
    if (mensaje.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(mensaje.wParam));
      return;
    }
    TranslateMessage(&mensaje);
    DispatchMessageW(&mensaje);
  }
}

}  // namespace

bool cSQLite::Ejecutar(const std::wstring& sql) {
  if (!abierta_) {
    ultimoError_ = L"BD no abierta";
    return false;
  }
  return EjecutarDirecto(sql);
}

bool cSQLite::Comenzar() { return Ejecutar(L"BEGIN;"); }
bool cSQLite::ComenzarExclusivo() { return Ejecutar(L"BEGIN EXCLUSIVE;"); }
bool cSQLite::Confirmar() { return Ejecutar(L"COMMIT;"); }
bool cSQLite::Revertir() { return Ejecutar(L"ROLLBACK;"); }
void cSQLite::IniciarTransaccion() { Ejecutar(opciones_.inicioTransaccion); }
void cSQLite::ConfirmarTransaccion() { Ejecutar(L"COMMIT;"); }
void cSQLite::RevertirTransaccion() { Ejecutar(L"ROLLBACK;"); }

bool cSQLite::Preparar(const std::wstring& sql) {
  if (!abierta_) {
    ultimoError_ = L"BD no abierta";
    return false;
  }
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
  if (!sentencia_) return false;
  const int rc = sqlite3_step(sentencia_);
  if (rc == kFila) return true;
  if (rc != kHecho) ultimoError_ = MensajeError();
  return false;
}

void cSQLite::Finalizar() { FinalizarSentencia(); }

void cSQLite::Reiniciar() {
  if (sentencia_) sqlite3_reset(sentencia_);
}

bool cSQLite::EnlazarTexto(int indice, const std::wstring& texto) {
  if (!sentencia_) return false;
  return EnlazarTextoComoValor(indice, TextoAUtf8(texto));
}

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

// Bytes go in as text of that many bytes (the file's values have always been text); none is NULL.
bool cSQLite::EnlazarBytes(int indice, const std::vector<uint8_t>& datos) {
  if (!sentencia_) return false;
  if (datos.empty()) return ResultadoEnlace(indice, sqlite3_bind_null(sentencia_, indice));
  return EnlazarTextoComoValor(indice, std::string(datos.begin(), datos.end()));
}

std::wstring cSQLite::ColumnaTexto(int i) {
  if (!sentencia_) return L"";
  const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(sentencia_, i));
  return Utf8ATextoPuntero(texto, sqlite3_column_bytes(sentencia_, i));
}

int32_t cSQLite::ColumnaEntero(int i) { return sentencia_ ? sqlite3_column_int(sentencia_, i) : 0; }

int64_t cSQLite::ColumnaEntero64(int i) { return sentencia_ ? sqlite3_column_int64(sentencia_, i) : 0; }

double cSQLite::ColumnaDoble(int i) { return sentencia_ ? sqlite3_column_double(sentencia_, i) : 0; }

std::vector<uint8_t> cSQLite::ColumnaBytes(int i) {
  if (!sentencia_) return {};
  const unsigned char* datos = sqlite3_column_text(sentencia_, i);
  const int n = sqlite3_column_bytes(sentencia_, i);
  if (!datos || n <= 0) return {};
  return std::vector<uint8_t>(datos, datos + n);
}

bool cSQLite::ColumnaEsNula(int i) { return !sentencia_ || sqlite3_column_type(sentencia_, i) == kTipoNulo; }

int cSQLite::ColumnaTipo(int i) { return sentencia_ ? sqlite3_column_type(sentencia_, i) : 0; }

std::wstring cSQLite::ColumnaNombre(int i) {
  return sentencia_ ? CadenaDePuntero(sqlite3_column_name(sentencia_, i)) : L"";
}

int cSQLite::ColumnaCantidad() { return sentencia_ ? sqlite3_column_count(sentencia_) : 0; }

int64_t cSQLite::InsertarRegistro(const std::wstring& tabla, const std::vector<std::wstring>& campos,
                                  const std::vector<std::wstring>& valores) {
  if (campos.size() != valores.size()) {
    ultimoError_ = L"Campos y valores no coinciden";
    return -1;
  }
  std::vector<std::wstring> columnas;
  for (const std::wstring& campo : campos) columnas.push_back(Identificador(campo));
  const std::wstring sql = L"INSERT INTO " + Identificador(tabla) + L" (" + Unir(columnas, L",") + L") VALUES (" +
                           Marcadores(campos.size()) + L");";
  if (!Preparar(sql)) return -1;
  for (size_t i = 0; i < valores.size(); ++i) {
    if (!EnlazarTexto(static_cast<int>(i + 1), valores[i])) {
      FinalizarSentencia();
      return -1;
    }
  }
  int64_t id = -1;
  if (sqlite3_step(sentencia_) == kHecho) {
    id = sqlite3_last_insert_rowid(conexion_);
  } else {
    ultimoError_ = MensajeError();
  }
  FinalizarSentencia();
  return id;
}

bool cSQLite::CargarTextoFilas(const std::wstring& tabla, const std::wstring& texto, const std::wstring& separador) {
  const std::wstring separadorCampos = separador.empty() ? L"~\u00B0" : separador;
  if (texto.empty()) return true;
  const std::vector<std::wstring> filas = Dividir(texto, L"|*");
  if (!PrepararReemplazo(tabla, static_cast<int>(Dividir(filas[0], separadorCampos).size()))) return false;
  if (!EjecutarDirecto(L"BEGIN IMMEDIATE TRANSACTION")) {
    FinalizarSentencia();
    return false;
  }
  auto abandonar = [this] {
    EjecutarDirecto(L"ROLLBACK");
    FinalizarSentencia();
    return false;
  };
  const size_t ultima = filas.size() - 1;
  for (size_t i = 0; i <= ultima; ++i) {
    if (!EjecutarFila(filas[i], separadorCampos)) return abandonar();
    if (i % 500 != 0) continue;
    bool cancelar = false;
    if (ProgresoCarga) ProgresoCarga(ultima == 0 ? 100.0 : static_cast<double>(i) / ultima * 100, cancelar);
    if (cancelar) {
      abandonar();
      ultimoError_ = L"Cancelado";
      return false;
    }
    AtenderMensajes();
  }
  const bool confirmada = EjecutarDirecto(L"COMMIT");
  bool cancelar = false;
  if (ProgresoCarga) ProgresoCarga(100, cancelar);
  FinalizarSentencia();
  return confirmada;
}

bool cSQLite::PrepararReemplazo(const std::wstring& tabla, int numCampos) {
  return Preparar(L"INSERT OR REPLACE INTO " + Identificador(tabla) + L" VALUES (" +
                  Marcadores(static_cast<size_t>(std::max(numCampos, 0))) + L")");
}

bool cSQLite::EjecutarFila(const std::wstring& fila, const std::wstring& separador) {
  if (!sentencia_) {
    ultimoError_ = L"Statement invalido: stmt = 0.";
    return false;
  }
  const std::vector<std::wstring> campos = Dividir(fila, separador);
  const int esperados = sqlite3_bind_parameter_count(sentencia_);
  if (esperados != static_cast<int>(campos.size())) {
    ultimoError_ = L"Cantidad de campos incorrecta. SQL espera " + std::to_wstring(esperados) + L", fila trae " +
                   std::to_wstring(campos.size()) + L". Fila=[" + fila + L"]";
    return false;
  }
  sqlite3_reset(sentencia_);
  sqlite3_clear_bindings(sentencia_);
  for (size_t i = 0; i < campos.size(); ++i) {
    if (!EnlazarTexto(static_cast<int>(i + 1), campos[i])) return false;
  }
  if (sqlite3_step(sentencia_) == kHecho) return true;
  ultimoError_ = L"sqlite3_step fallo: " + MensajeError();
  return false;
}

// The table name goes in as a parameter of the table-valued form of "PRAGMA table_info".
bool cSQLite::ExisteColumna(const std::wstring& tabla, const std::wstring& columna) {
  if (!conexion_) return false;
  SentenciaPropia info(conexion_, "SELECT name FROM pragma_table_info(?1);");
  if (info.Resultado() != kOk) return false;
  const std::string tabla8 = TextoAUtf8(tabla);
  sqlite3_bind_text(info.get(), 1, tabla8.data(), static_cast<int>(tabla8.size()), kCopiar);
  while (sqlite3_step(info.get()) == kFila) {
    if (MismoNombre(CadenaDePuntero(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0))), columna)) {
      return true;
    }
  }
  return false;
}

// `tipo` is the column's declaration as the program writes it, not outside input.
bool cSQLite::AsegurarColumna(const std::wstring& tabla, const std::wstring& columna, const std::wstring& tipo) {
  if (ExisteColumna(tabla, columna)) return true;
  return EjecutarDirecto(L"ALTER TABLE " + Identificador(tabla) + L" ADD COLUMN " + Identificador(columna) + L" " +
                         tipo + L";");
}

std::vector<std::wstring> cSQLite::NombresColumnas() {
  const int n = ColumnaCantidad();
  if (n == 0) return {L""};
  std::vector<std::wstring> nombres;
  for (int i = 0; i < n; ++i) {
    const std::wstring base = ColumnaNombre(i);
    std::wstring candidato = base;
    for (int k = 1, j = 0; j < i;) {
      if (MismoNombre(nombres[j], candidato)) {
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

bool cSQLite::EnlazarTextoComoValor(int indice, const std::string& utf8) {
  return ResultadoEnlace(indice,
                         sqlite3_bind_text(sentencia_, indice, utf8.data(), static_cast<int>(utf8.size()), kCopiar));
}

bool cSQLite::ResultadoEnlace(int indice, int rc) {
  if (rc == kOk) return true;
  ultimoError_ = L"Error en parametro " + std::to_wstring(indice) + L": " + MensajeError();
  return false;
}
