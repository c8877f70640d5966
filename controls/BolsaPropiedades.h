#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PropertyBag.h"

// The image of a user control's persisted properties inside a window design: a magic
// number, a total length and one entry per stored key (type, name, hash, link to the next
// entry, value); the host's extent entries "_extentx" and "_extenty" come last.
namespace BolsaPropiedades {

// Hash of an entry name (lower-cased); the reader and the writer share it.
uint32_t Hash(const std::wstring& nombre);

// The image of a bag as UserControl::GuardarPropiedades gives it (at least one entry).
std::vector<unsigned char> Escribir(const PropertyBag& bolsa);

// The entries of an image, extent entries included; nothing when any magic number, length,
// link, hash or value does not hold.
std::optional<PropertyBag> Leer(const std::vector<unsigned char>& imagen);

}  // namespace BolsaPropiedades
