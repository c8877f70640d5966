/*
 * Reads reply rows held as Collections, turning a missing row, a missing column or a malformed
 * number into an empty or false result instead of an error.
 */
#include "ColumnasRespuesta.h"

#include <cwctype>
#include <string>

#include "Texto.h"

std::shared_ptr<Collection> PrimeraFila(const std::shared_ptr<Collection>& filas) {
  if (!filas || filas->Count() < 1) return nullptr;
  // Rows are numbered from 1, as in the Collection's Item.
  return filas->Item(1L).Como<Collection>();
}

Variant Columna(const Collection& fila, const wchar_t* nombre) {
  return fila.ContieneClave(nombre) ? fila.Item(nombre) : Variant();
}

bool ColumnaEntera(const Collection& fila, const wchar_t* nombre, int32_t& numero, int32_t minimo, int32_t maximo) {
  const Variant v = Columna(fila, nombre);
  if (v.IsNull() || v.IsObject()) return false;
  const std::wstring texto = Trim(CStr(v));
  size_t i = !texto.empty() && (texto[0] == L'-' || texto[0] == L'+') ? 1 : 0;
  if (i == texto.size()) return false;
  long long valor = 0;
  for (; i < texto.size(); ++i) {
    if (texto[i] < L'0' || texto[i] > L'9') return false;
    valor = valor * 10 + (texto[i] - L'0');
    // Past any 32-bit value already: no need to read on (and no overflow).
    if (valor > 0xFFFFFFFFLL) return false;
  }
  if (texto[0] == L'-') valor = -valor;
  // The sign is applied before the range check, so "-5" with minimo 0 fails.
  if (valor < minimo || valor > maximo) return false;
  numero = static_cast<int32_t>(valor);
  return true;
}

bool TieneColumnas(const Collection& fila, std::initializer_list<const wchar_t*> columnas) {
  for (const wchar_t* c : columnas)
    if (!fila.ContieneClave(c)) return false;
  return true;
}
