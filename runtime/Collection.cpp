/*
 * An ordered collection of Variants with optional, case-insensitive keys. valores_ and claves_ are
 * parallel vectors. claves_ stays empty until the first key arrives and then gets one slot per
 * value. indice_ maps each key's comparable form to its zero-based position. It is built once the
 * collection reaches 12 entries or gets a key that is not printable ASCII, and from then on
 * Insertar and Quitar shift its positions. Without the index, lookups scan the keys in order.
 */
#include "Collection.h"

#include <windows.h>


#include "Err.h"
#include "Texto.h"

namespace {

constexpr size_t kTamanoConIndice = 12;
// With these flags, keys that differ only in case, kana type or width compare equal.
constexpr DWORD kIgnorar = NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;

// Only 0x20..0x7E counts as printable ASCII; an empty string counts as simple.
bool EsAsciiSimple(const std::wstring& s) {
  for (wchar_t c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::wstring MinusculasAscii(std::wstring s) {
  for (wchar_t& c : s) c = MinusculaAscii(c);
  return s;
}

bool IgualesSinMayusculasAscii(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}

template <class T>
auto En(std::vector<T>& v, size_t posicion) {
  return v.begin() + static_cast<std::ptrdiff_t>(posicion);
}

std::wstring MapearTexto(const std::wstring& s, DWORD banderas) {
  const int n = LCMapStringW(LOCALE_USER_DEFAULT, banderas, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return s;
  std::wstring r(static_cast<size_t>(n), L'\0');
  LCMapStringW(LOCALE_USER_DEFAULT, banderas, s.data(), static_cast<int>(s.size()), r.data(), n);
  return r;
}

}  // namespace

// For example, "ABC" becomes "abc", and full-width "ＡＢ" also becomes "ab".
std::wstring FormaComparable(const std::wstring& clave) {
  // Printable ASCII differs only by case; that is nearly every key, so it avoids the locale.
  if (EsAsciiSimple(clave)) return MinusculasAscii(clave);
  // Full-width Latin letters and digits fold to the ASCII form above.
  std::wstring plegada = MapearTexto(clave, LCMAP_LOWERCASE | LCMAP_HALFWIDTH);
  if (EsAsciiSimple(plegada)) return MinusculasAscii(plegada);
  // Otherwise the collation's sort key, which is equal exactly when CompareStringW says so.
  const int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kIgnorar, clave.data(),
                             static_cast<int>(clave.size()), nullptr, 0);
  // A sort-key request counts in bytes, not in wide characters, so the result goes into a byte
  // buffer.
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kIgnorar, clave.data(), static_cast<int>(clave.size()),
                 reinterpret_cast<LPWSTR>(bytes.data()), n);
  std::wstring r(1, L'\x1');  // keeps sort keys apart from plain texts
  // Adding 0x100 to each byte, together with the leading \x1, keeps every sort-key form apart from
  // the ASCII forms, which never contain such characters.
  for (char b : bytes) r.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b) + 0x100));
  return r;
}

Collection::Collection(const Collection& otra) : valores_(otra.valores_), claves_(otra.claves_) {
  // The index is copied as a new map, so the two collections never share one.
  if (otra.indice_) indice_ = std::make_unique<std::unordered_map<std::wstring, size_t>>(*otra.indice_);
}

Collection& Collection::operator=(const Collection& otra) {
  if (this != &otra) *this = Collection(otra);
  return *this;
}

void Collection::Add(Variant item, std::optional<std::wstring> clave, const Variant& antes, const Variant& despues) {
  // Giving both antes and despues is an invalid call. The duplicate-key check runs before anything
  // changes.
  if (!antes.IsEmpty() && !despues.IsEmpty()) Err::Raise(Err::kLlamadaNoValida);
  if (clave && Buscar(*clave)) Err::Raise(Err::kClaveDuplicada);
  size_t posicion = valores_.size();
  if (!antes.IsEmpty()) posicion = PosicionDe(antes);
  // despues inserts just after its target: with 3 items, despues = 3 gives position 3, which
  // appends.
  if (!despues.IsEmpty()) posicion = PosicionDe(despues) + 1;
  Insertar(posicion, std::move(item), std::move(clave));
}

void Collection::Poner(std::wstring clave, Variant item) {
  // Replacing a key removes the old entry and appends the new one, so the key moves to the last
  // position.
  if (auto p = Buscar(clave)) Quitar(*p);
  Insertar(valores_.size(), std::move(item), std::move(clave));
}

