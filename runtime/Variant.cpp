/*
 * Implements the runtime's Variant and Arreglo and the library functions over them: type queries,
 * array bounds, conversions, Val, Format and Round. A conversion returns at once when the Variant
 * already holds the target type. Otherwise AVariantOle copies the value into an OLE VARIANT, and
 * VariantChangeTypeEx converts it in kLocaleConversiones. A failing HRESULT becomes the library's
 * overflow, invalid-call or type-mismatch error. Variants share an array until a non-const
 * ComoArreglo splits off a private copy.
 */
#include "Variant.h"

#include <windows.h>
#include <oleauto.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Err.h"

namespace {

// Owns a VARIANT for one call into OLE Automation.
class VariantOle {
 public:
  VariantOle() { VariantInit(&v_); }
  // VariantClear frees a BSTR the VARIANT holds, both one placed by AVariantOle and one produced
  // by a conversion.
  ~VariantOle() { VariantClear(&v_); }
  VariantOle(const VariantOle&) = delete;
  VariantOle& operator=(const VariantOle&) = delete;
  VARIANT* operator&() { return &v_; }
  VARIANT& operator*() { return v_; }

 private:
  VARIANT v_;
};

std::wstring TextoDeBstr(BSTR b) {
  // Takes ownership of the BSTR and frees it; a null BSTR reads as empty.
  std::wstring texto(b ? b : L"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return texto;
}

// DISP_E_OVERFLOW becomes overflow, E_INVALIDARG becomes invalid call, and every other failure
// becomes type mismatch.
long NumeroDeHresult(HRESULT hr) {
  switch (hr) {
    case DISP_E_OVERFLOW: return Err::kDesbordamiento;
    case E_INVALIDARG: return Err::kLlamadaNoValida;
    default: return Err::kTiposNoCoinciden;
  }
}

void VerificarOle(HRESULT hr) {
  if (FAILED(hr)) Err::Raise(NumeroDeHresult(hr));
}

// Fills an OLE VARIANT with a scalar value; objects and arrays are a type mismatch.
void AVariantOle(const Variant& v, VARIANT& o) {
  // Empty leaves the VARIANT as VT_EMPTY, which VariantInit already set.
  if (v.IsEmpty()) return;
  if (v.IsNull()) { o.vt = VT_NULL; return; }
  if (auto b = v.Si<bool>()) { o.vt = VT_BOOL; o.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE; return; }
  if (auto n = v.Si<uint8_t>()) { o.vt = VT_UI1; o.bVal = *n; return; }
  if (auto n = v.Si<int16_t>()) { o.vt = VT_I2; o.iVal = *n; return; }
  if (auto n = v.Si<int32_t>()) { o.vt = VT_I4; o.lVal = *n; return; }
  if (auto n = v.Si<int64_t>()) { o.vt = VT_I8; o.llVal = *n; return; }
  if (auto n = v.Si<float>()) { o.vt = VT_R4; o.fltVal = *n; return; }
  if (auto n = v.Si<double>()) { o.vt = VT_R8; o.dblVal = *n; return; }
  if (auto f = v.Si<Fecha>()) { o.vt = VT_DATE; o.date = f->valor; return; }
  if (auto s = v.Texto()) {
    o.vt = VT_BSTR;
    // A length-counted copy keeps any embedded null characters.
    o.bstrVal = SysAllocStringLen(s->data(), static_cast<UINT>(s->size()));
    return;
  }
  Err::Raise(Err::kTiposNoCoinciden);
}

// The value converted to one OLE type in the conversions' locale, or the library's error.
void Convertir(const Variant& v, VARTYPE tipo, VariantOle& destino) {
  // Null raises invalid use of Null before any OLE call.
  if (v.IsNull()) Err::Raise(Err::kUsoNoValidoDeNull);
  VariantOle origen;
  AVariantOle(v, *origen);
  VerificarOle(VariantChangeTypeEx(&destino, &origen, kLocaleConversiones, 0, tipo));
}

}  // namespace

// ---- Arreglo

Arreglo::Arreglo(std::vector<Variant> elementos, long inferior)
    : datos_(std::move(elementos)), limites_{{inferior, inferior + static_cast<long>(datos_.size()) - 1}} {}

// Both lower bounds are 0: DosDimensiones(2, 3) holds 6 elements, with bounds 0..1 and 0..2.
Arreglo Arreglo::DosDimensiones(long filas, long columnas) {
  Arreglo a;
  a.datos_.resize(static_cast<size_t>(filas) * static_cast<size_t>(columnas));
  a.limites_ = {{0, filas - 1}, {0, columnas - 1}};
  return a;
}

long Arreglo::LBound(int dimension) const {
  if (dimension < 1 || dimension > Dimensiones()) Err::Raise(Err::kFueraDeIntervalo);
  return limites_[dimension - 1].first;
}

long Arreglo::UBound(int dimension) const {
  if (dimension < 1 || dimension > Dimensiones()) Err::Raise(Err::kFueraDeIntervalo);
  return limites_[dimension - 1].second;
}

size_t Arreglo::Posicion(long i) const {
  // One index is accepted only on a one-dimensional array.
  if (Dimensiones() != 1 || i < limites_[0].first || i > limites_[0].second) Err::Raise(Err::kFueraDeIntervalo);
  return static_cast<size_t>(i - limites_[0].first);
}

size_t Arreglo::Posicion(long i, long j) const {
  if (Dimensiones() != 2 || i < limites_[0].first || i > limites_[0].second || j < limites_[1].first ||
      j > limites_[1].second)
    Err::Raise(Err::kFueraDeIntervalo);
  const long columnas = limites_[1].second - limites_[1].first + 1;
  // Row-major order: with bounds 0..1 and 0..2, element (1, 2) sits at 1*3 + 2 = 5.
  return static_cast<size_t>((i - limites_[0].first) * columnas + (j - limites_[1].first));
}

Variant& Arreglo::operator()(long i) { return datos_[Posicion(i)]; }
const Variant& Arreglo::operator()(long i) const { return datos_[Posicion(i)]; }
Variant& Arreglo::operator()(long i, long j) { return datos_[Posicion(i, j)]; }
const Variant& Arreglo::operator()(long i, long j) const { return datos_[Posicion(i, j)]; }

// ---- Variant

Variant Variant::NumeroLargo(std::wstring texto) {
  Variant v;
  // The text is kept as TextoNumerico, which VarType reports as String and Texto returns like any
  // other text.
  v.v_ = TextoNumerico{std::move(texto)};
  return v;
}

VbVarType Variant::VarType() const {
  // The cases follow the order of the alternatives: 10 and 11 are both texts, 13 is the shared
  // Arreglo, and any later index reports an array of Byte.
  switch (v_.index()) {
    case 0: return vbEmpty;
    case 1: return vbNull;
    case 2: return vbBoolean;
    case 3: return vbByte;
    case 4: return vbInteger;
    case 5: return vbLong;
    case 6: return vbLongLong;
    case 7: return vbSingle;
    case 8: return vbDouble;
    case 9: return vbDate;
    case 10:
    case 11: return vbString;
    case 12: return vbObject;
    case 13: return static_cast<VbVarType>(vbArray | vbVariant);
    default: return static_cast<VbVarType>(vbArray | vbByte);
  }
}

bool Variant::IsArray() const {
  return std::holds_alternative<std::shared_ptr<Arreglo>>(v_) || std::holds_alternative<std::shared_ptr<Bytes>>(v_);
}

const std::wstring* Variant::Texto() const {
  if (auto s = std::get_if<std::wstring>(&v_)) return s;
  if (auto n = std::get_if<TextoNumerico>(&v_)) return &n->texto;
  return nullptr;
}

Objeto Variant::ObjetoRef() const {
  if (auto o = std::get_if<Objeto>(&v_)) return *o;
  return nullptr;
}

ObjetoVB* Variant::ObjetoPtr() const {
  auto o = std::get_if<Objeto>(&v_);
  return o ? o->get() : nullptr;
}

const Arreglo* Variant::ComoArreglo() const {
  auto a = std::get_if<std::shared_ptr<Arreglo>>(&v_);
  // The const overload hands out the shared array without copying it.
  return a ? a->get() : nullptr;
}

Arreglo* Variant::ComoArreglo() {
  auto a = std::get_if<std::shared_ptr<Arreglo>>(&v_);
  if (!a) return nullptr;
  // Arrays are values: a shared copy is split off before it changes.
  if (a->use_count() > 1) *a = std::make_shared<Arreglo>(**a);
  return a->get();
}

const Bytes* Variant::ComoBytes() const {
  auto b = std::get_if<std::shared_ptr<Bytes>>(&v_);
  return b ? b->get() : nullptr;
}

// ---- Type information

std::wstring TypeName(const Variant& v) {
  switch (v.VarType()) {
    case vbEmpty: return L"Empty";
    case vbNull: return L"Null";
    case vbBoolean: return L"Boolean";
    case vbByte: return L"Byte";
    case vbInteger: return L"Integer";
    case vbLong: return L"Long";
    case vbLongLong: return L"LongLong";
    case vbSingle: return L"Single";
    case vbDouble: return L"Double";
    case vbDate: return L"Date";
    case vbString: return L"String";
    case vbObject: {
      auto o = v.ObjetoRef();
      // An object Variant holding null reports "Nothing".
      return o ? o->NombreDeTipo() : L"Nothing";
    }
    default: return v.ComoBytes() ? L"Byte()" : L"Variant()";
  }
}

long LBound(const Variant& v, int dimension) {
  if (auto a = v.ComoArreglo()) return a->LBound(dimension);
  // Byte arrays have one dimension starting at 0, so UBound is size - 1, and an empty one gives
  // bounds 0 and -1.
  if (v.ComoBytes() && dimension == 1) return 0;
  // An array asked for a dimension it lacks raises out of range; a value that is not an array
  // raises type mismatch.
  Err::Raise(v.IsArray() ? Err::kFueraDeIntervalo : Err::kTiposNoCoinciden);
}

long UBound(const Variant& v, int dimension) {
  if (auto a = v.ComoArreglo()) return a->UBound(dimension);
  if (auto b = v.ComoBytes(); b && dimension == 1) return static_cast<long>(b->size()) - 1;
  Err::Raise(v.IsArray() ? Err::kFueraDeIntervalo : Err::kTiposNoCoinciden);
}

// ---- Conversions

std::wstring CStr(const Variant& v) {
  if (v.IsEmpty()) return L"";
  if (auto s = v.Texto()) return *s;
  if (auto b = v.Si<bool>()) return *b ? L"True" : L"False";
  // Integers are formatted directly; floating-point values and dates go through OLE, in the
  // conversions' locale.
  if (auto n = v.Si<int32_t>()) return std::to_wstring(*n);
  if (auto n = v.Si<int16_t>()) return std::to_wstring(*n);
  if (auto n = v.Si<int64_t>()) return std::to_wstring(*n);
  if (auto n = v.Si<uint8_t>()) return std::to_wstring(*n);
  VariantOle r;
  Convertir(v, VT_BSTR, r);
  return std::wstring((*r).bstrVal, SysStringLen((*r).bstrVal));
}

int16_t CInt(const Variant& v) {
  if (auto n = v.Si<int16_t>()) return *n;
  VariantOle r;
  Convertir(v, VT_I2, r);
  return (*r).iVal;
}

int32_t CLng(const Variant& v) {
  if (auto n = v.Si<int32_t>()) return *n;
  VariantOle r;
  Convertir(v, VT_I4, r);
  return (*r).lVal;
}

int64_t CLngLng(const Variant& v) {
  if (auto n = v.Si<int64_t>()) return *n;
  VariantOle r;
  Convertir(v, VT_I8, r);
  return (*r).llVal;
}

float CSng(const Variant& v) {
  // CSng has no fast path, so even a Single goes through VariantChangeTypeEx.
  VariantOle r;
  Convertir(v, VT_R4, r);
  return (*r).fltVal;
}

double CDbl(const Variant& v) {
  if (auto n = v.Si<double>()) return *n;
  VariantOle r;
  Convertir(v, VT_R8, r);
  return (*r).dblVal;
}

bool CBool(const Variant& v) {
  if (auto b = v.Si<bool>()) return *b;
  VariantOle r;
  Convertir(v, VT_BOOL, r);
  return (*r).boolVal != VARIANT_FALSE;
}

Fecha CDate(const Variant& v) {
  if (auto f = v.Si<Fecha>()) return *f;
  VariantOle r;
  Convertir(v, VT_DATE, r);
  return Fecha{(*r).date};
}

bool IsNumeric(const Variant& v) {
  // Empty counts as numeric; Null, objects, arrays and dates do not; other non-text scalars do; a
  // text is numeric when OLE can turn it into a Double in the conversions' locale.
  if (v.IsEmpty()) return true;
  if (v.IsNull() || v.IsObject() || v.IsArray() || v.Si<Fecha>()) return false;
  if (!v.EsTexto()) return true;
  VariantOle origen, destino;
  AVariantOle(v, *origen);
  return SUCCEEDED(VariantChangeTypeEx(&destino, &origen, kLocaleConversiones, 0, VT_R8));
}

bool IsDate(const Variant& v) {
  if (v.Si<Fecha>()) return true;
  if (!v.EsTexto()) return false;
  DATE d;
  // The copy gives VarDateFromStr the non-const buffer it takes.
  std::wstring s = *v.Texto();
  return SUCCEEDED(VarDateFromStr(s.data(), kLocaleConversiones, 0, &d));
}

double Val(const std::wstring& texto) {
  std::string limpio;
  limpio.reserve(texto.size());
  for (wchar_t c : texto) {
    // Whitespace is skipped anywhere in the text, so "1 2 3" reads as 123; the first non-ASCII
    // character ends the scan.
    if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') continue;
    if (c > 127) break;
    limpio.push_back(static_cast<char>(c));
  }
  return Val(std::string_view(limpio));
}

double Val(std::string_view s) {
  const auto digito = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  if (s.size() >= 2 && s[0] == '&') {
    // OR with 0x20 lowers an ASCII letter, so "&H" and "&h" both select base 16.
    const char marca = static_cast<char>(s[1] | 0x20);
    const int base = marca == 'h' ? 16 : marca == 'o' ? 8 : 0;
    if (base == 0) return 0;
    long long n = 0;
    // The loop stops once n passes 32 bits, so the accumulator cannot overflow.
    for (size_t i = 2; i < s.size() && n <= 0xFFFFFFFFLL; ++i) {
      const char c = static_cast<char>(s[i] | 0x20);
      // 99 marks a character that is not a digit; a digit at or above the base ends the number, so
      // "&O9" reads as 0.
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
      if (d >= base) break;
      n = n * base + d;
    }
    // Hexadecimal and octal texts are signed 16- or 32-bit values, as the library reads them.
    if (n <= 0xFFFF && n > 0x7FFF) n -= 0x10000;
    else if (n <= 0xFFFFFFFFLL && n > 0x7FFFFFFF) n -= 0x100000000LL;
    // Examples: "&HFFFF" gives -1, "&H8000" gives -32768, "&HFFFFFFFF" gives -1, and "&H10000"
    // stays 65536.
    return static_cast<double>(n);
  }
  // Longest prefix of the form [sign] digits [. digits] [(E|D) [sign] digits].
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool hayDigitos = false;
  while (digito(i)) ++i, hayDigitos = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digito(i)) ++i, hayDigitos = true;
  }
  // Texts without digits, such as "-" or ".", give 0.
  if (!hayDigitos) return 0;
  size_t fin = i;
  bool conExponente = false;
  // An exponent counts only when digits follow it, so "1e" reads as 1 and "2D3" as 2000.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (digito(k)) ++k;
    if (k > j) {
      fin = k;
      conExponente = true;
    }
  }
  std::string numero(s.substr(0, fin));
  // std::from_chars reads only 'e' or 'E', so a 'D' exponent letter is rewritten.
  if (conExponente) numero[i] = 'e';
  // std::from_chars rejects a leading '+', so it is skipped.
  const char* inicio = numero.data() + (numero[0] == '+' ? 1 : 0);
  double r = 0;
  const auto [resto, error] = std::from_chars(inicio, numero.data() + numero.size(), r);
  (void)resto;
  // Out of range, strtod gives infinity for "1e400", which then raises overflow; a tiny value such
  // as "1e-400" comes back as a finite result.
  if (error == std::errc::result_out_of_range) r = std::strtod(numero.c_str(), nullptr);
  if (std::isinf(r)) Err::Raise(Err::kDesbordamiento);
  return r;
}

