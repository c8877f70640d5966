#pragma once
// The keyed open as bench_sqlite measures it on every SQLCipher build it compares: the same
// code runs on the Windows DLLs under Wine and natively on the Linux build, so only the build
// differs. An open is what cSQLite does: open the file, give the key, read the schema (the
// first read derives the key), close.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The engine's entries, bound by the caller (from a DLL or linked in).
struct EntradasMotor {
  int (*open_v2)(const char*, sqlite3**, int, const char*);
  int (*key)(sqlite3*, const void*, int);
  int (*exec)(sqlite3*, const char*, void*, void*, char**);
  int (*close_v2)(sqlite3*);
};

// The key the keyed-open figures use on every build.
inline constexpr std::string_view kClaveMedida = "qE7wuB5z";
inline constexpr int kVecesApertura = 7;

// The median in milliseconds of `veces` runs of `medir`, each after `preparar` (not timed).
inline double MedianaMs(int veces, const std::function<void()>& preparar, const std::function<void()>& medir) {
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

// Opens `ruta` with the key and runs `sql`; the engine's result code.
inline int AbrirConClaveY(const EntradasMotor& motor, const std::string& ruta, const char* sql) {
  constexpr int kOk = 0;
  constexpr int kLecturaEscrituraCrear = 0x02 | 0x04;
  sqlite3* db = nullptr;
  int rc = motor.open_v2(ruta.c_str(), &db, kLecturaEscrituraCrear, nullptr);
  if (rc == kOk) rc = motor.key(db, kClaveMedida.data(), static_cast<int>(kClaveMedida.size()));
  if (rc == kOk) rc = motor.exec(db, sql, nullptr, nullptr, nullptr);
  motor.close_v2(db);
  return rc;
}

// The median time of a keyed open of a new keyed file (SQLCipher 4 defaults, one table) at
// `ruta`; negative when the file cannot be made or opened.
inline double MedianaAperturaConClave(const EntradasMotor& motor, const std::string& ruta) {
  if (AbrirConClaveY(motor, ruta, "CREATE TABLE t (n INTEGER, texto TEXT);") != 0) return -1;
  int fallos = 0;
  const double ms = MedianaMs(kVecesApertura, [] {}, [&] {
    fallos += AbrirConClaveY(motor, ruta, "SELECT count(*) FROM sqlite_master;") != 0;
  });
  return fallos == 0 ? ms : -1;
}
