#pragma once

#include <string>

#include "cSQLite.h"

// The installer's database class: cSQLite keyed in the legacy key form only, so every file it
// creates opens in the main program at its legacy-form step; one open attempt without
// fallbacks, no busy time-out (the installer waits for the main program to end instead), an
// error of the engine's extra start-up function not ignored, and "BEGIN TRANSACTION;".
class cSQLCipher : public cSQLite {
 public:
  cSQLCipher();

  // Opens with the database key (ClaveBaseConfig); callers test Abierta afterwards.
  void Abrir(const std::wstring& ruta);
};
