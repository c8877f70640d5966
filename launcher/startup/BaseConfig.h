#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "App.h"
#include "ArchivoConfig.h"
#include "Variant.h"
#include "cSQLite.h"

// The local settings store of modInicio: "quenvaro.ini" in the program folder with the tables
// Config (a few settings by number) and Apps (the installed programs, app 1 the launcher).

// The program-wide connection, set by AbrirBaseConfig and never set to nothing.
extern std::shared_ptr<cSQLite> BaseConfig;

// Opens (or creates plain) "<carpeta>\quenvaro.ini", first without and then with the key,
// and makes sure both tables exist. carpeta is the program folder.
void AbrirBaseConfig(const std::wstring& carpeta = App::Path());

// The stored Valor of a setting, or predeterminado when there is none or the store is unusable.
Variant LeerConfig(int16_t idConfig, const Variant& predeterminado);

// Writes a setting, replacing an existing one; false when it could not be written (the reason is
// in BaseConfig->UltimoError()). Only a change the user made tells that.
bool GuardarConfig(int16_t idConfig, const Variant& valor);
