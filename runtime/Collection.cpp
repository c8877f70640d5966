#include "Collection.h"

#include <windows.h>


#include "Err.h"

namespace {

constexpr size_t kTamanoConIndice = 12;
constexpr DWORD kIgnorar = NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;

bool EsAsciiSimple(const std::wstring& s) {
  for (wchar_t c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::wstring MinusculasAscii(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  return s;
}

std::wstring MapearTexto(const std::wstring& s, DWORD banderas) {
  const int n = LCMapStringW(LOCALE_USER_DEFAULT, banderas, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return s;
  std::wstring r(static_cast<size_t>(n), L'\0');
  LCMapStringW(LOCALE_USER_DEFAULT, banderas, s.data(), static_cast<int>(s.size()), r.data(), n);
  return r;
}

}  // namespace

std::wstring FormaComparable(const std::wstring& clave) {
  // Printable ASCII differs only by case; that is nearly every key, so it avoids the locale.
  if (EsAsciiSimple(clave)) return MinusculasAscii(clave);
  // Full-width Latin letters and digits fold to the ASCII form above.
  std::wstring plegada = MapearTexto(clave, LCMAP_LOWERCASE | LCMAP_HALFWIDTH);
  if (EsAsciiSimple(plegada)) return MinusculasAscii(plegada);
  // Otherwise the collation's sort key, which is equal exactly when CompareStringW says so.
  const int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kIgnorar, clave.data(),
                             static_cast<int>(clave.size()), nullptr, 0);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kIgnorar, clave.data(), static_cast<int>(clave.size()),
                 reinterpret_cast<LPWSTR>(bytes.data()), n);
  std::wstring r(1, L'\x1');  // keeps sort keys apart from plain texts
  for (char b : bytes) r.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b) + 0x100));
  return r;
}

void Collection::Add(Variant item, std::optional<std::wstring> clave, const Variant& antes, const Variant& despues) {
  if (!antes.IsEmpty() && !despues.IsEmpty()) Err::Raise(Err::kLlamadaNoValida);
  std::wstring comparable;
  if (clave) {
    comparable = FormaComparable(*clave);
    if (Buscar(comparable)) Err::Raise(Err::kClaveDuplicada);
  }
  size_t posicion = entradas_.size();
  if (!antes.IsEmpty()) posicion = PosicionDe(antes);
  if (!despues.IsEmpty()) posicion = PosicionDe(despues) + 1;

  const bool alFinal = posicion == entradas_.size();
  entradas_.insert(entradas_.begin() + static_cast<std::ptrdiff_t>(posicion),
                   Entrada{std::move(item), std::move(clave), std::move(comparable)});
  if (!alFinal) {
    Reindexar();
    return;
  }
  if (entradas_.size() == kTamanoConIndice) {
    Reindexar();
  } else if (entradas_.size() > kTamanoConIndice && entradas_.back().clave) {
    indice_.emplace(entradas_.back().comparable, posicion);
  }
}

const Variant& Collection::Item(const Variant& indice) const { return entradas_[PosicionDe(indice)].valor; }

const Variant& Collection::Item(long indice) const { return entradas_[PosicionDeNumero(indice)].valor; }

const Variant& Collection::Item(const std::wstring& clave) const {
  auto p = Buscar(FormaComparable(clave));
  if (!p) Err::Raise(Err::kLlamadaNoValida);
  return entradas_[*p].valor;
}

void Collection::Remove(const Variant& indice) {
  const size_t p = PosicionDe(indice);
  entradas_.erase(entradas_.begin() + static_cast<std::ptrdiff_t>(p));
  Reindexar();
}

bool Collection::ContieneClave(const std::wstring& clave) const {
  return Buscar(FormaComparable(clave)).has_value();
}

size_t Collection::PosicionDe(const Variant& indice) const {
  if (auto clave = indice.Texto()) {
    auto p = Buscar(FormaComparable(*clave));
    if (!p) Err::Raise(Err::kLlamadaNoValida);
    return *p;
  }
  if (indice.IsObject() || indice.IsArray() || indice.IsNull()) Err::Raise(Err::kTiposNoCoinciden);
  return PosicionDeNumero(CLng(indice));
}

size_t Collection::PosicionDeNumero(long indice) const {
  if (indice < 1 || indice > Count()) Err::Raise(Err::kFueraDeIntervalo);
  return static_cast<size_t>(indice - 1);
}

std::optional<size_t> Collection::Buscar(const std::wstring& comparable) const {
  if (entradas_.size() >= kTamanoConIndice) {
    auto it = indice_.find(comparable);
    if (it == indice_.end()) return std::nullopt;
    return it->second;
  }
  for (size_t i = 0; i < entradas_.size(); ++i)
    if (entradas_[i].clave && entradas_[i].comparable == comparable) return i;
  return std::nullopt;
}

void Collection::Reindexar() {
  indice_.clear();
  if (entradas_.size() < kTamanoConIndice) return;
  for (size_t i = 0; i < entradas_.size(); ++i)
    if (entradas_[i].clave) indice_.emplace(entradas_[i].comparable, i);
}
