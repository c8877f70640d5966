#pragma once

#include <string>
#include <vector>

// The bad shapes in which the local cloud serves a gateway reply, for the tables of tests
// that check what a window does with each.

struct FormaRespuesta {
  std::string nombre;
  std::wstring falla;     // the fault's members (tests/cloud/nube/control.py)
  bool esTabla = false;   // it reads as a table, whose unreadable rows a list leaves out
  bool sinFilas = false;  // an empty table: a list shows nothing and says nothing
};

// Status 404 and 500, an HTML page, a body that is not JSON, an empty table, a missing column
// (the first), a non-numeric id (the first field), a refusal in "Res", a reset connection; for
// a reply whose good form has these columns and this row.
std::vector<FormaRespuesta> FormasRespuesta(const std::vector<std::wstring>& columnas,
                                            const std::vector<std::wstring>& fila);
// The same for an action, whose reply carries "Res" and no id that the program reads: every
// shape is a failure, the empty table and a reply without "Res" too.
std::vector<FormaRespuesta> FormasDeAccion();
// The fault's members, served only to requests of that gateway action.
std::wstring FallaDeAccion(const FormaRespuesta& forma, const std::wstring& accion);
