/*
 * Forwards everything to the inner Collection: Item reads or stores through it, and Keys walks its
 * keys by position so they come out in the Collection's order.
 */
#include "Dictionary.h"

#include <utility>

void Dictionary::Inicializar() { elementos_ = Collection(); }

const Variant& Dictionary::Item(const std::wstring& clave) const { return elementos_.Item(clave); }

void Dictionary::Item(std::wstring clave, Variant valor) { elementos_.Poner(std::move(clave), std::move(valor)); }

std::vector<std::wstring> Dictionary::Keys() const {
  std::vector<std::wstring> claves;
  const size_t n = static_cast<size_t>(elementos_.Count());
  claves.reserve(n);
  for (size_t i = 0; i < n; ++i) claves.push_back(*elementos_.ClaveEn(i));
  return claves;
}
