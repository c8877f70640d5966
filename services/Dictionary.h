#pragma once

#include <string>
#include <vector>

#include "Collection.h"
#include "Variant.h"

// The program's key-to-value container (JSON objects, request bodies, dictionary rows). The
// values live in one Collection keyed by the Dictionary's keys, so order, key comparison
// (letter case ignored) and the missing-key error 5 are the Collection's. Storing under an
// existing key moves it to the end.
class Dictionary : public ObjetoVB {
 public:
  Dictionary() { Inicializar(); }
  std::wstring NombreDeTipo() const override { return L"Dictionary"; }

  // Empties the Dictionary (the initialiser that runs at creation).
  void Inicializar();

  const Variant& Item(const std::wstring& clave) const;
  void Item(std::wstring clave, Variant valor);
  const Variant& operator[](const std::wstring& clave) const { return Item(clave); }

  // The keys in order, as they were last given.
  std::vector<std::wstring> Keys() const;

  // Room for this many keys, for a reader that knows how many come.
  void Reservar(size_t cantidad) { elementos_.Reservar(cantidad); }

  // The inner Collection, keyed by the Dictionary's keys.
  const Collection& Elementos() const { return elementos_; }

  // For-each yields the values in order.
  Collection::Iterador begin() const { return elementos_.begin(); }
  Collection::Iterador end() const { return elementos_.end(); }

 private:
  Collection elementos_;
};
