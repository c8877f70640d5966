#include "JSONConverter.h"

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

// ---- Writing

// The output text. Appends go to a plain buffer that doubles when full; the text is made once
// at the end.
class Salida {
 public:
  void Caracter(wchar_t c) {
    Asegurar(1);
    datos_[largo_++] = c;
  }
  void Agregar(const wchar_t* p, size_t n) {
    Asegurar(n);
    std::copy(p, p + n, datos_.get() + largo_);
    largo_ += n;
  }
  template <size_t N>
  void Literal(const wchar_t (&texto)[N]) {
    Agregar(texto, N - 1);
  }
  void Ascii(const char* p, const char* fin) {
    const size_t n = static_cast<size_t>(fin - p);
    Asegurar(n);
    for (size_t i = 0; i < n; ++i) datos_[largo_ + i] = static_cast<unsigned char>(p[i]);
    largo_ += n;
  }
  size_t Largo() const { return largo_; }
  void Cortar(size_t largo) { largo_ = largo; }
  wchar_t* Desde(size_t posicion) { return datos_.get() + posicion; }
  std::wstring Texto() const { return std::wstring(datos_.get(), largo_); }

 private:
  void Asegurar(size_t n) {
    if (largo_ + n <= capacidad_) return;
    size_t nueva = std::max<size_t>(capacidad_ * 2, 256);
    while (nueva < largo_ + n) nueva *= 2;
    auto otros = std::make_unique_for_overwrite<wchar_t[]>(nueva);
    std::copy(datos_.get(), datos_.get() + largo_, otros.get());
    datos_ = std::move(otros);
    capacidad_ = nueva;
  }

  std::unique_ptr<wchar_t[]> datos_;
  size_t largo_ = 0;
  size_t capacidad_ = 0;
};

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

// Printable ASCII other than the double quote and the backslash is written as it is.
bool SeEscribeTalCual(wchar_t c) { return c >= 32 && c <= 126 && c != L'"' && c != L'\\'; }

void Escapar(Salida& out, const std::wstring& texto) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  const wchar_t* p = texto.data();
  const wchar_t* const fin = p + texto.size();
  while (p < fin) {
    const wchar_t* q = p;
    while (q < fin && SeEscribeTalCual(*q)) ++q;
    out.Agregar(p, static_cast<size_t>(q - p));
    if (q >= fin) return;
    const wchar_t c = *q;
    switch (c) {
      case L'"': out.Literal(L"\\\""); break;
      case L'\\': out.Literal(L"\\\\"); break;
      case L'\b': out.Literal(L"\\b"); break;
      case L'\f': out.Literal(L"\\f"); break;
      case L'\n': out.Literal(L"\\n"); break;
      case L'\r': out.Literal(L"\\r"); break;
      case L'\t': out.Literal(L"\\t"); break;
      default: {
        const wchar_t u[6] = {L'\\', L'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                              kHex[c & 15]};
        out.Agregar(u, 6);
      }
    }
    p = q + 1;
  }
}

void TextoEntre(Salida& out, const std::wstring& texto) {
  out.Caracter(L'"');
  Escapar(out, texto);
  out.Caracter(L'"');
}

template <class Entero>
void EscribirEntero(Salida& out, Entero n) {
  char digitos[24];
  const auto r = std::to_chars(digitos, digitos + sizeof digitos, n);
  out.Ascii(digitos, r.ptr);
}

// The number as the locale writes it, with "." for ",": OLE Automation formats a Double as
// "%.15G" and a Single as "%.7G" (VarBstrFromR8, VarBstrFromR4). to_chars gives the same
// digits without a locale object and a string allocation per number.
void EscribirDoble(Salida& out, double d, int digitos) {
  if (!std::isfinite(d)) return out.Literal(L"null");
  const double enteroExacto = digitos == 15 ? 1e15 : 1e7;
  if (std::fabs(d) < enteroExacto && std::trunc(d) == d)
    return EscribirEntero(out, static_cast<long long>(d));
  char texto[48];
  char* fin = std::to_chars(texto, texto + sizeof texto, d, std::chars_format::general, digitos).ptr;
  std::replace(texto, fin, 'e', 'E');
  out.Ascii(texto, fin);
}

void Escribir(Salida& out, const Variant& v);

// An item that writes as nothing (Empty, Nothing, an object without a text form) is null.
void EscribirElemento(Salida& out, const Variant& v) {
  const size_t antes = out.Largo();
  Escribir(out, v);
  if (out.Largo() == antes) out.Literal(L"null");
}

