// The JSON writer: any value to compact JSON text.
#include "JSONConverter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "Collection.h"
#include "Dictionary.h"
#include "UtcConverter.h"

namespace JSONConverter {

namespace {

bool EsDigito(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The output text. Characters are written into a small block that is appended to the text
// whenever it fills, so most writes are plain stores and the text grows in few steps; an
// output that fits the block becomes a text of its exact length.
class Salida {
 public:
  static constexpr size_t kBloque = 4096;

  // Room for n more characters (n <= kBloque); where to write them.
  wchar_t* Espacio(size_t n) {
    if (n > kBloque - usado_) Vaciar();
    return bloque_ + usado_;
  }
  // The characters written at Espacio end at fin.
  void Hasta(const wchar_t* fin) { usado_ = static_cast<size_t>(fin - bloque_); }
  // How many characters the block has free after p.
  size_t LibresDesde(const wchar_t* p) const { return static_cast<size_t>(bloque_ + kBloque - p); }

  void Caracter(wchar_t c) { *Espacio(1) = c; ++usado_; }
  void Agregar(const wchar_t* p, size_t n) {
    if (n > kBloque) {
      Vaciar();
      texto_.append(p, n);
      return;
    }
    std::copy(p, p + n, Espacio(n));
    usado_ += n;
  }
  template <size_t N>
  void Literal(const wchar_t (&texto)[N]) {
    Agregar(texto, N - 1);
  }
  void Ascii(const char* p, const char* fin) {
    wchar_t* d = Espacio(static_cast<size_t>(fin - p));
    while (p < fin) *d++ = static_cast<unsigned char>(*p++);
    Hasta(d);
  }
  size_t Largo() const { return texto_.size() + usado_; }
  void Cortar(size_t largo) {
    if (largo >= texto_.size()) {
      usado_ = largo - texto_.size();
      return;
    }
    texto_.resize(largo);
    usado_ = 0;
  }
  std::wstring Texto() && {
    Vaciar();
    return std::move(texto_);
  }

 private:
  void Vaciar() {
    texto_.append(bloque_, usado_);
    usado_ = 0;
  }

  std::wstring texto_;
  wchar_t bloque_[kBloque];
  size_t usado_ = 0;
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

// What each ASCII character writes as inside a JSON text: 0 as it is, 'u' as \uXXXX, any
// other as a backslash and that letter. Printable ASCII other than the double quote and the
// backslash goes as it is; everything from DEL up is 'u'.
constexpr auto kEscapes = [] {
  std::array<char, 128> t{};
  for (int c = 0; c < 32; ++c) t[c] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  t[127] = 'u';
  return t;
}();

wchar_t* EscribirEscape(wchar_t* d, wchar_t c) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  const char e = c < 128 ? kEscapes[c] : 'u';
  *d++ = L'\\';
  *d++ = static_cast<wchar_t>(e);
  if (e != 'u') return d;
  *d++ = kHex[(c >> 12) & 15];
  *d++ = kHex[(c >> 8) & 15];
  *d++ = kHex[(c >> 4) & 15];
  *d++ = kHex[c & 15];
  return d;
}

// The text in quotes with its escapes, written straight into the block: each character
// writes as at most six, so a run of free room / 6 characters needs no further checks.
void TextoEntre(Salida& out, const std::wstring& texto) {
  constexpr size_t kMaximoPorCaracter = 6;
  out.Caracter(L'"');
  const wchar_t* p = texto.data();
  const wchar_t* const fin = p + texto.size();
  while (p < fin) {
    wchar_t* d = out.Espacio(kMaximoPorCaracter);
    const size_t n = std::min(static_cast<size_t>(fin - p), out.LibresDesde(d) / kMaximoPorCaracter);
    for (const wchar_t* const tope = p + n; p < tope; ++p) {
      const wchar_t c = *p;
      if (c < 128 && kEscapes[c] == 0) {
        *d++ = c;
      } else {
        d = EscribirEscape(d, c);
      }
    }
    out.Hasta(d);
  }
  out.Caracter(L'"');
}

template <class Entero>
void EscribirEntero(Salida& out, Entero n) {
  // A 64-bit division is a library call on a 32-bit processor: a number that fits 32 bits
  // (most whole Doubles) is written with the short one.
  if constexpr (sizeof(Entero) > sizeof(int32_t)) {
    if (n >= INT32_MIN && n <= INT32_MAX) return EscribirEntero(out, static_cast<int32_t>(n));
  }
  char digitos[24];
  const auto r = std::to_chars(digitos, digitos + sizeof digitos, n);
  out.Ascii(digitos, r.ptr);
}

// The digits of 0 <= n < 10^ancho, with leading zeros, ending at fin.
void CifrasFijas(char* fin, uint32_t n, int ancho) {
  for (int i = 0; i < ancho; ++i) {
    *--fin = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

// A Double from 1E-4 up to 1E15 whose 15 significant digits read back as itself, in the fixed
// form "%.15G" gives (most amounts and rates are such). Only one decimal of 15 digits lies that
// close to a Double, so the rounded scaled value is exactly the digits "%.15G" rounds to, with
// no general conversion. False, writing nothing, for any other Double.
bool EscribirDobleCorto(Salida& out, double d) {
  static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                          1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  constexpr int kCifras = 15;
  const double a = std::fabs(d);
  if (!(a >= 1e-4 && a < 1e15)) return false;
  // The decimal exponent: 10^e <= a < 10^(e+1).
  int e = kCifras - 1;
  while (e >= 0 && a < kPotencias[e]) --e;
  if (e < 0) e = a >= 1e-1 ? -1 : a >= 1e-2 ? -2 : a >= 1e-3 ? -3 : -4;
  const double escala = kPotencias[kCifras - 1 - e];
  const double m = std::nearbyint(a * escala);
  // The x87 keeps more bits than a Double in its registers: the quotient is stored to round it.
  volatile double vuelta = m / escala;
  if (m < kPotencias[kCifras - 1] || m >= kPotencias[kCifras] || vuelta != a) return false;

  char cifras[kCifras];
  const double alto = std::floor(m / 1e8);
  CifrasFijas(cifras + 7, static_cast<uint32_t>(alto), 7);
  CifrasFijas(cifras + kCifras, static_cast<uint32_t>(m - alto * 1e8), 8);

  char texto[32];
  char* t = texto;
  if (d < 0) *t++ = '-';
  const char* fraccion = cifras + (e >= 0 ? e + 1 : 0);
  const char* finFraccion = cifras + kCifras;
  while (finFraccion > fraccion && finFraccion[-1] == '0') --finFraccion;
  if (e >= 0) {
    t = std::copy(static_cast<const char*>(cifras), fraccion, t);
  } else {
    *t++ = '0';
  }
  if (finFraccion > fraccion) {
    *t++ = '.';
    for (int i = -1; i > e; --i) *t++ = '0';
    t = std::copy(fraccion, finFraccion, t);
  }
  out.Ascii(texto, t);
  return true;
}

// The number as the locale writes it, with "." for ",": OLE Automation formats a Double as
// "%.15G" and a Single as "%.7G" (VarBstrFromR8, VarBstrFromR4). to_chars gives the same
// digits without a locale object and a string allocation per number.
void EscribirDoble(Salida& out, double d, int digitos) {
  if (!std::isfinite(d)) return out.Literal(L"null");
  const double enteroExacto = digitos == 15 ? 1e15 : 1e7;
  if (std::fabs(d) < enteroExacto && std::trunc(d) == d)
    return EscribirEntero(out, static_cast<long long>(d));
  if (digitos == 15 && EscribirDobleCorto(out, d)) return;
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

// Dictionaries and Collections are told by their exact type first, which costs far less than
// a cast; a class derived from one of them still writes as its base.
void EscribirObjeto(Salida& out, const ObjetoVB* o) {
  if (!o) return;
  const std::type_info& tipo = typeid(*o);
  if (tipo == typeid(Dictionary)) return EscribirDiccionario(out, static_cast<const Dictionary&>(*o));
  if (tipo == typeid(Collection)) return EscribirColeccion(out, static_cast<const Collection&>(*o));
  if (auto d = dynamic_cast<const Dictionary*>(o)) return EscribirDiccionario(out, *d);
  if (auto c = dynamic_cast<const Collection*>(o)) return EscribirColeccion(out, *c);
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
    case vbObject: return EscribirObjeto(out, v.ObjetoPtr());
    default:
      if (auto a = v.ComoArreglo()) return EscribirArreglo(out, *a);
      if (auto b = v.ComoBytes()) return EscribirBytes(out, *b);
      return;
  }
}

}  // namespace

std::wstring EscribirJson(const Variant& Valor) {
  Salida out;
  Escribir(out, Valor);
  return std::move(out).Texto();
}

}  // namespace JSONConverter
