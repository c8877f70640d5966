// cSQLite's statements on a real file through the real base.dll.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "Collection.h"
#include "Dictionary.h"
#include "Variant.h"
#include "cSQLite.h"

namespace {

// A connection that does not wait for another one's lock.
class SinEspera : public cSQLite {
 public:
  // Passing esperaBloqueoMs = 0 makes a lock held by another connection fail at once instead of
  // being waited for, so a blocked COMMIT reports its error without delay.
  SinEspera() : cSQLite(OpcionesSQLite{.esperaBloqueoMs = 0}) {}
};

// Each test gets its own temporary folder and an unkeyed q.ini opened in SetUp. db is declared
// after carpeta, so it is destroyed first and the connection closes before the folder object goes.
class Sentencias : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.AbrirSinClave(carpeta / L"q.ini")) << db.UltimoError(); }

  // Column 0 of the first row as an integer.
  int64_t Numero(const std::wstring& sql) {
    EXPECT_TRUE(db.Preparar(sql)) << db.UltimoError();
    // -1 marks "no row", which keeps it apart from a real count of 0.
    const int64_t n = db.Paso() ? db.ColumnaEntero64(0) : -1;
    db.Finalizar();
    return n;
  }

  CarpetaTemporal carpeta;
  cSQLite db;
};

// Copies every char, embedded zeros included, when the string carries its length. For example,
// std::string("A\0\xFF", 3) gives three bytes.
Bytes BytesDe(const std::string& texto) { return {texto.begin(), texto.end()}; }

TEST_F(Sentencias, TypedBindersStoreAndColumnsReadBack) {
  // The text mixes accented letters, a dash, the euro sign and a character outside the BMP. That
  // last one is a surrogate pair in the wstring and four bytes in texto8, the UTF-8 form that
  // ColumnaBytes must return.
  const std::wstring texto = L"Agencia \u00D1and\u00FA \u2014 a\u00F1o 2026 \u20AC \U0001D11E";
  const std::string texto8 = "Agencia \xC3\x91" "and\xC3\xBA \xE2\x80\x94 a\xC3\xB1o 2026 \xE2\x82\xAC \xF0\x9D\x84\x9E";
  struct Caso {
    const char* que;
    std::function<bool(cSQLite&)> enlazar;
    // The expected codes follow SQLite's type numbering: 1 integer, 2 float, 3 text, 5 null. The
    // "bytes" case expects 3, so EnlazarBytes stores text. An empty byte vector stores null.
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
         // A null reads back as empty text, so only ColumnaEsNula tells it apart from the
         // empty-text case below.
         EXPECT_TRUE(d.ColumnaEsNula(0));
         EXPECT_EQ(d.ColumnaTexto(0), L"");
       }},
      {"non-ASCII text", [&](cSQLite& d) { return d.EnlazarTexto(1, texto); }, 3,
       [&](cSQLite& d) {
         EXPECT_EQ(d.ColumnaTexto(0), texto);
         EXPECT_EQ(d.ColumnaBytes(0), BytesDe(texto8));
       }},
      {"empty text", [](cSQLite& d) { return d.EnlazarTexto(1, L""); }, 3,
       [](cSQLite& d) {
         // Empty text is stored as text and is not null, unlike an empty byte vector.
         EXPECT_FALSE(d.ColumnaEsNula(0));
         EXPECT_TRUE(d.ColumnaBytes(0).empty());
       }},
      {"bytes", [](cSQLite& d) { return d.EnlazarBytes(1, BytesDe(std::string("A\0\xFF", 3))); }, 3,
       [](cSQLite& d) { EXPECT_EQ(d.ColumnaBytes(0), BytesDe(std::string("A\0\xFF", 3))); }},
      {"no bytes", [](cSQLite& d) { return d.EnlazarBytes(1, {}); }, 5, [](cSQLite&) {}},
  };
  // The column has no declared type, so no affinity converts the bound value; the type read back
  // is the one the binder stored.
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE v (x);"));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    // Clearing the table first means each case's SELECT sees only its own row.
    ASSERT_TRUE(db.Ejecutar(L"DELETE FROM v;"));
    ASSERT_TRUE(db.Preparar(L"INSERT INTO v (x) VALUES (?);"));
    ASSERT_TRUE(caso.enlazar(db)) << db.UltimoError();
    // Paso is true only while a row is available. A successful insert finishes without one, so
    // false is expected here.
    EXPECT_FALSE(db.Paso()) << "an insert yields no row";
    db.Finalizar();
    ASSERT_TRUE(db.Preparar(L"SELECT x FROM v;"));
    ASSERT_TRUE(db.Paso());
    EXPECT_EQ(db.ColumnaTipo(0), caso.tipo);
    caso.comprobar(db);
    db.Finalizar();
  }
}