void EscribirColeccion(Salida& out, const Collection& c) {
  out.Caracter(L'[');
  bool primero = true;
  for (const Variant& v : c) {
    if (!primero) out.Caracter(L',');
    primero = false;
    EscribirElemento(out, v);
  }
  out.Caracter(L']');
}

void EscribirDiccionario(Salida& out, const Dictionary& d) {
  out.Caracter(L'{');
  bool primero = true;
  for (const auto& e : d.Elementos().Entradas()) {
    const size_t antes = out.Largo();
    if (!primero) out.Caracter(L',');
    TextoEntre(out, *e.clave);
    out.Caracter(L':');
    const size_t valor = out.Largo();
    Escribir(out, e.valor);
    // A member whose value writes as nothing is left out.
    if (out.Largo() == valor) {
      out.Cortar(antes);
      continue;
    }
    primero = false;
  }
  out.Caracter(L'}');
}

void EscribirArreglo(Salida& out, const Arreglo& a) {
  if (a.Cantidad() == 0) {
    out.Literal(L"[]");
    return;
  }
  out.Caracter(L'[');
  if (a.Dimensiones() == 1) {
    for (long i = a.LBound(); i <= a.UBound(); ++i) {
      if (i > a.LBound()) out.Caracter(L',');
      EscribirElemento(out, a(i));
    }
  } else {
    for (long i = a.LBound(1); i <= a.UBound(1); ++i) {
      if (i > a.LBound(1)) out.Caracter(L',');
      out.Caracter(L'[');
      for (long j = a.LBound(2); j <= a.UBound(2); ++j) {
        if (j > a.LBound(2)) out.Caracter(L',');
        EscribirElemento(out, a(i, j));
      }
      out.Caracter(L']');
    }
  }
  out.Caracter(L']');
}

void EscribirBytes(Salida& out, const Bytes& b) {
  out.Caracter(L'[');
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) out.Caracter(L',');
    EscribirEntero(out, static_cast<int>(b[i]));
  }
  out.Caracter(L']');
}

// Only a long number that the reader produced goes out bare, and only when it is one.
void EscribirNumeroLargo(Salida& out, const std::wstring& t) {
  if (EsNumeroJson(t)) {
    out.Agregar(t.data(), t.size());
  } else {
    TextoEntre(out, t);
  }
}

void Escribir(Salida& out, const Variant& v) {
  switch (v.VarType()) {
    case vbEmpty: return;
    case vbNull: return out.Literal(L"null");
    case vbBoolean:
      if (*v.Si<bool>()) return out.Literal(L"true");
      return out.Literal(L"false");
    case vbString:
      if (v.EsNumeroLargo()) return EscribirNumeroLargo(out, *v.Texto());
      return TextoEntre(out, *v.Texto());
    case vbDouble: return EscribirDoble(out, *v.Si<double>(), 15);
    case vbSingle: return EscribirDoble(out, *v.Si<float>(), 7);
    case vbLong: return EscribirEntero(out, *v.Si<int32_t>());
    case vbInteger: return EscribirEntero(out, *v.Si<int16_t>());
    case vbLongLong: return EscribirEntero(out, *v.Si<int64_t>());
    case vbByte: return EscribirEntero(out, static_cast<int>(*v.Si<uint8_t>()));
    case vbDate: {
      const std::wstring iso = UtcConverter::ConvertToIso(*v.Si<Fecha>());
      out.Caracter(L'"');
      out.Agregar(iso.data(), iso.size());
      out.Caracter(L'"');
      return;
    }
    case vbObject: {
      ObjetoVB* o = v.ObjetoPtr();
      if (auto d = dynamic_cast<const Dictionary*>(o)) return EscribirDiccionario(out, *d);
      if (auto c = dynamic_cast<const Collection*>(o)) return EscribirColeccion(out, *c);
      return;
    }
    default:
      if (auto a = v.ComoArreglo()) return EscribirArreglo(out, *a);
      if (auto b = v.ComoBytes()) return EscribirBytes(out, *b);
      return;
  }
}

}  // namespace

Objeto LeerJson(const std::wstring& Texto) { return Lector(Texto).Documento(); }

std::wstring EscribirJson(const Variant& Valor) {
  Salida out;
  Escribir(out, Valor);
  return out.Texto();
}

}  // namespace JSONConverter
