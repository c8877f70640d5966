#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Fecha.h"

// The class library's dynamic value: Empty, Null, numbers, dates, text, Booleans, object
// references and arrays, with the library's conversion rules and error numbers.

enum VbVarType : int {
  vbEmpty = 0,
  vbNull = 1,
  vbInteger = 2,
  vbLong = 3,
  vbSingle = 4,
  vbDouble = 5,
  vbCurrency = 6,
  vbDate = 7,
  vbString = 8,
  vbObject = 9,
  vbError = 10,
  vbBoolean = 11,
  vbVariant = 12,
  vbDecimal = 14,
  vbByte = 17,
  vbLongLong = 20,
  vbArray = 8192,
};

// Base of every shared object a Variant can refer to (Collection, Dictionary, ...).
class ObjetoVB {
 public:
  virtual ~ObjetoVB() = default;
  virtual std::wstring NombreDeTipo() const = 0;
};
using Objeto = std::shared_ptr<ObjetoVB>;

struct Nulo {};
inline constexpr Nulo Null{};

class Variant;

// An array of Variants with one or two dimensions and their bounds. An empty array has the
// bounds 0 to -1 (as Split of an empty text gives).
class Arreglo {
 public:
  Arreglo() = default;
  explicit Arreglo(std::vector<Variant> elementos, long inferior = 0);
  // Two dimensions: filas x columnas, bounds from 0.
  static Arreglo DosDimensiones(long filas, long columnas);

  int Dimensiones() const { return static_cast<int>(limites_.size()); }
  long LBound(int dimension = 1) const;
  long UBound(int dimension = 1) const;
  long Cantidad() const { return static_cast<long>(datos_.size()); }

  Variant& operator()(long i);
  const Variant& operator()(long i) const;
  Variant& operator()(long i, long j);
  const Variant& operator()(long i, long j) const;

  const std::vector<Variant>& Elementos() const { return datos_; }

 private:
  size_t Posicion(long i) const;
  size_t Posicion(long i, long j) const;

  std::vector<Variant> datos_;
  std::vector<std::pair<long, long>> limites_{{0, -1}};
};

// A byte array (indexes from 0).
using Bytes = std::vector<uint8_t>;

class Variant {
 public:
  Variant() = default;
  Variant(Nulo) : v_(Nulo{}) {}
  Variant(bool b) : v_(b) {}
  Variant(uint8_t n) : v_(n) {}
  Variant(int16_t n) : v_(n) {}
  Variant(int n) : v_(static_cast<int32_t>(n)) {}
  Variant(long n) : v_(static_cast<int32_t>(n)) {}
  Variant(long long n) : v_(static_cast<int64_t>(n)) {}
  Variant(float n) : v_(n) {}
  Variant(double n) : v_(n) {}
  Variant(Fecha f) : v_(f) {}
  Variant(std::wstring s) : v_(std::move(s)) {}
  Variant(const wchar_t* s) : v_(std::wstring(s)) {}
  Variant(const char*) = delete;
  Variant(Arreglo a) : v_(std::make_shared<Arreglo>(std::move(a))) {}
  Variant(Bytes b) : v_(std::make_shared<Bytes>(std::move(b))) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<ObjetoVB, T>>>
  Variant(std::shared_ptr<T> o) : v_(Objeto(std::move(o))) {}
  Variant(Objeto o) : v_(std::move(o)) {}

  // Nothing: an object reference that refers to no object.
  static Variant Nothing() { return Variant(Objeto()); }
  // A number text of the JSON reader kept as text (too long for a Double); it reads as a
  // String everywhere, and the JSON writer writes it back without quotes.
  static Variant NumeroLargo(std::wstring texto);

  VbVarType VarType() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const { return std::holds_alternative<Nulo>(v_); }
  bool IsObject() const { return std::holds_alternative<Objeto>(v_); }
  bool IsArray() const;
  bool EsTexto() const { return std::holds_alternative<std::wstring>(v_) || EsNumeroLargo(); }
  bool EsNumeroLargo() const { return std::holds_alternative<TextoNumerico>(v_); }

  // The text of a String (also of a long number text); nullptr for every other kind.
  const std::wstring* Texto() const;
  Objeto ObjetoRef() const;
  // The object itself, without taking a reference (nullptr when none).
  ObjetoVB* ObjetoPtr() const;
  template <class T>
  std::shared_ptr<T> Como() const { return std::dynamic_pointer_cast<T>(ObjetoRef()); }
  const Arreglo* ComoArreglo() const;
  Arreglo* ComoArreglo();
  const Bytes* ComoBytes() const;

  // The stored value by exact kind (nullptr when the Variant holds another kind).
  template <class T>
  const T* Si() const { return std::get_if<T>(&v_); }

 private:
  struct Vacio {};
  struct TextoNumerico {
    std::wstring texto;
  };
  using Contenido = std::variant<Vacio, Nulo, bool, uint8_t, int16_t, int32_t, int64_t, float, double, Fecha,
                                 std::wstring, TextoNumerico, Objeto, std::shared_ptr<Arreglo>,
                                 std::shared_ptr<Bytes>>;
  Contenido v_;
};

// Type information, as the library's functions of the same names.
inline VbVarType VarType(const Variant& v) { return v.VarType(); }
inline bool IsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool IsNull(const Variant& v) { return v.IsNull(); }
inline bool IsObject(const Variant& v) { return v.IsObject(); }
inline bool IsArray(const Variant& v) { return v.IsArray(); }
std::wstring TypeName(const Variant& v);
long LBound(const Variant& v, int dimension = 1);
long UBound(const Variant& v, int dimension = 1);

// Conversions with the library's rules in the user's locale (Spanish, Colombia): texts such
// as "1.234,5" and "2/10/2024" read as numbers and dates, halves round to even. They raise
// 13 (type mismatch), 6 (overflow) or 94 (invalid use of Null).
std::wstring CStr(const Variant& v);
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
int64_t CLngLng(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);
Fecha CDate(const Variant& v);
bool IsNumeric(const Variant& v);
bool IsDate(const Variant& v);

// Val: the leading number of a text with "." as decimal point, blanks ignored; 0 when none;
// "&H" and "&O" read hexadecimal and octal. A number beyond a Double raises 6.
double Val(const std::wstring& texto);
// The same for ASCII text without blanks (the JSON reader's number texts).
double Val(std::string_view ascii);

// Format with the library's format codes ("0.00", "#,##0.00", "yyyy-mm-dd hh:nn:ss", ...);
// without a format, the value's text (Null and Empty give "").
std::wstring Format(const Variant& v, const std::wstring& formato = L"");

// Round with halves to even, to the given number of decimals.
double Round(double numero, int decimales = 0);

// The locale of the library's conversions.
inline constexpr unsigned long kLocaleConversiones = 0x240A;