// With nothing prepared, binders return false and readers return empty values, zero or null.
// UltimoError stays empty, so the missing statement is not recorded as an error.
TEST_F(Sentencias, EveryMemberWithoutACurrentStatementGivesItsEmptyValue) {
  EXPECT_FALSE(db.Paso());
  EXPECT_FALSE(db.EnlazarTexto(1, L"x"));
  EXPECT_FALSE(db.EnlazarEntero(1, 1));
  EXPECT_FALSE(db.EnlazarEntero64(1, 1));
  EXPECT_FALSE(db.EnlazarDoble(1, 1));
  EXPECT_FALSE(db.EnlazarNulo(1));
  EXPECT_FALSE(db.EnlazarBytes(1, BytesDe("x")));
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
  // Out-of-range parameter errors get the "Error en parametro N: " prefix before the engine's
  // message. Errors from Ejecutar and Preparar below keep the engine's message unchanged.
  EXPECT_FALSE(db.EnlazarTexto(2, L"x"));
  EXPECT_EQ(db.UltimoError(), L"Error en parametro 2: column index out of range");
  EXPECT_FALSE(db.Ejecutar(L"INSERT INTO nada VALUES (1);"));
  EXPECT_EQ(db.UltimoError(), L"no such table: nada");
  EXPECT_FALSE(db.Preparar(L"SELEC 1;"));
  EXPECT_EQ(db.UltimoError(), L"near \"SELEC\": syntax error");
  // Once the prepare fails, the SELECT ? from earlier in the test no longer counts as current
  // either.
  EXPECT_EQ(db.ColumnaCantidad(), 0) << "a failed prepare leaves no current statement";
}

TEST_F(Sentencias, ColumnNamesAreMadeUniqueIgnoringCase) {
  // Names are compared without case. Nombre stays as is, nombre becomes nombre_2 and NOMBRE
  // becomes NOMBRE_3. The literal Nombre_2 then collides with the generated nombre_2 and becomes
  // Nombre_2_2. ColumnaNombre still gives the raw name.
  ASSERT_TRUE(db.Preparar(L"SELECT 1 AS Nombre, 2 AS nombre, 3 AS NOMBRE, 4 AS A\u00F1o, 5 AS Nombre_2;"));
  EXPECT_EQ(db.ColumnaCantidad(), 5);
  EXPECT_EQ(db.ColumnaNombre(3), L"A\u00F1o");
  EXPECT_EQ(db.NombresColumnas(),
            (std::vector<std::wstring>{L"Nombre", L"nombre_2", L"NOMBRE_3", L"A\u00F1o", L"Nombre_2_2"}));
  db.Finalizar();
  // With no statement, the result is one empty name rather than an empty vector.
  EXPECT_EQ(db.NombresColumnas(), std::vector<std::wstring>{L""});
}

TEST_F(Sentencias, ExecutionRunsSeveralStatementsAndTransactionsRollBack) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
  ASSERT_TRUE(db.Comenzar());
  ASSERT_TRUE(db.Ejecutar(L"DELETE FROM t;"));
  ASSERT_TRUE(db.Revertir());
  // A count of 2 shows that Revertir undid the DELETE. IniciarTransaccion and ConfirmarTransaccion
  // below return nothing to check.
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 2);
  db.IniciarTransaccion();
  ASSERT_TRUE(db.Ejecutar(L"DELETE FROM t WHERE n = 1;"));
  db.ConfirmarTransaccion();
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 1);
}

