#include "ColumnasRespuesta.h"

#include <cwctype>
#include <string>

std::shared_ptr<Collection> PrimeraFila(const std::shared_ptr<Collection>& filas) {
  if (!filas || filas->Count() < 1) return nullptr;
  return filas->Item(1L).Como<Collection>();
}

Variant Columna(const Collection& fila, const wchar_t* nombre) {
  return fila.ContieneClave(nombre) ? fila.Item(nombre) : Variant();
}

bool ColumnaEntera(const Collection& fila, const wchar_t* nombre, int32_t& numero, int32_t minimo, int32_t maximo) {
  const std::wstring texto = CStr(Columna(fila, nombre));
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
  if (valor < minimo || valor > maximo) return false;
  numero = static_cast<int32_t>(valor);
  return true;
}
