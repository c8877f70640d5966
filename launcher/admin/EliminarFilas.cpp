#include "EliminarFilas.h"

#include "CambioEnCurso.h"
#include "Grilla.h"
#include "MsgBox.h"

std::vector<long> FilasAEliminar(const Grilla& grilla) {
  std::vector<long> filas;
  for (long i = 0; i < grilla.SelectedRows(); ++i) {
    const long r = grilla.SelectedRow(i);
    if (!grilla.RowHidden(r)) filas.push_back(r);
  }
  return filas;
}

std::vector<long> EliminarFilas(Grilla& grilla, const std::function<bool(long fila)>& borrar) {
  // The rows are taken before the walk: removing one moves the later ones up by one, whatever
  // the grid then selects.
  long quitadas = 0;
  std::vector<long> fallidas;
  for (long r : FilasAEliminar(grilla)) {
    const long actual = r - quitadas;
    if (borrar(actual)) {
      grilla.RemoveItem(actual);
      ++quitadas;
    } else {
      fallidas.push_back(actual);
    }
  }
  // A failed row keeps its place, but the rows deleted after it do not move it.
  return fallidas;
}

std::wstring NombresDeFilas(const Grilla& grilla, const std::vector<long>& filas, long columna) {
  std::wstring nombres;
  for (long r : filas) nombres += L"\r\n" + grilla.TextMatrix(r, columna);
  return nombres;
}

void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo, long columnaNombre,
                                const std::function<bool(long fila)>& borrar) {
  const long n = static_cast<long>(FilasAEliminar(grilla).size());
  if (n == 0) {
    MsgBox(L"No ha seleccionado ningun " + sustantivo + L" para Eliminar", vbExclamation, L"Error de Selección");
    return;
  }
  if (MsgBox(L"Realmente desea eliminar (" + std::to_wstring(n) + L") " + sustantivo,
             vbYesNo | vbQuestion | vbDefaultButton2, L"Confirmar Eliminación") != vbYes)
    return;
  const Formularios::CambioEnCurso cambio;
  const std::vector<long> fallidas = EliminarFilas(grilla, borrar);
  if (!fallidas.empty())
    MsgBox(L"No se pudieron eliminar (" + std::to_wstring(fallidas.size()) + L") " + sustantivo + L":" +
               NombresDeFilas(grilla, fallidas, columnaNombre),
           vbExclamation, L"Error al Eliminar");
}
