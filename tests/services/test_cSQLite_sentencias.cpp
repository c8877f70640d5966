// cSQLite's statements on a real file through the real base.dll.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "cSQLite.h"

namespace {

class Sentencias : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.AbrirSinClave(carpeta / L"q.ini")) << db.UltimoError(); }

  // Column 0 of the first row as an integer.
  int64_t Numero(const std::wstring& sql) {
    EXPECT_TRUE(db.Preparar(sql)) << db.UltimoError();
    const int64_t n = db.Paso() ? db.ColumnaEntero64(0) : -1;
    db.Finalizar();
    return n;
  }

  CarpetaTemporal carpeta;
  cSQLite db;
};

std::vector<uint8_t> Bytes(const std::string& texto) { return {texto.begin(), texto.end()}; }

TEST_F(Sentencias, TypedBindersStoreAndColumnsReadBack) {
  const std::wstring texto = L"Agencia \u00D1and\u00FA \u2014 a\u00F1o 2026 \u20AC \U0001D11E";
  const std::string texto8 = "Agencia \xC3\x91" "and\xC3\xBA \xE2\x80\x94 a\xC3\xB1o 2026 \xE2\x82\xAC \xF0\x9D\x84\x9E";
  struct Caso {
    const char* que;
    std::function<bool(cSQLite&)> enlazar;
    int tipo;
    std::function<void(cSQLite&)> comprobar;
  } casos[] = {
      {"int64 max", [](cSQLite& d) { return d.EnlazarEntero64(1, std::numeric_limits<int64_t>::max()); }, 1,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaEntero64(0), std::numeric_limits<int64_t>::max()); }},
      {"int64 min", [](cSQLite& d) { return d.EnlazarEntero64(1, std::numeric_limits<int64_t>::min()); }, 1,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaEntero64(0), std::numeric_limits<int64_t>::min()); }},
      {"int32 min", [](cSQLite& d) { return d.EnlazarEntero(1, std::numeric_limits<int32_t>::min()); }, 1,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaEntero(0), std::numeric_limits<int32_t>::min()); }},
      {"double", [](cSQLite& d) { return d.EnlazarDoble(1, 0.1); }, 2,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaDoble(0), 0.1); }},
      {"null", [](cSQLite& d) { return d.EnlazarNulo(1); }, 5,
       [](cSQLite& d) {
         EXPECT_TRUE(d.ColumnaEsNula(0));
         EXPECT_EQ(d.ColumnaTexto(0), L"");
       }},
      {"non-ASCII text", [&](cSQLite& d) { return d.EnlazarTexto(1, texto); }, 3,
       [&](cSQLite& d) {
         EXPECT_EQ(d.ColumnaTexto(0), texto);
         EXPECT_EQ(d.ColumnaBytes(0), Bytes(texto8));
       }},
      {"empty text", [](cSQLite& d) { return d.EnlazarTexto(1, L""); }, 3,
       [](cSQLite& d) {
         EXPECT_FALSE(d.ColumnaEsNula(0));
         EXPECT_TRUE(d.ColumnaBytes(0).empty());
       }},
      {"bytes", [](cSQLite& d) { return d.EnlazarBytes(1, Bytes(std::string("A\0\xFF", 3))); }, 3,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaBytes(0), Bytes(std::string("A\0\xFF", 3))); }},
      {"no bytes", [](cSQLite& d) { return d.EnlazarBytes(1, {}); }, 5, [](cSQLite&) {}},
  };
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE v (x);"));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    ASSERT_TRUE(db.Ejecutar(L"DELETE FROM v;"));
    ASSERT_TRUE(db.Preparar(L"INSERT INTO v (x) VALUES (?);"));
    ASSERT_TRUE(caso.enlazar(db)) << db.UltimoError();
    EXPECT_FALSE(db.Paso()) << "an insert yields no row";
    db.Finalizar();
    ASSERT_TRUE(db.Preparar(L"SELECT x FROM v;"));
    ASSERT_TRUE(db.Paso());
    EXPECT_EQ(db.ColumnaTipo(0), caso.tipo);
    caso.comprobar(db);
    db.Finalizar();
  }
}

