// The JSON reader: text to Dictionaries, Collections and values.
#include "JSONConverter.h"

#include <algorithm>
#include <memory>
#include <string>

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

wchar_t MinusculaAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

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
  explicit Lector(const std::wstring& texto) {
    // Line breaks and tabs are removed everywhere, also inside strings.
    s_.reserve(texto.size());
    for (wchar_t c : texto)
      if (c != L'\r' && c != L'\n' && c != L'\t') s_.push_back(c);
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
    if (fin >= inicio) d.append(s_, static_cast<size_t>(inicio - 1), static_cast<size_t>(fin - inicio + 1));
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

  Objeto LeerObjeto() {
    Nivel nivel(*this);
    auto d = std::make_shared<Dictionary>();
    ++p_;
    for (;;) {
      SaltarEspacios();
      if (Hay(L'}')) {
        ++p_;
        return d;
      }
      if (Hay(L',')) {
        ++p_;
        SaltarEspacios();
      }
      if (!Hay(L'"') && !Hay(L'\'')) Fallar(kEsperaNombre);
      std::wstring nombre = LeerTexto();
      SaltarEspacios();
      if (!Hay(L':')) Fallar(kEsperaDosPuntos);
      ++p_;
      d->Item(nombre, LeerValor());
    }
  }

  Objeto LeerArreglo() {
    Nivel nivel(*this);
    auto c = std::make_shared<Collection>();
    ++p_;
    for (;;) {
      SaltarEspacios();
      // A text that ends inside an array is an error, not an endless run of empty values.
      if (p_ >= s_.size()) Fallar(kEsperaValor);
      if (Hay(L']')) {
        ++p_;
        return c;
      }
      if (Hay(L',')) {
        ++p_;
        SaltarEspacios();
      }
      c->Add(LeerValor());
    }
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

  std::wstring LeerTexto() {
    const wchar_t cierre = s_[p_++];
    std::wstring r;
    const size_t n = s_.size();
    while (p_ < n) {
      // Copy the run of plain characters in one piece.
      size_t q = p_;
      while (q < n && s_[q] != cierre && s_[q] != L'\\') ++q;
      r.append(s_, p_, q - p_);
      p_ = q;
      if (p_ >= n) break;
      if (s_[p_] == cierre) {
        ++p_;
        return r;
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
    if (EsNumeroLargo(s_.data() + inicio, largo)) return Variant::NumeroLargo(s_.substr(inicio, largo));
    std::string ascii(largo, '\0');
    for (size_t i = 0; i < largo; ++i) ascii[i] = static_cast<char>(s_[inicio + i]);
    return Val(std::string_view(ascii));
  }

  std::wstring s_;
  size_t p_ = 0;
  int profundidad_ = 0;
};

}  // namespace

Objeto LeerJson(const std::wstring& Texto) { return Lector(Texto).Documento(); }

}  // namespace JSONConverter
