// Figures for cSQLite on the real base.dll: opening with and without a key, a bulk insert and
// reading the rows back; then the keyed open on base.dll (OpenSSL), on base-ltc.dll (the same
// SQLCipher on LibTomCrypt, built for this benchmark only) and, given its figure as the
// argument, on the Linux build of the same SQLCipher (scripts/bench-sqlite measures it in the
// same run). Prints the median of several runs; it never fails on time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "AperturaConClave.h"
#include "BibliotecaTardia.h"
#include "CarpetaTemporal.h"
#include "Collection.h"
#include "Texto.h"
#include "cSQLite.h"

namespace {

constexpr int kFilas = 10000;
const std::wstring kClave = Utf8ATexto(kClaveMedida);
// The Windows build's keyed open may take at most this many times the Linux build's.
constexpr double kMetaFrenteLinux = 2.5;

void Informar(const char* que, double ms) { std::printf("%-44s %10.2f ms\n", que, ms); }

template <typename Firma>
Firma* Entrada(BibliotecaTardia& biblioteca, const char* nombre) {
  return reinterpret_cast<Firma*>(reinterpret_cast<void*>(biblioteca.Entrada(nombre)));
}

EntradasMotor EntradasDe(BibliotecaTardia& biblioteca) {
  return {Entrada<int(const char*, sqlite3**, int, const char*)>(biblioteca, "sqlite3_open_v2"),
          Entrada<int(sqlite3*, const void*, int)>(biblioteca, "sqlite3_key"),
          Entrada<int(sqlite3*, const char*, void*, void*, char**)>(biblioteca, "sqlite3_exec"),
          Entrada<int(sqlite3*)>(biblioteca, "sqlite3_close_v2")};
}

// The keyed open on one SQLCipher DLL beside the program, on a file of its own.
double AperturaEnDll(const wchar_t* dll, const CarpetaTemporal& carpeta) {
  BibliotecaTardia biblioteca(dll);
  return MedianaAperturaConClave(EntradasDe(biblioteca), TextoAUtf8(carpeta / (std::wstring(dll) + L".db")));
}

void CompararProveedores(const CarpetaTemporal& carpeta, const char* linux) {
  std::printf("\nkeyed open (the same key, SQLCipher 4 defaults), %d-bit build, median of %d runs\n",
              static_cast<int>(sizeof(void*) * 8), kVecesApertura);
  const double openssl = AperturaEnDll(L"base.dll", carpeta);
  Informar("base.dll, OpenSSL", openssl);
  Informar("base-ltc.dll, LibTomCrypt (benchmark only)", AperturaEnDll(L"base-ltc.dll", carpeta));
  if (!linux) {
    std::printf("Linux build: not measured (run scripts/bench-sqlite)\n");
    return;
  }
  const double nativo = std::atof(linux);
  Informar("Linux build, system OpenSSL (64-bit native)", nativo);
  std::printf("base.dll / Linux build: %.2fx (goal: at most %.1fx)\n", openssl / nativo, kMetaFrenteLinux);
}

bool Insertar(cSQLite& db) {
  if (!db.Comenzar() || !db.Preparar(L"INSERT INTO t (n, texto) VALUES (?, ?);")) return false;
  for (int i = 0; i < kFilas; ++i) {
    db.Reiniciar();
    db.EnlazarEntero64(1, i);
    db.EnlazarTexto(2, L"fila n\u00FAmero " + std::to_wstring(i));
    db.Paso();
  }
  db.Finalizar();
  return db.UltimoError().empty() && db.Confirmar();
}

}  // namespace

int main(int argc, char** argv) {
  CarpetaTemporal carpeta;
  const std::wstring cifrada = carpeta / L"cifrada.ini";
  const std::wstring plana = carpeta / L"plana.ini";
  for (const auto& [ruta, clave] : {std::pair{cifrada, kClave}, std::pair{plana, std::wstring()}}) {
    cSQLite db;
    if (!db.AbrirConClave(ruta, clave) || !db.Ejecutar(L"CREATE TABLE t (n INTEGER, texto TEXT);")) {
      std::printf("no database: %ls\n", db.UltimoError().c_str());
      return 1;
    }
  }
  std::printf("cSQLite on base.dll, median of the runs\n");
  Informar("open with the key (standard form)", MedianaMs(kVecesApertura, [] {}, [&] {
             cSQLite db;
             db.AbrirConClave(cifrada, kClave);
           }));
  Informar("open without a key (plain file)", MedianaMs(kVecesApertura, [] {}, [&] {
             cSQLite db;
             db.AbrirSinClave(plana);
           }));

  for (const auto& [ruta, clave, nombre] : {std::tuple{cifrada, kClave, "keyed"}, std::tuple{plana, std::wstring(), "plain"}}) {
    cSQLite db;
    db.AbrirConClave(ruta, clave);
    const std::string insercion = std::string("10,000 inserts, one transaction (") + nombre + ")";
    Informar(insercion.c_str(), MedianaMs(5, [&] { db.Ejecutar(L"DELETE FROM t;"); }, [&] {
               if (!Insertar(db)) std::printf("insert failed: %ls\n", db.UltimoError().c_str());
             }));
    const std::string lectura = std::string("read 10,000 rows back, step by step (") + nombre + ")";
    Informar(lectura.c_str(), MedianaMs(5, [] {}, [&] {
               int filas = 0;
               db.Preparar(L"SELECT n, texto FROM t ORDER BY n;");
               while (db.Paso()) filas += db.ColumnaEntero64(0) == filas && !db.ColumnaTexto(1).empty();
               db.Finalizar();
               if (filas != kFilas) std::printf("read %d rows\n", filas);
             }));
    const std::string consulta = std::string("read 10,000 rows back, Consultar (") + nombre + ")";
    Informar(consulta.c_str(), MedianaMs(5, [] {}, [&] {
               const long filas = db.Consultar(L"SELECT n, texto FROM t ORDER BY n;")->Count();
               if (filas != kFilas) std::printf("read %ld rows\n", filas);
             }));
  }
  CompararProveedores(carpeta, argc > 1 ? argv[1] : nullptr);
  return 0;
}