TEST_F(Sentencias, EveryMemberWithoutACurrentStatementGivesItsEmptyValue) {
  EXPECT_FALSE(db.Paso());
  EXPECT_FALSE(db.EnlazarTexto(1, L"x"));
  EXPECT_FALSE(db.EnlazarEntero(1, 1));
  EXPECT_FALSE(db.EnlazarEntero64(1, 1));
  EXPECT_FALSE(db.EnlazarDoble(1, 1));
  EXPECT_FALSE(db.EnlazarNulo(1));
  EXPECT_FALSE(db.EnlazarBytes(1, Bytes("x")));
  EXPECT_EQ(db.ColumnaTexto(0), L"");
  EXPECT_EQ(db.ColumnaEntero64(0), 0);
  EXPECT_TRUE(db.ColumnaBytes(0).empty());
  EXPECT_TRUE(db.ColumnaEsNula(0));
  EXPECT_EQ(db.ColumnaTipo(0), 0);
  EXPECT_EQ(db.ColumnaCantidad(), 0);
  EXPECT_TRUE(db.UltimoError().empty()) << db.UltimoError();
}

TEST_F(Sentencias, ErrorsLeaveTheEngineMessageOrTheirOwnText) {
  ASSERT_TRUE(db.Preparar(L"SELECT ?;"));
  EXPECT_FALSE(db.EnlazarTexto(2, L"x"));
  EXPECT_EQ(db.UltimoError(), L"Error en parametro 2: column index out of range");
  EXPECT_FALSE(db.Ejecutar(L"INSERT INTO nada VALUES (1);"));
  EXPECT_EQ(db.UltimoError(), L"no such table: nada");
  EXPECT_FALSE(db.Preparar(L"SELEC 1;"));
  EXPECT_EQ(db.UltimoError(), L"near \"SELEC\": syntax error");
  EXPECT_EQ(db.ColumnaCantidad(), 0) << "a failed prepare leaves no current statement";
}

TEST_F(Sentencias, ColumnNamesAreMadeUniqueIgnoringCase) {
  ASSERT_TRUE(db.Preparar(L"SELECT 1 AS Nombre, 2 AS nombre, 3 AS NOMBRE, 4 AS A\u00F1o, 5 AS Nombre_2;"));
  EXPECT_EQ(db.ColumnaCantidad(), 5);
  EXPECT_EQ(db.ColumnaNombre(3), L"A\u00F1o");
  EXPECT_EQ(db.NombresColumnas(),
            (std::vector<std::wstring>{L"Nombre", L"nombre_2", L"NOMBRE_3", L"A\u00F1o", L"Nombre_2_2"}));
  db.Finalizar();
  EXPECT_EQ(db.NombresColumnas(), std::vector<std::wstring>{L""});
}

TEST_F(Sentencias, ExecutionRunsSeveralStatementsAndTransactionsRollBack) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
  ASSERT_TRUE(db.Comenzar());
  ASSERT_TRUE(db.Ejecutar(L"DELETE FROM t;"));
  ASSERT_TRUE(db.Revertir());
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 2);
  db.IniciarTransaccion();
  ASSERT_TRUE(db.Ejecutar(L"DELETE FROM t WHERE n = 1;"));
  db.ConfirmarTransaccion();
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 1);
}

TEST_F(Sentencias, InsertarRegistroBindsEveryValueAsText) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE \"Mi tabla\" (id INTEGER PRIMARY KEY, \"A\u00F1o de \"\"alta\"\"\", v);"));
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"A\u00F1o de \"alta\"", L"v"}, {L"2026", L"o'Brien"}), 1);
  EXPECT_EQ(Numero(L"SELECT count(*) FROM \"Mi tabla\" WHERE typeof(v) = 'text' AND v = 'o''Brien';"), 1);
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"v"}, {L"1", L"2"}), -1);
  EXPECT_EQ(db.UltimoError(), L"Campos y valores no coinciden");
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"id"}, {L"1"}), -1);
  EXPECT_EQ(db.UltimoError(), L"UNIQUE constraint failed: Mi tabla.id");
}

TEST_F(Sentencias, EjecutarFilaChecksTheStatementAndTheRowWidth) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (a TEXT NOT NULL CHECK (a <> 'no'), b TEXT);"));
  EXPECT_FALSE(db.EjecutarFila(L"1|2", L"|"));
  EXPECT_EQ(db.UltimoError(), L"Statement invalido: stmt = 0.");
  ASSERT_TRUE(db.PrepararReemplazo(L"t", 2));
  EXPECT_FALSE(db.EjecutarFila(L"1|2|3", L"|"));
  EXPECT_EQ(db.UltimoError(), L"Cantidad de campos incorrecta. SQL espera 2, fila trae 3. Fila=[1|2|3]");
  EXPECT_FALSE(db.EjecutarFila(L"no|2", L"|"));
  EXPECT_EQ(db.UltimoError(), L"sqlite3_step fallo: CHECK constraint failed: a <> 'no'");
  EXPECT_TRUE(db.EjecutarFila(L"1|2", L"|")) << db.UltimoError();
  EXPECT_TRUE(db.EjecutarFila(L"3|4", L"|")) << "the statement stays prepared";
  db.Finalizar();
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 2);
}

