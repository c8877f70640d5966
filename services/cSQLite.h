#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Collection.h"
#include "Variant.h"

struct sqlite3;
struct sqlite3_stmt;

// What a database class built on this one changes about opening a file and its transactions.
struct OpcionesSQLite {
  // How long an operation waits for another connection's lock, in milliseconds (0: not at all).
  int esperaBloqueoMs = 5000;
  // Whether an error of the engine's extra start-up function is ignored.
  bool toleraFalloExtra = true;
  std::wstring inicioTransaccion = L"BEGIN IMMEDIATE TRANSACTION;";
  // The installer's handling: one open attempt keyed in the legacy form, without fallbacks and
  // with its own error texts; 64-bit integers and Booleans are bound as their text.
  bool formaInstalador = false;
};

// One connection to a local database file through the SQLCipher engine in "base.dll": opening
// with a key and its fallbacks (the standard key form, the installer's legacy form, converting
// a plain file), re-keying, and the statements run on it. Database failures never escape:
// members return a flag, a count, -1, an empty text or null and leave the reason in
// UltimoError. A missing "base.dll" or entry raises run-time error 48 or 453 in the caller.
class cSQLite {
 public:
  cSQLite();
  ~cSQLite();
  cSQLite(const cSQLite&) = delete;
  cSQLite& operator=(const cSQLite&) = delete;

  // Raised by CargarTextoFilas every 500 rows and at the end; setting `cancelar` stops the load.
  std::function<void(double porcentaje, bool& cancelar)> ProgresoCarga;

  void Abrir(const std::wstring& ruta, const std::wstring& clave);
  bool AbrirSinClave(const std::wstring& ruta);
  bool AbrirConClave(const std::wstring& ruta, const std::wstring& clave);
  void Cerrar();
  bool ActualizarClaveVieja(const std::wstring& clave);
  bool CambiarClave(const std::wstring& nuevaClave);
  // Without parameters (missing or an empty array) the text may hold several statements.
  bool Ejecutar(const std::wstring& sql, const Variant& parametros = Variant());
  bool Comenzar();
  bool ComenzarExclusivo();
  bool Confirmar();
  bool Revertir();
  void IniciarTransaccion();
  void ConfirmarTransaccion();
  void RevertirTransaccion();
  bool Preparar(const std::wstring& sql);
  bool Paso();
  void Finalizar();
  void Reiniciar();
  bool EnlazarValor(int indice, const Variant& valor);
  bool EnlazarTexto(int indice, const std::wstring& texto);
  bool EnlazarEntero(int indice, int32_t valor);
  bool EnlazarEntero64(int indice, int64_t valor);
  bool EnlazarDoble(int indice, double valor);
  bool EnlazarNulo(int indice);
  bool EnlazarBytes(int indice, const Bytes& datos);
  bool EnlazarPorNombre(const std::wstring& nombre, const Variant& valor);
  std::wstring ColumnaTexto(int i);
  int32_t ColumnaEntero(int i);
  int64_t ColumnaEntero64(int i);
  double ColumnaDoble(int i);
  Bytes ColumnaBytes(int i);
  bool ColumnaEsNula(int i);
  int ColumnaTipo(int i);
  std::wstring ColumnaNombre(int i);
  int ColumnaCantidad();
  Variant ColumnaValor(int i);
  int64_t EjecutarInsercion(const std::wstring& sql, const Variant& parametros = Variant());
  int64_t InsertarRegistro(const std::wstring& tabla, const std::vector<std::wstring>& campos,
                           const std::vector<std::wstring>& valores);
  int32_t EjecutarCambio(const std::wstring& sql, const Variant& parametros = Variant());
  int32_t ContarCambios(const std::wstring& sql, const Variant& parametros = Variant());
  Variant Escalar(const std::wstring& sql, const Variant& parametros = Variant());
  std::wstring EscalarTexto(const std::wstring& sql, const Variant& parametros = Variant());
  // Rows as Collections of the column values keyed by the unique column names.
  std::shared_ptr<Collection> Consultar(const std::wstring& sql, const Variant& parametros = Variant());
  // Rows as Dictionary objects keyed by the unique column names.
  std::shared_ptr<Collection> ConsultarDiccionarios(const std::wstring& sql, const Variant& parametros = Variant());
  bool CargarTextoFilas(const std::wstring& tabla, const std::wstring& texto, const std::wstring& separador);
  bool PrepararReemplazo(const std::wstring& tabla, int numCampos);
  bool EjecutarFila(const std::wstring& fila, const std::wstring& separador);
  bool ExisteColumna(const std::wstring& tabla, const std::wstring& columna);
  bool AsegurarColumna(const std::wstring& tabla, const std::wstring& columna, const std::wstring& tipo);
  const std::wstring& UltimoError() const { return ultimoError_; }
  int32_t Cambios();
  int64_t UltimoId();
  bool Abierta() const { return abierta_; }
  bool Cifrada() const { return cifrada_; }
  bool ClaveVieja() const { return claveVieja_; }
  const std::wstring& Ruta() const { return ruta_; }
  std::wstring VersionCifrado();
  void Terminar();

 protected:
  explicit cSQLite(OpcionesSQLite opciones);

  bool AbrirArchivo(const std::wstring& ruta, const std::wstring& clave, bool formaVieja);
  bool MarcarAbierta(const std::wstring& clave);
  bool CifrarBase(const std::wstring& clave);
  void CerrarConexion();
  bool EjecutarDirecto(const std::wstring& sql);

 public:
  // Binds an array's elements, a Collection's or Dictionary's items, or a single value, to
  // parameters 1, 2, 3 ...; Empty and Nothing bind nothing.
  bool EnlazarParametros(const Variant& parametros);
  // Column names in order, made unique ignoring case ("Nombre", "nombre_2", ...); one empty
  // name when there is no current statement.
  std::vector<std::wstring> NombresColumnas();
  std::wstring MensajeError();
  void FinalizarSentencia();

 private:
  int EnlazarSegunTipo(sqlite3_stmt* sentencia, int indice, const Variant& valor);
  bool EjecutarFilaEn(sqlite3_stmt* sentencia, const std::wstring& fila, const std::wstring& separador);
  // Re-keys with the key's UTF-8 bytes, wiped once the engine has them; an empty key decrypts.
  int CambiarClaveMotor(const std::wstring& clave);
  bool PrepararConParametros(const std::wstring& sql, const Variant& parametros);
  int64_t EjecutarSinFilas(const std::wstring& sql, const Variant& parametros, bool devolverId);
  // Runs a query; `fila` makes each row's object from the current row and the column names.
  std::shared_ptr<Collection> ConsultarFilas(const std::wstring& sql, const Variant& parametros,
                                             const std::function<Variant(const std::vector<std::wstring>&)>& fila);
  bool ResultadoEnlace(int indice, int rc);
  void RecuperarConversionInterrumpida();
  void BorrarCopiaSinCifrar();
  void DevolverCopiaSinCifrar();

  OpcionesSQLite opciones_;
  sqlite3* conexion_ = nullptr;
  sqlite3_stmt* sentencia_ = nullptr;
  std::wstring ultimoError_;
  bool abierta_ = false;
  std::wstring ruta_;
  bool cifrada_ = false;
  bool claveVieja_ = false;
};
