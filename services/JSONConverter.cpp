/*
 * Turns JSON text into Dictionaries and Collections and turns values back into compact JSON text.
 * Lector first copies the text without CR, LF and TAB, then reads it by recursive descent, keeping
 * a position p_ and a depth count. Any error stops reading through Fallar, which raises with a
 * window of the text and a caret under the position. Writing appends to one wide string through
 * Escribir, which picks a writer by the value's type. A Dictionary member whose value writes
 * nothing is removed again, and such an item in an array or Collection becomes null.
 */
#include "JSONConverter.h"

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "Collection.h"
#include "Dictionary.h"
#include "Err.h"
#include "UtcConverter.h"

namespace JSONConverter {

namespace {

constexpr long kErrorDeLectura = 10001;
const wchar_t kEsperaDocumento[] = L"Expecting '{' or '['";
const wchar_t kEsperaNombre[] = L"Expecting '\"' or '''";
const wchar_t kEsperaDosPuntos[] = L"Expecting ':'";
const wchar_t kEsperaValor[] = L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['";
const wchar_t kDemasiadoProfundo[] = L"Nesting deeper than 512 levels";

bool EsDigito(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Only A to Z are folded, which is enough to match true, false, null and escape letters in any
// case.
wchar_t MinusculaAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

int ValorHex(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  c = MinusculaAscii(c);
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// A text counts as a long number when it has 16 or more characters, 17 or more with a ".".
bool EsNumeroLargo(const wchar_t* inicio, size_t largo) {
  // A leading sign counts as a character: "1234567890123456" (16, no dot) and "123456789012345.6"
  // (17) stay as text, while "12345678901234.5" (16 with a dot) is read as a Double.
  if (largo >= 17) return true;
  return largo == 16 && std::find(inicio, inicio + largo, L'.') == inicio + largo;
}

class Lector {
 public:
  // Positions that Fallar reports count characters of this stripped copy, not of the original
  // text.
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
    // Fallar never returns, so no value is needed after it.
    Fallar(kEsperaDocumento);
  }

 private:
  bool Hay(wchar_t c) const { return p_ < s_.size() && s_[p_] == c; }

  void SaltarEspacios() {
    while (p_ < s_.size() && s_[p_] == L' ') ++p_;
  }

  // The window runs from up to ten characters before the 1-based position p to ten after it, then
  // p - inicio spaces put the caret under p. Example: p_ = 25 gives p = 26 and inicio = 16, so ten
  // spaces come before the caret.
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
    // The 513th nested object or array raises kDemasiadoProfundo; the destructor gives the level
    // back when the reader returns.
    explicit Nivel(Lector& l) : l_(l) {
      if (++l_.profundidad_ > kProfundidadMaxima) l_.Fallar(kDemasiadoProfundo);
    }
    ~Nivel() { --l_.profundidad_; }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;

   private:
    Lector& l_;
  };

  // Called with p_ on the '{'. A comma between members is optional and a comma before the first
  // one is accepted. Text that ends inside the object fails on kEsperaNombre.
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
      // The value is read straight after the ':'; LeerValor skips the spaces.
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
      // After a comma the value is read at once, so a trailing ",]" fails on kEsperaValor, while
      // "[1 2]" reads two items.
      if (Hay(L',')) {
        ++p_;
        SaltarEspacios();
      }
      c->Add(LeerValor());
    }
  }

  // Matches a prefix only: "trueX" reads true, and the X then fails on the next step of the
  // enclosing object or array.
  bool PalabraEn(const wchar_t* palabra, size_t largo) const {
    if (s_.size() - p_ < largo) return false;
    for (size_t i = 0; i < largo; ++i)
      if (MinusculaAscii(s_[p_ + i]) != palabra[i]) return false;
    return true;
  }

  Variant LeerValor() {
    SaltarEspacios();
    // At the end of the text LeerNumero returns Empty without moving, and the caller's next step
    // then fails.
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
    // A leading '+' is accepted here, though the JSON grammar has none.
    if (c == L'+' || c == L'-' || EsDigito(c)) return LeerNumero();
    Fallar(kEsperaValor);
  }

  // The closing quote is the one that opened, so the other kind of quote is kept literally inside.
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
      // Escape letters are matched in any case; \n and \N both give CR LF, so "a\nb" is read as
      // four characters.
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

