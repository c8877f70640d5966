#include "EliminarFilas.h"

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

long EliminarFilas(Grilla& grilla, const std::function<bool(long fila)>& borrar) {
  // The rows are taken before the walk: removing one moves the later ones up by one, whatever
  // the grid then selects.
  long quitadas = 0;
  long fallidas = 0;
  for (long r : FilasAEliminar(grilla)) {
    const long actual = r - quitadas;
    if (borrar(actual)) {
      grilla.RemoveItem(actual);
      ++quitadas;
    } else {
      ++fallidas;
    }
  }
  return fallidas;
}

void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo,
                                const std::function<bool(long fila)>& borrar) {
  const long n = static_cast<long>(FilasAEliminar(grilla).size());
  if (n == 0) {
    MsgBox(L"No ha seleccionado ningun " + sustantivo + L" para Eliminar", vbExclamation, L"Error de Selección");
    return;
  }
  if (MsgBox(L"Realmente desea eliminar (" + std::to_wstring(n) + L") " + sustantivo,
             vbYesNo | vbQuestion | vbDefaultButton2, L"Confirmar Eliminación") != vbYes)
    return;
  const long fallidas = EliminarFilas(grilla, borrar);
  if (fallidas > 0)
    MsgBox(L"No se pudieron eliminar (" + std::to_wstring(fallidas) + L") " + sustantivo, vbExclamation,
           L"Error al Eliminar");
}