// Rows of "n<sep>text" for n = 1 to `filas`, joined with "|*".
std::wstring Filas(int filas, const std::wstring& separador) {
  std::wstring texto;
  for (int n = 1; n <= filas; ++n) {
    if (n > 1) texto += L"|*";
    texto += std::to_wstring(n) + separador + L"fila " + std::to_wstring(n);
  }
  return texto;
}

TEST_F(Sentencias, CargarTextoFilasLoadsInOneTransactionWithProgressAndCancel) {
  struct Caso {
    const char* que;
    std::wstring texto;
    std::wstring separador;
    int cancelarEn;  // index of the progress event whose handler cancels, -1 for none
    bool resultado;
    std::vector<double> progreso;
    int64_t filas;  // rows in the table afterwards; it starts with row 1 = "antes"
    std::wstring error;
  } casos[] = {
      {"one row, default separator", L"7~\u00B0siete", L"", -1, true, {100, 100}, 2, L""},
      {"replaces a row", L"1|otra", L"|", -1, true, {100, 100}, 1, L""},
      {"1,201 rows", Filas(1201, L";"), L";", -1, true, {0, 500.0 / 12, 1000.0 / 12, 100}, 1201, L""},
      {"empty text", L"", L"|", -1, true, {}, 1, L""},
      {"cancelled at the first event", Filas(1201, L";"), L";", 0, false, {0}, 1, L"Cancelado"},
      {"cancelled later", Filas(1201, L";"), L";", 1, false, {0, 500.0 / 12}, 1, L"Cancelado"},
      {"bad row", Filas(600, L";") + L"|*1;2;3", L";", -1, false, {0, 500.0 / 6}, 1,
       L"Cantidad de campos incorrecta. SQL espera 2, fila trae 3. Fila=[1;2;3]"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    ASSERT_TRUE(db.Ejecutar(L"DROP TABLE IF EXISTS t; CREATE TABLE t (n INTEGER PRIMARY KEY, texto TEXT);"));
    ASSERT_TRUE(db.Ejecutar(L"INSERT INTO t VALUES (1, 'antes');"));
    std::vector<double> progreso;
    db.ProgresoCarga = [&](double porcentaje, bool& cancelar) {
      cancelar = static_cast<int>(progreso.size()) == caso.cancelarEn;
      progreso.push_back(porcentaje);
    };
    const bool resultado = db.CargarTextoFilas(L"t", caso.texto, caso.separador);
    EXPECT_EQ(resultado, caso.resultado) << db.UltimoError();
    ASSERT_EQ(progreso.size(), caso.progreso.size());
    for (size_t i = 0; i < progreso.size(); ++i) EXPECT_DOUBLE_EQ(progreso[i], caso.progreso[i]) << i;
    EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), caso.filas);
    if (!caso.resultado) {
      EXPECT_EQ(db.UltimoError(), caso.error);
    }
    EXPECT_EQ(db.ColumnaCantidad(), 0) << "the load leaves no current statement";
  }
  db.ProgresoCarga = nullptr;
}

TEST_F(Sentencias, AsegurarColumnaAddsOnlyAMissingColumn) {
  const std::wstring tabla = L"Con \"comillas\" y espacio";
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE \"Con \"\"comillas\"\" y espacio\" (Nombre TEXT);"));
  EXPECT_TRUE(db.ExisteColumna(tabla, L"NOMBRE"));
  EXPECT_FALSE(db.ExisteColumna(tabla, L"Edad"));
  EXPECT_FALSE(db.ExisteColumna(L"nada", L"Nombre"));

  EXPECT_TRUE(db.AsegurarColumna(tabla, L"nombre", L"INTEGER")) << db.UltimoError();
  EXPECT_TRUE(db.AsegurarColumna(tabla, L"Edad \"real\"", L"INTEGER DEFAULT 0")) << db.UltimoError();
  EXPECT_TRUE(db.ExisteColumna(tabla, L"edad \"REAL\""));
  ASSERT_TRUE(db.Preparar(L"SELECT * FROM \"Con \"\"comillas\"\" y espacio\";"));
  EXPECT_EQ(db.NombresColumnas(), (std::vector<std::wstring>{L"Nombre", L"Edad \"real\""}));
}

}  // namespace
