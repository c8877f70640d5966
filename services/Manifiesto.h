#pragma once

#include <cstdint>
#include <string>

#include "Dictionary.h"

// A module's manifest ("/<id>/v" on the update host) as both programs read it before they
// download anything: a missing member or a value of the wrong kind fails the installation
// with a reason, never with a run-time error.

// True when one of the object's keys equals clave, ignoring case.
bool ExisteClave(const Dictionary& dic, const std::wstring& clave);

// The manifest's "nombre" becomes a path in the program folder and a process name, so only a
// bare file name "<file>.7z" is taken: no folder, drive, "..", reserved device or odd character.
bool EsNombreDeArchivoSeguro(const std::wstring& nombre);

// The members an installation uses besides "nombre".
struct DatosManifiesto {
  std::wstring url;
  int32_t version = 0;
  std::wstring sha256;
  long long tambytes = 0;
  std::wstring shazip;
  long long tamzip = 0;
};

// Empty when every member is there with its kind; otherwise what is wrong, in Spanish.
std::wstring LeerManifiesto(const Dictionary& dic, DatosManifiesto& datos);