std::wstring Format(const Variant& v, const std::wstring& formato) {
  // Null always formats as ""; Empty gives "" only with an empty format.
  if (v.IsNull() || (v.IsEmpty() && formato.empty())) return L"";
  if (formato.empty()) return CStr(v);
  VariantOle origen;
  AVariantOle(v, *origen);
  // Token buffer that VarTokenizeFormatString fills and VarFormatFromTokens then reads.
  BYTE fichas[1024];
  std::wstring f = formato;
  // The two 1s are the first-day-of-week and first-week-of-year arguments.
  VerificarOle(VarTokenizeFormatString(f.data(), fichas, sizeof fichas, 1, 1, kLocaleConversiones, nullptr));
  BSTR salida = nullptr;
  VerificarOle(VarFormatFromTokens(&origen, f.data(), fichas, 0, &salida, kLocaleConversiones));
  return TextoDeBstr(salida);
}

double Round(double numero, int decimales) {
  if (decimales < 0) Err::Raise(Err::kLlamadaNoValida);
  // Wine's VarRound takes halves away from zero; the library takes them to even, as
  // nearbyint does in the default rounding mode.
  const double escala = std::pow(10.0, decimales);
  const double escalado = numero * escala;
  // When the scaled value is not finite, the number is returned unchanged.
  if (!std::isfinite(escalado)) return numero;
  // Examples: Round(2.5, 0) gives 2, and Round(0.125, 2) scales to 12.5, rounds to 12 and gives
  // 0.12.
  return std::nearbyint(escalado) / escala;
}
