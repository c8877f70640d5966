#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PropertyBag.h"

// The image of a user control's persisted properties inside a window design: a magic
// number, a total length and one entry per stored key (type, name, hash, link to the next
// entry, value), with the control's extent appended by the host as "_extentx" and
// "_extenty" (HIMETRIC).
namespace BolsaPropiedades {

// Hash of an entry name (lower-cased); the reader and the writer share it.
uint32_t Hash(const std::wstring& nombre);

// The image of `bolsa` followed by the extent entries of a control of `anchoPx` × `altoPx`
// pixels at `dpi`.
std::vector<unsigned char> Escribir(const PropertyBag& bolsa, int anchoPx, int altoPx, int dpi = 96);

// The entries of an image, extent entries included; nothing when any magic number, length,
// link, hash or value does not hold.
std::optional<PropertyBag> Leer(const std::vector<unsigned char>& imagen);

}  // namespace BolsaPropiedades
