#include "EliminarFilas.h"

#include "Grilla.h"
#include "MsgBox.h"

void EliminarFilasSeleccionadas(Grilla& grilla, const std::wstring& sustantivo,
                                const std::function<bool(long fila)>& borrar) {
  const long n = grilla.SelectedRows();
  if (n == 0) {
    MsgBox(L"No ha seleccionado ningun " + sustantivo + L" para Eliminar", vbExclamation, L"Error de Selección");
    return;
  }
  if (MsgBox(L"Realmente desea eliminar (" + std::to_wstring(n) + L") " + sustantivo,
             vbYesNo | vbQuestion | vbDefaultButton2, L"Confirmar Eliminación") != vbYes)
    return;
  // A deleted row leaves the selection, so the next selected row takes its place in the walk.
  long i = 0;
  while (i < grilla.SelectedRows()) {
    const long r = grilla.SelectedRow(i);
    if (!grilla.RowHidden(r) && borrar(r)) {
      grilla.RemoveItem(r);
    } else {
      ++i;
    }
  }
  if (i > 0)
    MsgBox(L"No se pudieron eliminar (" + std::to_wstring(i) + L") " + sustantivo, vbExclamation, L"Error al Eliminar");
}