TEST_F(Sentencias, InsertarRegistroBindsEveryValueAsText) {
  // The table name and a column name contain spaces and doubled quotes, so InsertarRegistro must
  // quote identifiers itself.
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE \"Mi tabla\" (id INTEGER PRIMARY KEY, \"A\u00F1o de \"\"alta\"\"\", v);"));
  // The id column is not given, so the engine assigns rowid 1, and that rowid is what
  // InsertarRegistro returns.
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"A\u00F1o de \"alta\"", L"v"}, {L"2026", L"o'Brien"}), 1);
  // typeof(v) = 'text' shows the value was bound as text even though column v has no type.
  EXPECT_EQ(Numero(L"SELECT count(*) FROM \"Mi tabla\" WHERE typeof(v) = 'text' AND v = 'o''Brien';"), 1);
  // A count mismatch is caught before the engine is reached: -1 with the class's own message.
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"v"}, {L"1", L"2"}), -1);
  EXPECT_EQ(db.UltimoError(), L"Campos y valores no coinciden");
  // id 1 already exists from the first insert, so the engine's UNIQUE error comes back with -1.
  EXPECT_EQ(db.InsertarRegistro(L"Mi tabla", {L"id"}, {L"1"}), -1);
  EXPECT_EQ(db.UltimoError(), L"UNIQUE constraint failed: Mi tabla.id");
}

TEST_F(Sentencias, EjecutarFilaChecksTheStatementAndTheRowWidth) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (a TEXT NOT NULL CHECK (a <> 'no'), b TEXT);"));
  EXPECT_FALSE(db.EjecutarFila(L"1|2", L"|"));
  // EjecutarFila needs the statement made by PrepararReemplazo. Without one it fails with its own
  // message.
  EXPECT_EQ(db.UltimoError(), L"Statement invalido: stmt = 0.");
  ASSERT_TRUE(db.PrepararReemplazo(L"t", 2));
  // A row is split on the separator, and its field count must equal the number given to
  // PrepararReemplazo; here that is 2 against 3.
  EXPECT_FALSE(db.EjecutarFila(L"1|2|3", L"|"));
  EXPECT_EQ(db.UltimoError(), L"Cantidad de campos incorrecta. SQL espera 2, fila trae 3. Fila=[1|2|3]");
  EXPECT_FALSE(db.EjecutarFila(L"no|2", L"|"));
  EXPECT_EQ(db.UltimoError(), L"sqlite3_step fallo: CHECK constraint failed: a <> 'no'");
  // After the failed CHECK row the same statement accepts the next row, so a failed step does not
  // leave it unusable.
  EXPECT_TRUE(db.EjecutarFila(L"1|2", L"|")) << db.UltimoError();
  EXPECT_TRUE(db.EjecutarFila(L"3|4", L"|")) << "the statement stays prepared";
  // Rows 1|2 and 3|4 are stored; the two rejected rows add nothing.
  db.Finalizar();
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 2);
}

// Rows of "n<sep>text" for n = 1 to `filas`, joined with "|*".
std::wstring Filas(int filas, const std::wstring& separador) {
  // For example, Filas(2, L";") gives "1;fila 1|*2;fila 2". CargarTextoFilas splits rows on "|*"
  // and fields on the separator.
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
    // Worked progress for 1,201 rows (indexes 0 to 1200): events follow index 0, 500 and 1000 as
    // index/1200*100, so 0, 500/12 and 1000/12, then a final 100. With 601 rows the divisor is
    // 600, giving 500/6. A single row reports 100 twice, and empty text reports nothing.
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
      // Cancels at the event whose index equals cancelarEn; -1 never matches. The event is still
      // recorded, so the expected progress includes it.
      cancelar = static_cast<int>(progreso.size()) == caso.cancelarEn;
      progreso.push_back(porcentaje);
    };
    const bool resultado = db.CargarTextoFilas(L"t", caso.texto, caso.separador);
    EXPECT_EQ(resultado, caso.resultado) << db.UltimoError();
    ASSERT_EQ(progreso.size(), caso.progreso.size());
    // Double comparison with tolerance, since the percentages come from a division.
    for (size_t i = 0; i < progreso.size(); ++i) EXPECT_DOUBLE_EQ(progreso[i], caso.progreso[i]) << i;
    EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), caso.filas);
    if (!caso.resultado) {
      EXPECT_EQ(db.UltimoError(), caso.error);
    }
    EXPECT_EQ(db.ColumnaCantidad(), 0) << "the load leaves no current statement";
  }
  // The handler captures the loop's locals by reference, so it is cleared before db outlives them.
  db.ProgresoCarga = nullptr;
}

