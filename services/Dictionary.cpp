#include "Dictionary.h"

#include <utility>

void Dictionary::Inicializar() { elementos_ = Collection(); }

const Variant& Dictionary::Item(const std::wstring& clave) const { return elementos_.Item(clave); }

void Dictionary::Item(const std::wstring& clave, Variant valor) {
  if (elementos_.ContieneClave(clave)) elementos_.Remove(Variant(clave));
  elementos_.Add(std::move(valor), clave);
}

std::vector<std::wstring> Dictionary::Keys() const {
  std::vector<std::wstring> claves;
  claves.reserve(elementos_.Entradas().size());
  for (const auto& e : elementos_.Entradas()) claves.push_back(*e.clave);
  return claves;
}
