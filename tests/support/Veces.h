#pragma once

#include <string>
#include <string_view>
#include <type_traits>

// How many times buscado stands in texto (overlapping occurrences count each).
template <class Caracter>
size_t Veces(const std::basic_string<Caracter>& texto, std::type_identity_t<std::basic_string_view<Caracter>> buscado) {
  size_t n = 0;
  for (size_t i = texto.find(buscado); i != std::basic_string<Caracter>::npos; i = texto.find(buscado, i + 1)) ++n;
  return n;
}
