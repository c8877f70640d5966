#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "Collection.h"
#include "Variant.h"

// Reading the columns of a gateway reply row, whose shape comes from outside: a missing
// column or a field that is not a number is an answer, never a run-time error.

// The first row of a reply; nullptr when there is none.
std::shared_ptr<Collection> PrimeraFila(const std::shared_ptr<Collection>& filas);

// A column of a reply row; Empty when the reply lacks it.
Variant Columna(const Collection& fila, const wchar_t* nombre);

// A column holding a whole number (optional sign, decimal digits, blanks around them) between
// minimo and maximo; false, with numero unchanged, when the column is missing, empty, Null or
// anything else.
bool ColumnaEntera(const Collection& fila, const wchar_t* nombre, int32_t& numero, int32_t minimo = INT32_MIN,
                   int32_t maximo = INT32_MAX);

// Every column is in the reply row.
bool TieneColumnas(const Collection& fila, std::initializer_list<const wchar_t*> columnas);
