// The keyed open on the Linux build of the same SQLCipher, on the system's OpenSSL, measured
// as bench_sqlite measures the Windows builds; bench_sqlite runs it and prints its figure
// beside theirs. Prints the median in milliseconds alone, or exits 1.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "AperturaConClave.h"

extern "C" {
int sqlite3_open_v2(const char*, sqlite3**, int, const char*);
int sqlite3_key(sqlite3*, const void*, int);
int sqlite3_exec(sqlite3*, const char*, void*, void*, char**);
int sqlite3_close_v2(sqlite3*);
}

int main() {
  char carpeta[] = "/tmp/bench-sqlite-XXXXXX";
  if (!mkdtemp(carpeta)) return 1;
  const std::string ruta = std::string(carpeta) + "/cifrada.db";
  const double ms = MedianaAperturaConClave({sqlite3_open_v2, sqlite3_key, sqlite3_exec, sqlite3_close_v2}, ruta);
  unlink(ruta.c_str());
  rmdir(carpeta);
  if (ms < 0) return 1;
  std::printf("%.2f\n", ms);
  return 0;
}
