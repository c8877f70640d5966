#pragma once

#include <string>
#include <vector>

#include "Control.h"

// The persisted properties of a user control: read when a form creates the control from its
// design, written when a design is saved. Names compare without regard to case; a value
// equal to its default is not stored.
class PropertyBag {
 public:
  PropertyBag() = default;
  explicit PropertyBag(std::vector<Propiedad> propiedades) : propiedades_(std::move(propiedades)) {}

  // The stored value, or `predeterminado` when the bag has none.
  ValorPropiedad ReadProperty(const std::wstring& nombre, ValorPropiedad predeterminado = {}) const;
  void WriteProperty(const std::wstring& nombre, ValorPropiedad valor, ValorPropiedad predeterminado = {});

  bool Contiene(const std::wstring& nombre) const;
  const std::vector<Propiedad>& Propiedades() const { return propiedades_; }

 private:
  std::vector<Propiedad> propiedades_;
};

// Conversions of a property value, as the class library's would do them.
bool ComoBooleano(const ValorPropiedad& v);
long ComoEntero(const ValorPropiedad& v);
float ComoDecimal(const ValorPropiedad& v);
std::wstring ComoTexto(const ValorPropiedad& v);
