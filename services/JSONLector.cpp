// The JSON reader: text to Dictionaries, Collections and values.
#include "JSONConverter.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Collection.h"
#include "Dictionary.h"
#include "Err.h"
#include "Texto.h"

namespace JSONConverter {

namespace {

constexpr long kErrorDeLectura = 10001;
const wchar_t kEsperaDocumento[] = L"Expecting '{' or '['";
const wchar_t kEsperaNombre[] = L"Expecting '\"' or '''";
const wchar_t kEsperaDosPuntos[] = L"Expecting ':'";
const wchar_t kEsperaValor[] = L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['";
const wchar_t kDemasiadoProfundo[] = L"Nesting deeper than 512 levels";

bool EsSalto(wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\t'; }

int ValorHex(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  c = MinusculaAscii(c);
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// A text counts as a long number when it has 16 or more characters, 17 or more with a ".".
bool EsNumeroLargo(const wchar_t* inicio, size_t largo) {
  if (largo >= 17) return true;
  return largo == 16 && std::find(inicio, inicio + largo, L'.') == inicio + largo;
}

class Lector {
 public:
  explicit Lector(const std::wstring& texto) : s_(texto) {
    // Line breaks and tabs are removed everywhere, also inside strings; most documents have
    // none and are read where they lie.
    if (std::none_of(texto.begin(), texto.end(), EsSalto)) return;
    sinSaltos_.reserve(texto.size());
    for (wchar_t c : texto)
      if (!EsSalto(c)) sinSaltos_.push_back(c);
    s_ = sinSaltos_;
  }

  Objeto Documento() {
    SaltarEspacios();
    if (Hay(L'{')) return LeerObjeto();
    if (Hay(L'[')) return LeerArreglo();
    Fallar(kEsperaDocumento);
  }

 private:
  bool Hay(wchar_t c) const { return p_ < s_.size() && s_[p_] == c; }

  void SaltarEspacios() {
    while (p_ < s_.size() && s_[p_] == L' ') ++p_;
  }

  [[noreturn]] void Fallar(const wchar_t* espera) const {
    const long largo = static_cast<long>(s_.size());
    const long p = static_cast<long>(p_) + 1;
    const long inicio = std::max(1L, p - 10);
    const long fin = std::min(largo, p + 10);
    std::wstring d = L"Error parsing JSON:\r\n";
    if (fin >= inicio) d += s_.substr(static_cast<size_t>(inicio - 1), static_cast<size_t>(fin - inicio + 1));
    d += L"\r\n";
    d.append(static_cast<size_t>(p - inicio), L' ');
    d += L"^\r\n";
    d += espera;
    Err::Raise(kErrorDeLectura, L"JSONConverter", d);
  }

  // Guards the recursion: hostile input must not overflow the stack.
  class Nivel {
   public:
    explicit Nivel(Lector& l) : l_(l) {
      if (++l_.profundidad_ > kProfundidadMaxima) l_.Fallar(kDemasiadoProfundo);
    }
    ~Nivel() { --l_.profundidad_; }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;

   private:
    Lector& l_;
  };

  // Members and elements wait on two stacks until their object or array closes, which then
  // takes them at their number: no container grows one entry at a time.
  Objeto LeerObjeto() {
    Nivel nivel(*this);
    const size_t primerNombre = nombres_.size();
    const size_t primerValor = valores_.size();
    ++p_;
    for (;;) {
      SaltarEspacios();
      if (Hay(L'}')) {
        ++p_;
        return Diccionario(primerNombre, primerValor);
      }
      if (Hay(L',')) {
        ++p_;
        SaltarEspacios();
      }
      if (!Hay(L'"') && !Hay(L'\'')) Fallar(kEsperaNombre);
      nombres_.push_back(LeerTexto());
      SaltarEspacios();
      if (!Hay(L':')) Fallar(kEsperaDosPuntos);
      ++p_;
      valores_.push_back(LeerValor());
    }
  }

  // Stored in order, so a repeated key keeps the last value and moves to the end.
  Objeto Diccionario(size_t primerNombre, size_t primerValor) {
    auto d = std::make_shared<Dictionary>();
    d->Reservar(valores_.size() - primerValor);
    for (size_t i = primerValor, n = primerNombre; i < valores_.size(); ++i, ++n)
      d->Item(std::move(nombres_[n]), std::move(valores_[i]));
    nombres_.resize(primerNombre);
    valores_.resize(primerValor);
    return d;
  }

  Objeto LeerArreglo() {
    Nivel nivel(*this);
    const size_t primerValor = valores_.size();
    ++p_;
    for (;;) {
      SaltarEspacios();
      // A text that ends inside an array is an error, not an endless run of empty values.
      if (p_ >= s_.size()) Fallar(kEsperaValor);
      if (Hay(L']')) {
        ++p_;
        return Coleccion(primerValor);
      }
      if (Hay(L',')) {
        ++p_;
        SaltarEspacios();
      }
      valores_.push_back(LeerValor());
    }
  }

  Objeto Coleccion(size_t primerValor) {
    const auto primero = valores_.begin() + static_cast<std::ptrdiff_t>(primerValor);
    auto c = std::make_shared<Collection>(
        std::vector<Variant>(std::make_move_iterator(primero), std::make_move_iterator(valores_.end())));
    valores_.resize(primerValor);
    return c;
  }

  bool PalabraEn(const wchar_t* palabra, size_t largo) const {
    if (s_.size() - p_ < largo) return false;
    for (size_t i = 0; i < largo; ++i)
      if (MinusculaAscii(s_[p_ + i]) != palabra[i]) return false;
    return true;
  }

  Variant LeerValor() {
    SaltarEspacios();
    if (p_ >= s_.size()) return LeerNumero();
    const wchar_t c = s_[p_];
    if (c == L'{') return LeerObjeto();
    if (c == L'[') return LeerArreglo();
    if (c == L'"' || c == L'\'') return LeerTexto();
    if (PalabraEn(L"true", 4)) {
      p_ += 4;
      return true;
    }
    if (PalabraEn(L"false", 5)) {
      p_ += 5;
      return false;
    }
    if (PalabraEn(L"null", 4)) {
      p_ += 4;
      return Null;
    }
    if (c == L'+' || c == L'-' || EsDigito(c)) return LeerNumero();
    Fallar(kEsperaValor);
  }

  // Put together in a buffer that every text reuses, so the result is allocated once, at its
  // exact size.
  std::wstring LeerTexto() {
    const wchar_t cierre = s_[p_++];
    std::wstring& r = texto_;
    r.clear();
    const size_t n = s_.size();
    while (p_ < n) {
      // Copy the run of plain characters in one piece.
      size_t q = p_;
      while (q < n && s_[q] != cierre && s_[q] != L'\\') ++q;
      r.append(s_.data() + p_, q - p_);
      p_ = q;
      if (p_ >= n) break;
      if (s_[p_] == cierre) {
        ++p_;
        return std::wstring(r);
      }
      ++p_;  // the backslash
      if (p_ >= n) break;
      const wchar_t e = s_[p_];
      switch (MinusculaAscii(e)) {
        case L'"': case L'\\': case L'/': case L'\'': r.push_back(e); ++p_; break;
        case L'b': r.push_back(L'\b'); ++p_; break;
        case L'f': r.push_back(L'\f'); ++p_; break;
        case L'n': r += L"\r\n"; ++p_; break;
        case L'r': r.push_back(L'\r'); ++p_; break;
        case L't': r.push_back(L'\t'); ++p_; break;
        case L'u': {
          unsigned codigo = 0;
          for (size_t i = p_ + 1; i < std::min(n, p_ + 5); ++i) {
            const int h = ValorHex(s_[i]);
            if (h < 0) break;
            codigo = codigo * 16 + static_cast<unsigned>(h);
          }
          r.push_back(static_cast<wchar_t>(codigo));
          p_ += 5;
          break;
        }
        default: break;  // the backslash is dropped; the character is read as it is
      }
    }
    // Not closed: the string runs to the end of the text and is empty.
    p_ = n;
    return L"";
  }

  Variant LeerNumero() {
    SaltarEspacios();
    const size_t inicio = p_;
    while (p_ < s_.size()) {
      const wchar_t c = s_[p_];
      if (!(EsDigito(c) || c == L'+' || c == L'-' || c == L'.' || c == L'e' || c == L'E')) break;
      ++p_;
    }
    if (p_ >= s_.size()) return Variant();
    const size_t largo = p_ - inicio;
    if (EsNumeroLargo(s_.data() + inicio, largo)) return Variant::NumeroLargo(std::wstring(s_.substr(inicio, largo)));
    std::string ascii(largo, '\0');
    for (size_t i = 0; i < largo; ++i) ascii[i] = static_cast<char>(s_[inicio + i]);
    return Val(std::string_view(ascii));
  }

  std::wstring_view s_;
  std::wstring sinSaltos_;  // the text without its line breaks and tabs, when it had any
  size_t p_ = 0;
  int profundidad_ = 0;
  std::vector<std::wstring> nombres_;
  std::vector<Variant> valores_;
  std::wstring texto_;
};

}  // namespace

Objeto LeerJson(const std::wstring& Texto) { return Lector(Texto).Documento(); }

}  // namespace JSONConverter
