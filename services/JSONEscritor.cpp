// The JSON writer: any value to compact JSON text.
#include "JSONConverter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "Collection.h"
#include "Dictionary.h"
#include "UtcConverter.h"

namespace JSONConverter {

namespace {

bool EsDigito(wchar_t c) { return c >= L'0' && c <= L'9'; }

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

std::wstring EscribirJson(const Variant& Valor) {
  Salida out;
  Escribir(out, Valor);
  return out.Texto();
}

}  // namespace JSONConverter
