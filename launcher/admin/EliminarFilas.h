#pragma once

#include <functional>
#include <string>

class Grilla;

// The administration pages' deletion of the selected rows of a grid: asks first (noun as the
// message names the records, "Textos"), walks the selection sending borrar for each visible
// row, removes the rows it deleted and reports how many it could not.
void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo,
                                const std::function<bool(long fila)>& borrar);
