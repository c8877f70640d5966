/*
 * Builds the local cloud's fault members for each bad reply shape a window must cope with, for
 * table-driven tests. ArregloJson and Tabla write the JSON of a "tabla" fault. FormasRespuesta
 * derives the damaged tables from one good column list and row. FormasDeAccion narrows these to
 * the shapes of an action, and AccionHechaEn decides which of those shapes count as a done action.
 */
#include "FormasRespuesta.h"

namespace {

std::wstring ArregloJson(const std::vector<std::wstring>& textos) {
  std::wstring r = L"[";
  // Elements are quoted as given, with no escaping, so {"a","b"} gives ["a","b"].
  for (size_t i = 0; i < textos.size(); ++i) r += (i ? L"," : L"") + (L"\"" + textos[i] + L"\"");
  return r + L"]";
}

std::wstring Tabla(const std::vector<std::wstring>& columnas, const std::vector<std::vector<std::wstring>>& filas) {
  std::wstring f = L"[";
  // Rows form an array of arrays, and no rows gives [], which the empty-table shape relies on.
  for (size_t i = 0; i < filas.size(); ++i) f += (i ? L"," : L"") + ArregloJson(filas[i]);
  // For example, Tabla({"Res"}, {{"Error"}}) yields
  // "tipo":"tabla","columnas":["Res"],"filas":[["Error"]].
  return L"\"tipo\":\"tabla\",\"columnas\":" + ArregloJson(columnas) + L",\"filas\":" + f + L"]";
}

}  // namespace

std::vector<FormaRespuesta> FormasRespuesta(const std::vector<std::wstring>& columnas,
                                            const std::vector<std::wstring>& fila) {
  // Both columnas and fila must be non-empty, since begin() + 1 is taken on each.
  const std::vector<std::wstring> sinPrimera(columnas.begin() + 1, columnas.end()),
      filaSinPrimera(fila.begin() + 1, fila.end());
  // Copies the good row with only its first field replaced, for the three id shapes.
  const auto conId = [&fila](const std::wstring& id) {
    std::vector<std::wstring> f = fila;
    f[0] = id;
    return f;
  };
  // Members follow the order nombre, falla, esTabla, sinFilas, rechaza, idMalo, so "id negativo"
  // is a table, not empty, not refusing, with idMalo "-5".
  return {
      {"404", L"\"tipo\":\"estado\",\"estado\":404"},
      {"500", L"\"tipo\":\"estado\",\"estado\":500"},
      {"página HTML", L"\"tipo\":\"sin-marca\""},
      {"no es JSON", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"esto no es JSON\""},
      {"tabla vacía", Tabla(columnas, {}), true, true},
      {"falta una columna", Tabla(sinPrimera, {filaSinPrimera}), true},
      {"id no numérico", Tabla(columnas, {conId(L"abc")}), true, false, false, L"abc"},
      {"id negativo", Tabla(columnas, {conId(L"-5")}), true, false, false, L"-5"},
      {"id no entero", Tabla(columnas, {conId(L"12.5")}), true, false, false, L"12.5"},
      {"rechazo en Res", Tabla({L"Res"}, {{L"Error"}}), true, false, true},
      {"conexión reiniciada", L"\"tipo\":\"reinicio\""},
  };
}

std::vector<FormaRespuesta> FormasDeAccion() {
  std::vector<FormaRespuesta> formas;
  // With columns Res, ID and row OK, 5, the three shapes with a bad id are dropped, which leaves
  // eight; here "falta una columna" is a table without Res.
  for (const FormaRespuesta& f : FormasRespuesta({L"Res", L"ID"}, {L"OK", L"5"}))
    if (f.idMalo.empty()) formas.push_back(f);
  return formas;
}

std::wstring FallaDeTabla(const std::vector<std::wstring>& columnas,
                          const std::vector<std::vector<std::wstring>>& filas) {
  return Tabla(columnas, filas);
}

bool AccionHechaEn(const FormaRespuesta& forma, bool conFila) {
  // For example, "tabla vacía" counts as done only when conFila is false, while "rechazo en Res"
  // and every non-table shape never count as done.
  return forma.esTabla && !forma.rechaza && !(conFila && forma.sinFilas);
}

std::wstring FallaDeAccion(const FormaRespuesta& forma, const std::wstring& accion) {
  // Appends the action member so the local cloud serves the fault only to requests of that action.
  return forma.falla + L",\"accion\":\"" + accion + L"\"";
}