// Members called from a handler while the load runs work on their own statement.
TEST_F(Sentencias, CargarTextoFilasKeepsItsStatementWhenAHandlerRunsOtherMembers) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (n INTEGER PRIMARY KEY, texto TEXT);"));
  std::vector<int64_t> contadas;
  db.ProgresoCarga = [&](double, bool&) {
    // Numero prepares, steps and finalizes on the same object while the load is mid-way.
    contadas.push_back(Numero(L"SELECT count(*) FROM t;"));
  };
  EXPECT_TRUE(db.CargarTextoFilas(L"t", Filas(1201, L";"), L";")) << db.UltimoError();
  db.ProgresoCarga = nullptr;
  // The counts show where events fire. The first event comes after row 1 is inserted, then after
  // rows 501 and 1001, and at the end. The load's own uncommitted inserts are visible to the same
  // connection.
  EXPECT_EQ(contadas, (std::vector<int64_t>{1, 501, 1001, 1201}));
  EXPECT_EQ(Numero(L"SELECT count(*) FROM t;"), 1201);
}

// Another connection reading keeps COMMIT from taking the file: the load rolls back, says why
// and leaves no transaction open.
TEST_F(Sentencias, CargarTextoFilasRollsBackAFailedCommit) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (n INTEGER PRIMARY KEY, texto TEXT); INSERT INTO t VALUES (1, 'antes');"));
  // Closing db leaves only the two connections opened below on the file.
  db.Cerrar();
  SinEspera rapida;
  ASSERT_TRUE(rapida.AbrirSinClave(carpeta / L"q.ini")) << rapida.UltimoError();
  cSQLite lectora;
  ASSERT_TRUE(lectora.AbrirSinClave(carpeta / L"q.ini"));
  ASSERT_TRUE(lectora.Preparar(L"SELECT n FROM t;"));
  // The stepped, unfinished SELECT keeps the reader's hold on the file while the load tries to
  // commit.
  ASSERT_TRUE(lectora.Paso());

  EXPECT_FALSE(rapida.CargarTextoFilas(L"t", Filas(3, L";"), L";"));
  // With no lock wait, COMMIT fails at once and the engine's message is kept.
  EXPECT_EQ(rapida.UltimoError(), L"database is locked");
  lectora.Finalizar();
  // BEGIN would fail inside an open transaction, so success proves the failed load rolled back.
  // The count of 1 below shows none of its three rows stayed.
  EXPECT_TRUE(rapida.Comenzar()) << "a transaction is still open: " << rapida.UltimoError();
  EXPECT_TRUE(rapida.Revertir());
  EXPECT_EQ(rapida.EscalarTexto(L"SELECT count(*) FROM t;"), L"1");
}

TEST_F(Sentencias, AsegurarColumnaAddsOnlyAMissingColumn) {
  const std::wstring tabla = L"Con \"comillas\" y espacio";
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE \"Con \"\"comillas\"\" y espacio\" (Nombre TEXT);"));
  // Column lookup ignores case; a missing table simply gives false.
  EXPECT_TRUE(db.ExisteColumna(tabla, L"NOMBRE"));
  EXPECT_FALSE(db.ExisteColumna(tabla, L"Edad"));
  EXPECT_FALSE(db.ExisteColumna(L"nada", L"Nombre"));

  // The column already exists under another case, so this succeeds without adding it. The names
  // read back below show the table unchanged apart from Edad "real".
  EXPECT_TRUE(db.AsegurarColumna(tabla, L"nombre", L"INTEGER")) << db.UltimoError();
  // The quote inside the new column's name must be escaped when the column is added.
  EXPECT_TRUE(db.AsegurarColumna(tabla, L"Edad \"real\"", L"INTEGER DEFAULT 0")) << db.UltimoError();
  EXPECT_TRUE(db.ExisteColumna(tabla, L"edad \"REAL\""));
  ASSERT_TRUE(db.Preparar(L"SELECT * FROM \"Con \"\"comillas\"\" y espacio\";"));
  EXPECT_EQ(db.NombresColumnas(), (std::vector<std::wstring>{L"Nombre", L"Edad \"real\""}));
}