  // Takes the longest run of digits, signs, dots and e or E with no grammar check, so "1-2" is one
  // run. A run that reaches the end of the text gives Empty, as in "[12", which then fails in
  // LeerArreglo.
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
    // Every character of the run is ASCII, so narrowing each one to char keeps it.
    std::string ascii(largo, '\0');
    for (size_t i = 0; i < largo; ++i) ascii[i] = static_cast<char>(s_[inicio + i]);
    return Val(std::string_view(ascii));
  }

  std::wstring s_;
  size_t p_ = 0;
  int profundidad_ = 0;
};

// ---- Writing

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool EsNumeroJson(const std::wstring& t) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && t[i] == L'-') ++i;
  if (i >= n || !EsDigito(t[i])) return false;
  if (t[i] == L'0') {
    ++i;
  } else {
    while (i < n && EsDigito(t[i])) ++i;
  }
  if (i < n && t[i] == L'.') {
    ++i;
    if (i >= n || !EsDigito(t[i])) return false;
    while (i < n && EsDigito(t[i])) ++i;
  }
  if (i < n && (t[i] == L'e' || t[i] == L'E')) {
    ++i;
    if (i < n && (t[i] == L'+' || t[i] == L'-')) ++i;
    if (i >= n || !EsDigito(t[i])) return false;
    while (i < n && EsDigito(t[i])) ++i;
  }
  return i == n;
}

void Escapar(std::wstring& out, const std::wstring& texto) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  const size_t n = texto.size();
  size_t i = 0;
  while (i < n) {
    size_t q = i;
    while (q < n && texto[q] >= 32 && texto[q] <= 126 && texto[q] != L'"' && texto[q] != L'\\') ++q;
    out.append(texto, i, q - i);
    if (q >= n) return;
    const wchar_t c = texto[q];
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default: {
        const wchar_t u[6] = {L'\\', L'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                              kHex[c & 15]};
        out.append(u, 6);
      }
    }
    // Goes on after the single character just escaped.
    i = q + 1;
  }
}

void TextoEntre(std::wstring& out, const std::wstring& texto) {
  out.push_back(L'"');
  Escapar(out, texto);
  out.push_back(L'"');
}

template <class Entero>
void EscribirEntero(std::wstring& out, Entero n) {
  // 24 bytes hold any 64-bit integer with its sign.
  char digitos[24];
  const auto r = std::to_chars(digitos, digitos + sizeof digitos, n);
  out.append(digitos, r.ptr);
}

// The number as the locale writes it (15 significant digits for a Double), with "." for ",".
void EscribirDoble(std::wstring& out, double d, bool simple) {
  // Whole Doubles under 1e15 are written as integers, e.g. 3.0 as "3", and the cast is exact
  // there. Singles always go through VarBstrFromR4.
  if (!simple && std::trunc(d) == d && std::fabs(d) < 1e15) {
    EscribirEntero(out, static_cast<long long>(d));
    return;
  }
  BSTR b = nullptr;
  const HRESULT hr = simple ? VarBstrFromR4(static_cast<float>(d), kLocaleConversiones, 0, &b)
                            : VarBstrFromR8(d, kLocaleConversiones, 0, &b);
  // On a failed conversion nothing is written, so the value is treated as one that writes as
  // nothing.
  if (FAILED(hr)) return;
  const size_t inicio = out.size();
  out.append(b, SysStringLen(b));
  SysFreeString(b);
  // Only the text just appended is changed: "1,5" becomes "1.5".
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(inicio), out.end(), L',', L'.');
}

void Escribir(std::wstring& out, const Variant& v);

// An item that writes as nothing (Empty, Nothing, an object without a text form) is null.
void EscribirElemento(std::wstring& out, const Variant& v) {
  const size_t antes = out.size();
  Escribir(out, v);
  if (out.size() == antes) out += L"null";
}

void EscribirColeccion(std::wstring& out, const Collection& c) {
  out.push_back(L'[');
  bool primero = true;
  for (const Variant& v : c) {
    if (!primero) out.push_back(L',');
    primero = false;
    EscribirElemento(out, v);
  }
  out.push_back(L']');
}

