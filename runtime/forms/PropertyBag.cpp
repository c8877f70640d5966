/*
 * A property bag stored as a list of name–value pairs. Names are matched case-insensitively with
 * the invariant locale. Free functions convert a stored variant to bool, long, float or text;
 * empty values become false, 0 or "", and any alternative a function does not handle raises a
 * type-mismatch error.
 */
#include "PropertyBag.h"

#include <windows.h>

#include <cwchar>

#include "Err.h"

namespace {

bool MismoNombre(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

ValorPropiedad PropertyBag::ReadProperty(const std::wstring& nombre, ValorPropiedad predeterminado) const {
  for (auto& p : propiedades_)
    if (MismoNombre(p.nombre, nombre)) return p.valor;
  return predeterminado;
}

void PropertyBag::WriteProperty(const std::wstring& nombre, ValorPropiedad valor, ValorPropiedad predeterminado) {
  // Every stored entry with the same name is removed first, so writing the default value also
  // drops an earlier stored value.
  std::erase_if(propiedades_, [&](const Propiedad& p) { return MismoNombre(p.nombre, nombre); });
  // With no default given, the value is always stored. A stored value goes to the end of the list.
  if (!std::holds_alternative<std::monostate>(predeterminado) && valor == predeterminado) return;
  propiedades_.push_back(Propiedad{nombre, std::move(valor)});
}

bool PropertyBag::Contiene(const std::wstring& nombre) const {
  for (auto& p : propiedades_)
    if (MismoNombre(p.nombre, nombre)) return true;
  return false;
}

bool ComoBooleano(const ValorPropiedad& v) {
  if (auto b = std::get_if<bool>(&v)) return *b;
  // Any nonzero number counts as true.
  if (auto l = std::get_if<long>(&v)) return *l != 0;
  if (auto f = std::get_if<float>(&v)) return *f != 0;
  if (std::holds_alternative<std::monostate>(v)) return false;
  Err::Raise(Err::kTiposNoCoinciden);
}

long ComoEntero(const ValorPropiedad& v) {
  if (auto l = std::get_if<long>(&v)) return *l;
  // True becomes -1, as in the class library.
  if (auto b = std::get_if<bool>(&v)) return *b ? -1 : 0;
  // static_cast truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2.
  if (auto f = std::get_if<float>(&v)) return static_cast<long>(*f);
  if (std::holds_alternative<std::monostate>(v)) return 0;
  Err::Raise(Err::kTiposNoCoinciden);
}

float ComoDecimal(const ValorPropiedad& v) {
  if (auto f = std::get_if<float>(&v)) return *f;
  if (auto l = std::get_if<long>(&v)) return static_cast<float>(*l);
  if (auto b = std::get_if<bool>(&v)) return *b ? -1.0f : 0.0f;
  if (std::holds_alternative<std::monostate>(v)) return 0;
  Err::Raise(Err::kTiposNoCoinciden);
}

std::wstring ComoTexto(const ValorPropiedad& v) {
  if (auto s = std::get_if<std::wstring>(&v)) return *s;
  if (auto l = std::get_if<long>(&v)) return std::to_wstring(*l);
  if (auto b = std::get_if<bool>(&v)) return *b ? L"True" : L"False";
  if (std::holds_alternative<std::monostate>(v)) return L"";
  Err::Raise(Err::kTiposNoCoinciden);
}