// Each kind of value bound through EnlazarValor, stored in an untyped column and read back
// through ColumnaValor.
TEST_F(Sentencias, ValuesBindByTheirKindAndReadBackByColumnType) {
  auto coleccion = std::make_shared<Collection>();
  // As in VB, a Date is the day serial plus the time as a fraction of a day.
  const Fecha fecha{DateSerial(2024, 3, 5).valor + TimeSerial(14, 7, 9).valor};
  struct Caso {
    const char* que;
    Variant valor;
    const wchar_t* tipo;  // typeof() of the stored value
    VbVarType leido;
    // The expected texts use a comma as the decimal separator.
    std::wstring texto;  // CStr of the value read back ("" for Null)
  } casos[] = {
      {"Empty", Variant(), L"null", vbNull, L""},
      {"Null", Variant(Null), L"null", vbNull, L""},
      {"Nothing", Variant::Nothing(), L"null", vbNull, L""},
      {"object", Variant(coleccion), L"null", vbNull, L""},
      {"true", Variant(true), L"integer", vbLongLong, L"1"},
      {"false", Variant(false), L"integer", vbLongLong, L"0"},
      {"byte", Variant(uint8_t{200}), L"integer", vbLongLong, L"200"},
      {"Integer", Variant(int16_t{-7}), L"integer", vbLongLong, L"-7"},
      {"Long", Variant(2147483647), L"integer", vbLongLong, L"2147483647"},
      {"64-bit", Variant(-9223372036854775807LL - 1), L"integer", vbLongLong, L"-9223372036854775808"},
      {"Single", Variant(0.5f), L"real", vbDouble, L"0,5"},
      {"Double", Variant(1234.25), L"real", vbDouble, L"1234,25"},
      {"Date", Variant(fecha), L"text", vbString, L"2024-03-05 14:07:09"},
      {"text", Variant(L"o'Brien \u00D1and\u00FA \U0001D11E"), L"text", vbString, L"o'Brien \u00D1and\u00FA \U0001D11E"},
      {"bytes", Variant(BytesDe("abc")), L"text", vbString, L"abc"},
      {"no bytes", Variant(Bytes{}), L"null", vbNull, L""},
  };
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE v (x);"));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    ASSERT_TRUE(db.Ejecutar(L"DELETE FROM v;"));
    ASSERT_TRUE(db.Preparar(L"INSERT INTO v (x) VALUES (?);"));
    ASSERT_TRUE(db.EnlazarValor(1, caso.valor)) << db.UltimoError();
    // Its result is ignored, since an insert yields no row.
    db.Paso();
    db.Finalizar();
    EXPECT_EQ(db.EscalarTexto(L"SELECT typeof(x) FROM v;"), caso.tipo);
    const Variant leido = db.Escalar(L"SELECT x FROM v;");
    EXPECT_EQ(VarType(leido), caso.leido);
    EXPECT_EQ(db.EscalarTexto(L"SELECT x FROM v;"), caso.texto);
  }
}

TEST_F(Sentencias, ColumnTypesComeBackAsTheirValues) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE c (t TEXT); INSERT INTO c VALUES (42);"));
  ASSERT_TRUE(db.Preparar(L"SELECT 7, 2.5, 'x', x'00FF', NULL, t FROM c;"));
  ASSERT_TRUE(db.Paso());
  // The BLOB is expected as vbArray | 17, VB's byte-array type. Column t has TEXT affinity, so the
  // integer 42 stored there reads back as text.
  const VbVarType esperados[] = {vbLongLong, vbDouble, vbString, static_cast<VbVarType>(vbArray | 17), vbNull,
                                 vbString};
  // Each column is read once: reading a BLOB's bytes converts the engine's value to text.
  std::vector<Variant> valores;
  for (int i = 0; i < 6; ++i) valores.push_back(db.ColumnaValor(i));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(VarType(valores[i]), esperados[i]) << i;
  ASSERT_TRUE(valores[3].ComoBytes());
  EXPECT_EQ(*valores[3].ComoBytes(), BytesDe(std::string("\0\xFF", 2)));
  ASSERT_TRUE(valores[5].Texto());
  EXPECT_EQ(*valores[5].Texto(), L"42") << "the column's text affinity made the integer text";
  db.Finalizar();
  // With no statement, ColumnaValor gives Null.
  EXPECT_TRUE(db.ColumnaValor(0).IsNull());
}

