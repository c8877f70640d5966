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
  bool rechaza = false;   // "Res" present and not "OK"
  std::wstring idMalo{};  // the id that does not read, in the id shapes
};

// Status 404 and 500, an HTML page, a body that is not JSON, an empty table, a missing column
// (the first), an id (the first field) that is not numeric, negative or not whole, a refusal
// in "Res", a reset connection; for a reply whose good form has these columns and this row.
std::vector<FormaRespuesta> FormasRespuesta(const std::vector<std::wstring>& columnas,
                                            const std::vector<std::wstring>& fila);
// The same for an action, whose reply carries "Res" and no id that the program reads; its
// "falta una columna" is a reply without "Res".
std::vector<FormaRespuesta> FormasDeAccion();
// Whether an action answered in this shape is done: a table came back and does not refuse (a
// reply without "Res" does not), and, for an action that must return a row (conFila), it is
// not empty. Every other shape is a failure.
bool AccionHechaEn(const FormaRespuesta& forma, bool conFila);
// The fault's members that serve a gateway table of these columns and rows.
std::wstring FallaDeTabla(const std::vector<std::wstring>& columnas,
                          const std::vector<std::vector<std::wstring>>& filas);
// The fault's members, served only to requests of that gateway action.
std::wstring FallaDeAccion(const FormaRespuesta& forma, const std::wstring& accion);
