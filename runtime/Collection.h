#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Variant.h"

// The class library's Collection: an ordered list of values reachable by position (from 1)
// and, when added with one, by a text key. Keys compare without regard to letter case, kana
// type and character width. Errors: 5 missing key, 9 bad position, 457 duplicate key,
// 13 a position or key that is neither a number nor a text.
class Collection : public ObjetoVB {
 public:
  Collection() = default;
  Collection(const Collection& otra);
  Collection& operator=(const Collection& otra);
  Collection(Collection&&) = default;
  Collection& operator=(Collection&&) = default;
  // Not in the library: these values in order, without keys.
  explicit Collection(std::vector<Variant> valores) : valores_(std::move(valores)) {}
  std::wstring NombreDeTipo() const override { return L"Collection"; }

  // Adds Item at the end, or before / after the item named by position or key (pass Empty
  // for "not given").
  void Add(Variant item, std::optional<std::wstring> clave = std::nullopt, const Variant& antes = {},
           const Variant& despues = {});

  const Variant& Item(const Variant& indice) const;
  const Variant& Item(long indice) const;
  const Variant& Item(int indice) const { return Item(static_cast<long>(indice)); }
  const Variant& Item(const std::wstring& clave) const;
  const Variant& Item(const wchar_t* clave) const { return Item(std::wstring(clave)); }
  const Variant& operator()(const Variant& indice) const { return Item(indice); }

  void Remove(const Variant& indice);
  void Remove(const wchar_t* clave) { Remove(Variant(clave)); }
  void Remove(int indice) { Remove(Variant(indice)); }
  long Count() const { return static_cast<long>(valores_.size()); }

  // Not in the library: whether a key is present (saves a trapped error at the caller).
  bool ContieneClave(const std::wstring& clave) const;
  // Not in the library: stores Item at the end under a key; an entry of the same key leaves
  // its place first (a Dictionary's store).
  void Poner(std::wstring clave, Variant item);
  // Not in the library: room for this many entries, for a caller that knows how many come.
  void Reservar(size_t cantidad) { valores_.reserve(cantidad); }

  // For-each yields the values in order.
  using Iterador = std::vector<Variant>::const_iterator;
  Iterador begin() const { return valores_.begin(); }
  Iterador end() const { return valores_.end(); }

  // For owners such as Dictionary: the key of the entry at an index from 0 (nullptr when it
  // has none).
  const std::wstring* ClaveEn(size_t indice) const;

 private:
  size_t PosicionDe(const Variant& indice) const;
  size_t PosicionDeNumero(long indice) const;
  std::optional<size_t> Buscar(const std::wstring& clave) const;
  void Insertar(size_t posicion, Variant item, std::optional<std::wstring> clave);
  void Quitar(size_t posicion);
  void Indexar();

  // Values and keys are kept apart: most Collections (a JSON array) have no keys at all.
  std::vector<Variant> valores_;
  // Each entry's key once any entry has one (empty before): the same length as the values.
  std::vector<std::optional<std::wstring>> claves_;
  // Comparable form -> position, for 12 entries or more and for any key beyond printable
  // ASCII; until then every key is printable ASCII and they are searched in order.
  std::unique_ptr<std::unordered_map<std::wstring, size_t>> indice_;
};

// The form of a key under which two keys that compare equal (case, kana type and width
// ignored) are the same text.
std::wstring FormaComparable(const std::wstring& clave);
