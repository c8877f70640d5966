// Figures for cSQLite on the real base.dll: opening with and without a key, a bulk insert and
// reading the rows back. Prints the median of several runs; it never fails on time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "Collection.h"
#include "cSQLite.h"

namespace {

constexpr int kFilas = 10000;
const std::wstring kClave = L"qE7wuB5z";

double MedianaMs(int veces, const std::function<void()>& preparar, const std::function<void()>& medir) {
  std::vector<double> tiempos;
  for (int i = 0; i < veces; ++i) {
    preparar();
    const auto inicio = std::chrono::steady_clock::now();
    medir();
    tiempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
  }
  std::sort(tiempos.begin(), tiempos.end());
  return tiempos[tiempos.size() / 2];
}

void Informar(const char* que, double ms) { std::printf("%-44s %10.2f ms\n", que, ms); }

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

int main() {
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
  Informar("open with the key (standard form)", MedianaMs(7, [] {}, [&] {
             cSQLite db;
             db.AbrirConClave(cifrada, kClave);
           }));
  Informar("open without a key (plain file)", MedianaMs(7, [] {}, [&] {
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
  return 0;
}
