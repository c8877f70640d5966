#pragma once

#include <memory>
#include <string>

#include "cSQLCipher.h"

// The installer's settings database: "quenvaro.ini" of the install folder, opened (or created
// keyed) by AbrirBaseConfig with both tables in place.
extern std::unique_ptr<cSQLCipher> BaseConfig;

// Opens "<carpeta>\quenvaro.ini" into BaseConfig (empty carpeta: the installer's own folder;
// a trailing backslash is ignored) and makes sure both tables exist. A file that does not open
// leaves BaseConfig unopened, with why in its UltimoError: its statements then fail.
void AbrirBaseConfig(std::wstring carpeta);

// Closes and releases BaseConfig, ignoring every error.
void CerrarBase();