// Parameters given as an array (any lower bound), a Collection, a Dictionary or one value.
TEST_F(Sentencias, ParametersBindInOrderFromEveryShape) {
  auto coleccion = std::make_shared<Collection>();
  coleccion->Add(Variant(L"c1"));
  // Collection items bind in insertion order; the key on the second item does not change its
  // place.
  coleccion->Add(Variant(L"c2"), std::wstring(L"clave"));
  auto diccionario = std::make_shared<Dictionary>();
  diccionario->Item(L"b", Variant(L"d1"));
  // "b" was added first, so d1 binds first: a Dictionary binds in insertion order, not key order.
  diccionario->Item(L"a", Variant(L"d2"));
  struct Caso {
    const char* que;
    Variant parametros;
    const wchar_t* fila;
  } casos[] = {
      {"array", Variant(Arreglo({Variant(L"a1"), Variant(2)})), L"a1|2"},
      {"array from 1", Variant(Arreglo({Variant(L"u1"), Variant(L"u2")}, 1)), L"u1|u2"},
      {"collection", Variant(coleccion), L"c1|c2"},
      {"dictionary", Variant(diccionario), L"d1|d2"},
      {"one value", Variant(L"solo"), L"solo|"},
      {"nothing", Variant::Nothing(), L"|"},
      {"empty array", Variant(Arreglo()), L"|"},
  };
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE p (a, b);"));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    ASSERT_TRUE(db.Ejecutar(L"DELETE FROM p;"));
    ASSERT_TRUE(db.Preparar(L"INSERT INTO p VALUES (?, ?);"));
    ASSERT_TRUE(db.EnlazarParametros(caso.parametros)) << db.UltimoError();
    db.Paso();
    db.Finalizar();
    EXPECT_EQ(db.EscalarTexto(L"SELECT coalesce(a, '') || '|' || coalesce(b, '') FROM p;"), caso.fila);
  }
  ASSERT_TRUE(db.Preparar(L"SELECT ?;"));
  // More values than parameters fail on the first extra one, with the binder's prefix on the
  // engine message.
  EXPECT_FALSE(db.EnlazarParametros(Variant(Arreglo({Variant(1), Variant(2)}))));
  EXPECT_EQ(db.UltimoError(), L"Error en parametro 2: column index out of range");
}

TEST_F(Sentencias, NamedParameters) {
  ASSERT_TRUE(db.Preparar(L"SELECT :uno || @dos;"));
  EXPECT_TRUE(db.EnlazarPorNombre(L":uno", Variant(L"a")));
  EXPECT_TRUE(db.EnlazarPorNombre(L"@dos", Variant(5)));
  // The name must include its ":" or "@" prefix; a bare name fails with the class's own message.
  EXPECT_FALSE(db.EnlazarPorNombre(L"uno", Variant(L"x")));
  EXPECT_EQ(db.UltimoError(), L"No existe el parametro uno");
  ASSERT_TRUE(db.Paso());
  // The integer 5 is concatenated as text.
  EXPECT_EQ(db.ColumnaTexto(0), L"a5");
}