void EscribirDiccionario(std::wstring& out, const Dictionary& d) {
  out.push_back(L'{');
  bool primero = true;
  // antes is taken before the comma, so undoing a member removes its comma too, and primero stays
  // true. Example: a = Empty, b = 1 writes {"b":1}.
  for (const auto& e : d.Elementos().Entradas()) {
    const size_t antes = out.size();
    if (!primero) out.push_back(L',');
    TextoEntre(out, *e.clave);
    out.push_back(L':');
    const size_t valor = out.size();
    Escribir(out, e.valor);
    // A member whose value writes as nothing is left out.
    if (out.size() == valor) {
      out.resize(antes);
      continue;
    }
    primero = false;
  }
  out.push_back(L'}');
}

void EscribirArreglo(std::wstring& out, const Arreglo& a) {
  // An array without elements writes [] whatever its number of dimensions.
  if (a.Cantidad() == 0) {
    out += L"[]";
    return;
  }
  out.push_back(L'[');
  if (a.Dimensiones() == 1) {
    for (long i = a.LBound(); i <= a.UBound(); ++i) {
      if (i > a.LBound()) out.push_back(L',');
      EscribirElemento(out, a(i));
    }
  } else {
    // The first index is the outer one: each row becomes an inner array of the second index's
    // items.
    for (long i = a.LBound(1); i <= a.UBound(1); ++i) {
      if (i > a.LBound(1)) out.push_back(L',');
      out.push_back(L'[');
      for (long j = a.LBound(2); j <= a.UBound(2); ++j) {
        if (j > a.LBound(2)) out.push_back(L',');
        EscribirElemento(out, a(i, j));
      }
      out.push_back(L']');
    }
  }
  out.push_back(L']');
}

// Empty returns without writing, which is how callers detect an empty result. Dates go out as ISO
// texts in quotes, bytes as an array of numbers from 0 to 255, and an object that is neither a
// Collection nor a Dictionary writes nothing.
void Escribir(std::wstring& out, const Variant& v) {
  if (auto s = v.Si<std::wstring>()) return TextoEntre(out, *s);
  if (auto n = v.Si<double>()) return EscribirDoble(out, *n, false);
  if (auto n = v.Si<int32_t>()) return EscribirEntero(out, *n);
  if (v.IsEmpty()) return;
  if (v.IsNull()) {
    out += L"null";
    return;
  }
  if (auto b = v.Si<bool>()) {
    out += *b ? L"true" : L"false";
    return;
  }
  if (v.EsNumeroLargo()) {
    // Only a long number that the reader produced goes out bare, and only when it is one.
    const std::wstring& t = *v.Texto();
    if (EsNumeroJson(t)) {
      out += t;
    } else {
      TextoEntre(out, t);
    }
    return;
  }
  if (auto f = v.Si<Fecha>()) {
    out.push_back(L'"');
    out += UtcConverter::ConvertToIso(*f);
    out.push_back(L'"');
    return;
  }
  if (auto n = v.Si<int16_t>()) return EscribirEntero(out, *n);
  if (auto n = v.Si<int64_t>()) return EscribirEntero(out, *n);
  if (auto n = v.Si<uint8_t>()) return EscribirEntero(out, static_cast<int>(*n));
  if (auto n = v.Si<float>()) return EscribirDoble(out, *n, true);
  if (auto a = v.ComoArreglo()) return EscribirArreglo(out, *a);
  if (auto b = v.ComoBytes()) {
    out.push_back(L'[');
    for (size_t i = 0; i < b->size(); ++i) {
      if (i) out.push_back(L',');
      EscribirEntero(out, static_cast<int>((*b)[i]));
    }
    out.push_back(L']');
    return;
  }
  if (auto c = v.Como<Collection>()) return EscribirColeccion(out, *c);
  if (auto d = v.Como<Dictionary>()) return EscribirDiccionario(out, *d);
}

}  // namespace

// The Lector is temporary, and any text after the first document is never read.
Objeto LeerJson(const std::wstring& Texto) { return Lector(Texto).Documento(); }

// An Empty value gives an empty string.
std::wstring EscribirJson(const Variant& Valor) {
  std::wstring out;
  Escribir(out, Valor);
  return out;
}

}  // namespace JSONConverter