const Variant& Collection::Item(const Variant& indice) const { return valores_[PosicionDe(indice)]; }

const Variant& Collection::Item(long indice) const { return valores_[PosicionDeNumero(indice)]; }

const Variant& Collection::Item(const std::wstring& clave) const {
  auto p = Buscar(clave);
  if (!p) Err::Raise(Err::kLlamadaNoValida);
  return valores_[*p];
}

void Collection::Remove(const Variant& indice) { Quitar(PosicionDe(indice)); }

bool Collection::ContieneClave(const std::wstring& clave) const { return Buscar(clave).has_value(); }

const std::wstring* Collection::ClaveEn(size_t indice) const {
  // indice is zero-based. When keys exist, it must be below the count, because the vector is
  // indexed without a bounds check.
  if (claves_.empty() || !claves_[indice]) return nullptr;
  return &*claves_[indice];
}

size_t Collection::PosicionDe(const Variant& indice) const {
  // A Variant that yields text is looked up as a key; any other Variant is converted with CLng and
  // used as a 1-based position.
  if (auto clave = indice.Texto()) {
    auto p = Buscar(*clave);
    if (!p) Err::Raise(Err::kLlamadaNoValida);
    return *p;
  }
  if (indice.IsObject() || indice.IsArray() || indice.IsNull()) Err::Raise(Err::kTiposNoCoinciden);
  return PosicionDeNumero(CLng(indice));
}

size_t Collection::PosicionDeNumero(long indice) const {
  // Positions are 1-based: with 3 items, 0 and 4 raise out of range, and 3 gives position 2.
  if (indice < 1 || indice > Count()) Err::Raise(Err::kFueraDeIntervalo);
  return static_cast<size_t>(indice - 1);
}

std::optional<size_t> Collection::Buscar(const std::wstring& clave) const {
  if (claves_.empty()) return std::nullopt;
  if (indice_) {
    auto it = indice_->find(FormaComparable(clave));
    if (it == indice_->end()) return std::nullopt;
    return it->second;
  }
  // Without an index every key is printable ASCII, whose comparable form is its lower case.
  const auto enOrden = [this](const std::wstring& buscada) -> std::optional<size_t> {
    for (size_t i = 0; i < claves_.size(); ++i)
      if (claves_[i] && IgualesSinMayusculasAscii(*claves_[i], buscada)) return i;
    return std::nullopt;
  };
  // Every stored key is ASCII here, so a non-ASCII search key can only match through its folded
  // form, for example a full-width spelling.
  return EsAsciiSimple(clave) ? enOrden(clave) : enOrden(FormaComparable(clave));
}

void Collection::Insertar(size_t posicion, Variant item, std::optional<std::wstring> clave) {
  const bool conClaves = clave || !claves_.empty();
  // The first key sizes claves_ to the existing values, with empty slots, so positions stay
  // aligned.
  if (clave && claves_.empty()) {
    claves_.reserve(valores_.capacity());
    claves_.resize(valores_.size());
  }
  if (indice_) {
    // Entries at or after the insert position move up by one before the new key takes that
    // position.
    if (posicion < valores_.size())
      for (auto& [forma, p] : *indice_)
        if (p >= posicion) ++p;
    if (clave) indice_->emplace(FormaComparable(*clave), posicion);
  }
  // This is computed here because clave is moved from a few lines below.
  const bool simple = !clave || EsAsciiSimple(*clave);
  valores_.insert(En(valores_, posicion), std::move(item));
  if (!conClaves) return;
  claves_.insert(En(claves_, posicion), std::move(clave));
  // An index is built as soon as 12 entries are reached or a key is not printable ASCII; adding
  // the 12th item with keys present builds it.
  if (!indice_ && (valores_.size() >= kTamanoConIndice || !simple)) Indexar();
}

void Collection::Quitar(size_t posicion) {
  if (indice_) {
    if (claves_[posicion]) indice_->erase(FormaComparable(*claves_[posicion]));
    // Entries after the removed one move down by one.
    for (auto& [forma, p] : *indice_)
      if (p > posicion) --p;
  }
  valores_.erase(En(valores_, posicion));
  if (!claves_.empty()) claves_.erase(En(claves_, posicion));
}

void Collection::Indexar() {
  indice_ = std::make_unique<std::unordered_map<std::wstring, size_t>>();
  for (size_t i = 0; i < claves_.size(); ++i)
    if (claves_[i]) indice_->emplace(FormaComparable(*claves_[i]), i);
}