TEST_F(Sentencias, OneCallMembersRunAndLeaveNoStatement) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE Apps (ID_App INTEGER NOT NULL PRIMARY KEY, Nombre TEXT, Tam INTEGER);"));
  const wchar_t* insertar = L"INSERT INTO Apps (ID_App, Nombre, Tam) VALUES (?, ?, ?);";
  // ID_App is an INTEGER PRIMARY KEY and so the rowid; EjecutarInsercion returns it, here 7.
  EXPECT_EQ(db.EjecutarInsercion(insertar, Variant(Arreglo({Variant(7), Variant(L"A.exe"), Variant(10LL)}))), 7);
  EXPECT_EQ(db.EjecutarInsercion(insertar, Variant(Arreglo({Variant(7), Variant(L"B.exe"), Variant(1)}))), -1);
  EXPECT_EQ(db.UltimoError(), L"UNIQUE constraint failed: Apps.ID_App");
  // Ejecutar with parameters gives only true or false; the duplicate ID 8 below fails.
  EXPECT_TRUE(db.Ejecutar(insertar, Variant(Arreglo({Variant(8), Variant(L"B.exe"), Variant(20)}))));
  EXPECT_FALSE(db.Ejecutar(insertar, Variant(Arreglo({Variant(8), Variant(L"C.exe"), Variant(30)}))));
  // EjecutarCambio returns the number of changed rows, here both, leaving Tam at 11 and 21. The
  // DELETE then removes only the row with 21. Failure gives -1.
  EXPECT_EQ(db.EjecutarCambio(L"UPDATE Apps SET Tam = Tam + 1;"), 2);
  EXPECT_EQ(db.ContarCambios(L"DELETE FROM Apps WHERE Tam > ?;", Variant(15)), 1);
  EXPECT_EQ(db.EjecutarCambio(L"UPDATE Nada SET x = 1;"), -1);
  EXPECT_EQ(db.UltimoError(), L"no such table: Nada");

  EXPECT_EQ(*db.Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(7)).Texto(), L"A.exe");
  // With no row, Escalar gives Null and EscalarTexto gives "".
  EXPECT_TRUE(db.Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(99)).IsNull());
  EXPECT_EQ(db.EscalarTexto(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(99)), L"");
  EXPECT_EQ(db.EscalarTexto(L"SELECT Tam FROM Apps;"), L"11");
  // None of the one-call members leave a statement current.
  EXPECT_EQ(db.ColumnaCantidad(), 0);
}

TEST_F(Sentencias, ConsultarGivesRowCollectionsKeyedByUniqueNames) {
  ASSERT_TRUE(db.Ejecutar(L"CREATE TABLE t (Nombre TEXT, n INTEGER); INSERT INTO t VALUES ('uno', 1), ('dos', 2);"));
  const wchar_t* sql = L"SELECT Nombre, n, upper(Nombre) AS nombre FROM t WHERE n >= ? ORDER BY n;";
  // Rows come back 1-based, each row a Collection keyed by the unique column names; the third
  // column is renamed nombre_2.
  auto filas = db.Consultar(sql, Variant(1));
  ASSERT_EQ(filas->Count(), 2);
  auto fila = filas->Item(2).Como<Collection>();
  ASSERT_TRUE(fila);
  EXPECT_EQ(fila->Count(), 3);
  // The lookup with "NOMBRE" finds the first column, so the row's keys match without case.
  EXPECT_EQ(*fila->Item(L"NOMBRE").Texto(), L"dos");
  EXPECT_EQ(*fila->Item(L"nombre_2").Texto(), L"DOS");
  EXPECT_EQ(VarType(fila->Item(L"n")), vbLongLong);

  auto diccionarios = db.ConsultarDiccionarios(sql, Variant(2));
  ASSERT_EQ(diccionarios->Count(), 1);
  auto dic = diccionarios->Item(1).Como<Dictionary>();
  ASSERT_TRUE(dic);
  // Dictionary keys keep the column order.
  EXPECT_EQ(dic->Keys(), (std::vector<std::wstring>{L"Nombre", L"n", L"nombre_2"}));
  EXPECT_EQ(*dic->Item(L"nombre_2").Texto(), L"DOS");

  EXPECT_EQ(db.Consultar(L"SELECT * FROM t WHERE n > 5;")->Count(), 0);
  // An empty result or a failure both give an empty collection, not null, and a failure keeps the
  // engine's message.
  EXPECT_EQ(db.ConsultarDiccionarios(L"SELECT * FROM nada;")->Count(), 0);
  EXPECT_EQ(db.UltimoError(), L"no such table: nada");
  EXPECT_EQ(db.ColumnaCantidad(), 0);
}

}  // namespace
