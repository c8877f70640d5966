// The JSON writer: any value to compact JSON text.
#include "JSONConverter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Collection.h"
#include "Dictionary.h"
#include "Texto.h"
#include "UtcConverter.h"

namespace JSONConverter {

namespace {

// The output text. Everything the writer writes is ASCII (any other character goes out as
// \uXXXX), so it is gathered as bytes in pieces that are never moved: the first on the stack,
// the next ones twice as large each time. The text is made once at the end, at its exact
// length, so a large document touches little more memory than its own text.
class Salida {
 public:
  Salida() : inicio_(primero_), pos_(primero_), fin_(primero_ + sizeof primero_) {}
  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;

  // Room for n more characters; where to write them.
  char* Espacio(size_t n) {
    if (n > static_cast<size_t>(fin_ - pos_)) Crecer(n);
    return pos_;
  }
  // The characters written at Espacio end at fin.
  void Hasta(char* fin) { pos_ = fin; }
  // How many characters the piece has free after p.
  size_t LibresDesde(const char* p) const { return static_cast<size_t>(fin_ - p); }

  void Caracter(char c) {
    *Espacio(1) = c;
    ++pos_;
  }
  void Ascii(const char* p, const char* fin) { pos_ = std::copy(p, fin, Espacio(static_cast<size_t>(fin - p))); }
  template <size_t N>
  void Literal(const char (&texto)[N]) {
    Ascii(texto, texto + N - 1);
  }
  // A wide text known to hold only ASCII (a number, a date).
  void AsciiAncho(const wchar_t* p, size_t n) {
    char* d = Espacio(n);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>(p[i]);
    pos_ = d + n;
  }

  size_t Largo() const { return anteriores_ + static_cast<size_t>(pos_ - inicio_); }
  // Drops what was written after the first largo characters.
  void Cortar(size_t largo) {
    while (largo < anteriores_) {
      const Pieza& p = llenas_.back();
      anteriores_ -= p.largo;
      inicio_ = p.datos;
      fin_ = p.datos + p.capacidad;
      llenas_.pop_back();
    }
    pos_ = inicio_ + (largo - anteriores_);
  }

  std::wstring Texto() && {
    if (llenas_.empty()) return std::wstring(inicio_, pos_);
    std::wstring texto(Largo(), L'\0');
    wchar_t* d = texto.data();
    for (const Pieza& p : llenas_) d = std::copy(p.datos, p.datos + p.largo, d);
    std::copy(inicio_, pos_, d);
    return texto;
  }

 private:
  static constexpr size_t kPrimera = 4096;
  static constexpr size_t kMayor = size_t{1} << 20;

  struct Pieza {
    char* datos;
    size_t largo;
    size_t capacidad;
  };

  // The rare road stays out of line, so that Espacio is inlined wherever it is called.
  [[gnu::noinline]] void Crecer(size_t n) {
    const size_t capacidad = static_cast<size_t>(fin_ - inicio_);
    const size_t largo = static_cast<size_t>(pos_ - inicio_);
    llenas_.push_back({inicio_, largo, capacidad});
    anteriores_ += largo;
    const size_t nueva = std::max(n, std::min(capacidad * 2, kMayor));
    memoria_.push_back(std::make_unique_for_overwrite<char[]>(nueva));
    inicio_ = pos_ = memoria_.back().get();
    fin_ = inicio_ + nueva;
  }

