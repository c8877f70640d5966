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
  long Count() const { return static_cast<long>(entradas_.size()); }

  // Not in the library: whether a key is present (saves a trapped error at the caller).
  bool ContieneClave(const std::wstring& clave) const;

  struct Entrada {
    Variant valor;
    std::optional<std::wstring> clave;
    std::wstring comparable;
  };

  // For-each yields the values in order.
  class Iterador {
   public:
    explicit Iterador(std::vector<Entrada>::const_iterator it) : it_(it) {}
    const Variant& operator*() const { return it_->valor; }
    Iterador& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iterador& otro) const { return it_ != otro.it_; }

   private:
    std::vector<Entrada>::const_iterator it_;
  };
  Iterador begin() const { return Iterador(entradas_.begin()); }
  Iterador end() const { return Iterador(entradas_.end()); }

  // The entries with their keys, for owners such as Dictionary.
  const std::vector<Entrada>& Entradas() const { return entradas_; }

 private:
  size_t PosicionDe(const Variant& indice) const;
  size_t PosicionDeNumero(long indice) const;
  std::optional<size_t> Buscar(const std::wstring& comparable) const;
  void Reindexar();

  std::vector<Entrada> entradas_;
  // Key lookup for larger collections; small ones are searched in order.
  std::unordered_map<std::wstring, size_t> indice_;
};

// The form of a key under which two keys that compare equal (case, kana type and width
// ignored) are the same text.
std::wstring FormaComparable(const std::wstring& clave);
