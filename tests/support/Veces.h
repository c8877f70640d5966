#pragma once

#include <string>

// How many times buscado stands in texto (overlapping occurrences count each).
template <class Caracter>
size_t Veces(const std::basic_string<Caracter>& texto, const std::basic_string<Caracter>& buscado) {
  size_t n = 0;
  for (size_t i = texto.find(buscado); i != std::basic_string<Caracter>::npos; i = texto.find(buscado, i + 1)) ++n;
  return n;
}
