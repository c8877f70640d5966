#pragma once

#include <functional>
#include <string>
#include <vector>

class Grilla;

// The administration pages' deletion of the selected rows of a grid.

// The selected rows the grid shows, in order; rows a search filter hides are never deleted.
std::vector<long> FilasAEliminar(const Grilla& grilla);

// Walks the selected rows that are shown, in order, sending borrar for each and removing the
// rows it deleted; a failing row stays and the walk goes on. Returns the number of rows that
// failed (hidden rows are neither sent nor counted).
long EliminarFilas(Grilla& grilla, const std::function<bool(long fila)>& borrar);

// Asks first (noun as the message names the records, "Textos"), walks the selection with
// EliminarFilas and reports how many it could not delete.
void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo,
                                const std::function<bool(long fila)>& borrar);