  char primero_[kPrimera];
  std::vector<std::unique_ptr<char[]>> memoria_;
  std::vector<Pieza> llenas_;
  size_t anteriores_ = 0;
  char* inicio_;
  char* pos_;
  char* fin_;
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

char* EscribirEscape(char* d, wchar_t c) {
  static const char kHex[] = "0123456789ABCDEF";
  const char e = c < 128 ? kEscapes[c] : 'u';
  *d++ = '\\';
  *d++ = e;
  if (e != 'u') return d;
  *d++ = kHex[(c >> 12) & 15];
  *d++ = kHex[(c >> 8) & 15];
  *d++ = kHex[(c >> 4) & 15];
  *d++ = kHex[c & 15];
  return d;
}

// The text in quotes with its escapes, written straight into the output: each character
// writes as at most six, so a run of free room / 6 characters needs no further checks.
void TextoEntre(Salida& out, const std::wstring& texto) {
  constexpr size_t kMaximoPorCaracter = 6;
  out.Caracter('"');
  const wchar_t* p = texto.data();
  const wchar_t* const fin = p + texto.size();
  while (p < fin) {
    char* d = out.Espacio(kMaximoPorCaracter);
    const size_t n = std::min(static_cast<size_t>(fin - p), out.LibresDesde(d) / kMaximoPorCaracter);
    for (const wchar_t* const tope = p + n; p < tope; ++p) {
      const wchar_t c = *p;
      if (c < 128 && kEscapes[c] == 0) {
        *d++ = static_cast<char>(c);
      } else {
        d = EscribirEscape(d, c);
      }
    }
    out.Hasta(d);
  }
  out.Caracter('"');
}

template <class Entero>
void EscribirEntero(Salida& out, Entero n) {
  // A 64-bit division is a library call on a 32-bit processor: a number that fits 32 bits
  // (most whole Doubles) is written with the short one.
  if constexpr (sizeof(Entero) > sizeof(int32_t)) {
    if (n >= INT32_MIN && n <= INT32_MAX) return EscribirEntero(out, static_cast<int32_t>(n));
  }
  constexpr size_t kMaximo = 20;
  char* d = out.Espacio(kMaximo);
  out.Hasta(std::to_chars(d, d + kMaximo, n).ptr);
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

  constexpr size_t kMaximo = 24;  // sign, "0.", three zeros, 15 digits
  char* t = out.Espacio(kMaximo);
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
  out.Hasta(t);
  return true;
}

// The number as the locale writes it, with "." for ",": OLE Automation formats a Double as
// "%.15G" and a Single as "%.7G" (VarBstrFromR8, VarBstrFromR4). to_chars gives the same
// digits without a locale object and a string allocation per number.
void EscribirDoble(Salida& out, double d, int digitos) {
  if (!std::isfinite(d)) return out.Literal("null");
  const double enteroExacto = digitos == 15 ? 1e15 : 1e7;
  if (std::fabs(d) < enteroExacto && std::trunc(d) == d)
    return EscribirEntero(out, static_cast<long long>(d));
  if (digitos == 15 && EscribirDobleCorto(out, d)) return;
  constexpr size_t kMaximo = 32;
  char* texto = out.Espacio(kMaximo);
  char* fin = std::to_chars(texto, texto + kMaximo, d, std::chars_format::general, digitos).ptr;
  std::replace(texto, fin, 'e', 'E');
  out.Hasta(fin);
}

void Escribir(Salida& out, const Variant& v);

// An item that writes as nothing (Empty, Nothing, an object without a text form) is null.
void EscribirElemento(Salida& out, const Variant& v) {
  const size_t antes = out.Largo();
  Escribir(out, v);
  if (out.Largo() == antes) out.Literal("null");
}

void EscribirColeccion(Salida& out, const Collection& c) {
  out.Caracter('[');
  bool primero = true;
  for (const Variant& v : c) {
    if (!primero) out.Caracter(',');
    primero = false;
    EscribirElemento(out, v);
  }
  out.Caracter(']');
}

void EscribirDiccionario(Salida& out, const Dictionary& d) {
  out.Caracter('{');
  bool primero = true;
  size_t i = 0;
  for (const Variant& v : d) {
    const std::wstring& clave = *d.Elementos().ClaveEn(i++);
    const size_t antes = out.Largo();
    if (!primero) out.Caracter(',');
    TextoEntre(out, clave);
    out.Caracter(':');
    const size_t valor = out.Largo();
    Escribir(out, v);
    // A member whose value writes as nothing is left out.
    if (out.Largo() == valor) {
      out.Cortar(antes);
      continue;
    }
    primero = false;
  }
  out.Caracter('}');
}

void EscribirArreglo(Salida& out, const Arreglo& a) {
  if (a.Cantidad() == 0) {
    out.Literal("[]");
    return;
  }
  out.Caracter('[');
  if (a.Dimensiones() == 1) {
    for (long i = a.LBound(); i <= a.UBound(); ++i) {
      if (i > a.LBound()) out.Caracter(',');
      EscribirElemento(out, a(i));
    }
  } else {
    for (long i = a.LBound(1); i <= a.UBound(1); ++i) {
      if (i > a.LBound(1)) out.Caracter(',');
      out.Caracter('[');
      for (long j = a.LBound(2); j <= a.UBound(2); ++j) {
        if (j > a.LBound(2)) out.Caracter(',');
        EscribirElemento(out, a(i, j));
      }
      out.Caracter(']');
    }
  }
  out.Caracter(']');
}

void EscribirBytes(Salida& out, const Bytes& b) {
  out.Caracter('[');
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) out.Caracter(',');
    EscribirEntero(out, static_cast<int>(b[i]));
  }
  out.Caracter(']');
}

// Only a long number that the reader produced goes out bare, and only when it is one.
void EscribirNumeroLargo(Salida& out, const std::wstring& t) {
  if (EsNumeroJson(t)) {
    out.AsciiAncho(t.data(), t.size());
  } else {
    TextoEntre(out, t);
  }
}

// Dictionaries and Collections are told by their exact type first, which costs far less than
// a cast; a class derived from one of them (or one made in another module, with a type record
// of its own) still writes as its base.
void EscribirObjeto(Salida& out, const ObjetoVB* o) {
  if (!o) return;
  const std::type_info* tipo = &typeid(*o);
  if (tipo == &typeid(Dictionary)) return EscribirDiccionario(out, static_cast<const Dictionary&>(*o));
  if (tipo == &typeid(Collection)) return EscribirColeccion(out, static_cast<const Collection&>(*o));
  if (auto d = dynamic_cast<const Dictionary*>(o)) return EscribirDiccionario(out, *d);
  if (auto c = dynamic_cast<const Collection*>(o)) return EscribirColeccion(out, *c);
}

void Escribir(Salida& out, const Variant& v) {
  switch (v.VarType()) {
    case vbEmpty: return;
    case vbNull: return out.Literal("null");
    case vbBoolean:
      if (*v.Si<bool>()) return out.Literal("true");
      return out.Literal("false");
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
      out.Caracter('"');
      out.AsciiAncho(iso.data(), iso.size());
      out.Caracter('"');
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
