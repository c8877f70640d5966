#pragma once

#include <functional>
#include <string>
#include <vector>

class Grilla;

// The administration pages' deletion of the selected rows of a grid.

// The selected rows the grid shows, in order; rows a search filter hides are never deleted.
std::vector<long> FilasAEliminar(const Grilla& grilla);

// Walks the selected rows that are shown, in order, sending borrar for each and removing the
// rows it deleted; a failing row stays and the walk goes on. Returns the rows that failed, as the
// grid numbers them once the walk is over (hidden rows are neither sent nor counted).
std::vector<long> EliminarFilas(Grilla& grilla, const std::function<bool(long fila)>& borrar);

// The texts of the rows' column, one a line after a line break: what a message names them by.
std::wstring NombresDeFilas(const Grilla& grilla, const std::vector<long>& filas, long columna);

// Asks first (noun as the message names the records, "Textos"), walks the selection with
// EliminarFilas as a change of the user's (its window stays until the walk is over) and reports
// how many it could not delete, naming each by its text in ColumnaNombre.
void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo, long columnaNombre,
                                const std::function<bool(long fila)>& borrar);
