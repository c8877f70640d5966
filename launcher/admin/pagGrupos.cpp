/*
 * Drives the groups page. LlenarGrupos fetches the agency's groups into grlGrupos, rebuilds the
 * pop-up menu and loads the selected group's members into grlUsGrupo. Renaming edits the Nombre
 * cell in place with one gateway call and puts the old text back on failure. Clicking a member's
 * move cell keeps its row in the form's FilaActual and pops up mnuGrupos, and the picked item
 * moves that member. Deleting confirms, removes the selected rows one by one, then rebuilds the
 * menu and member list.
 */
#include "pagGrupos.h"

#include "ApoyoCuentas.h"
#include "CambioEnCurso.h"
#include "EliminarFilas.h"
#include "MsgBox.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmNewUser.h"
#include "modInicio.h"
#include "modOpciones.h"

namespace {

// cId, cIdentificador and cNombre index grlGrupos; cMiembro and cMover index grlUsGrupo, which
// also keeps its id in column 0.
enum : long { cId = 0, cIdentificador = 1, cNombre = 2, cMiembro = 1, cMover = 2 };

}  // namespace

pagGrupos::pagGrupos(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag3) {
  grlGrupos.RowColChange.Conectar([this] {
    if (!llenando_) grlGrupos_RowColChange();
  });
  grlGrupos.BeforeEdit.Conectar([this](long r, long c, bool& cancel) { grlGrupos_BeforeEdit(r, c, cancel); });
  grlGrupos.AfterEdit.Conectar([this](long r, long c) { grlGrupos_AfterEdit(r, c); });
  grlGrupos.KeyUp.Conectar([this](int& KeyCode, int) {
    // Delete on the grid runs the same confirmation and deletion as btnDELGrupo.
    if (KeyCode == VK_DELETE) EliminarGrupos();
  });
  grlUsGrupo.Editable(false);
  grlUsGrupo.MouseMove.Conectar([this](int, int, float, float) { grlUsGrupo_MouseMove(); });
  grlUsGrupo.MouseUp.Conectar([this](int, int, float, float) { grlUsGrupo_MouseUp(); });
  mnuGrupo.Click.Conectar([this](int i) { mnuGrupo_Click(i); });
  frm_.btnADDGrupo.Click.Conectar([this] { btnADDGrupo_Click(); });
  frm_.btnDELGrupo.Click.Conectar([this] { EliminarGrupos(); });
}

void pagGrupos::LlenarGrupos() {
  std::shared_ptr<Collection> filas;
  if (!ClienteNube || !ClienteNube->Consultar(L"Empresa_Grupo_Listar", filas, {Variant(IdEmpresa)}) || !filas) return;
  // Emptying the grid and adding its first row move the current row: the members are loaded
  // once, for the whole new list.
  llenando_ = true;
  const long omitidas = AgregarGrupos(*filas);
  llenando_ = false;
  LlenarMenuGrupos();
  AvisarLista(L"los grupos", true, omitidas);
  // Row 1 is selected when there is any group. The reload after it runs even if the row did not
  // change, and with no current group it empties the members.
  if (grlGrupos.Rows() > 1) grlGrupos.Row(1);
  grlGrupos_RowColChange();
}

// The reply's groups as the grid's rows; returns how many rows were left out.
long pagGrupos::AgregarGrupos(const Collection& filas) {
  grlGrupos.Rows(1);
  long omitidas = 0;
  for (const Variant& v : filas) {
    const auto fila = v.Como<Collection>();
    int32_t id = 0;
    // Every later action sends the group's id: a row without a readable one cannot be shown.
    if (!fila || !TieneColumnas(*fila, {L"Identificador", L"Nombre"}) ||
        !ColumnaEntera(*fila, L"ID_Grupo", id, 1, INT32_MAX)) {
      Traza({L"Empresa_Grupo_Listar: fila sin leer", fila ? CStr(Columna(*fila, L"ID_Grupo")) : L""});
      ++omitidas;
      continue;
    }
    // Tab separates the cells: id, identifier and name, matching cId, cIdentificador and cNombre.
    grlGrupos.AddItem(std::to_wstring(id) + L"\t" + CStr(Columna(*fila, L"Identificador")) + L"\t" +
                      CStr(Columna(*fila, L"Nombre")));
  }
  return omitidas;
}

// Menu item k stands for grid row k + 1; the design item 0 stays, hidden while there is no group.
void pagGrupos::LlenarMenuGrupos() {
  // Example: with 3 groups and items 0..5, this loop unloads 5, 4 and 3; the next loads or shows 1
  // and 2; captions then follow rows 1 to 3 as "Identificador: Nombre".
  const int n = static_cast<int>(grlGrupos.Rows() - 1);
  for (int i = mnuGrupo.UBound(); i >= std::max(n, 1); --i)
    if (mnuGrupo.Existe(i)) mnuGrupo.Unload(i);
  for (int i = 1; i < n; ++i) {
    if (!mnuGrupo.Existe(i)) mnuGrupo.Load(i);
    mnuGrupo(i).Visible(true);
  }
  mnuGrupo(0).Visible(n > 0);
  for (int k = 0; k < n; ++k)
    mnuGrupo(k).Caption(grlGrupos.TextMatrix(k + 1, cIdentificador) + L": " + grlGrupos.TextMatrix(k + 1, cNombre));
}

void pagGrupos::grlGrupos_RowColChange() {
  const long fila = grlGrupos.Row();
  // With no current group, the member list is only emptied and no gateway call is made.
  if (fila < 1) {
    grlUsGrupo.Rows(1);
    return;
  }
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteNube && ClienteNube->Consultar(L"Empresa_Grupo_Usuario_Listar", filas,
                                                        {Variant(grlGrupos.TextMatrix(fila, cId)), Variant(IdEmpresa)});
  // The old members are cleared even when the call fails, so a failed load leaves an empty list.
  grlUsGrupo.Rows(1);
  if (!ok || !filas) return;
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto miembro = v.Como<Collection>();
    int32_t id = 0;
    if (!miembro || !TieneColumnas(*miembro, {L"Nombre"}) ||
        !ColumnaEntera(*miembro, L"ID_Usuario", id, 1, INT32_MAX)) {
      Traza({L"Empresa_Grupo_Usuario_Listar: fila sin leer", miembro ? CStr(Columna(*miembro, L"ID_Usuario")) : L""});
      ++omitidas;
      continue;
    }
    const std::wstring nombre = CStr(Columna(*miembro, L"Nombre"));
    // Names containing "admin" in any case are dropped without counting as omitted.
    if (InStr(1, nombre, L"admin", vbTextCompare) > 0) continue;
    grlUsGrupo.AddItem(std::to_wstring(id) + L"\t" + nombre);
  }
  // Every member row gets the move icon in the "Mover a" column, the cell that MouseMove and
  // MouseUp treat as clickable.
  for (long r = 1; r < grlUsGrupo.Rows(); ++r) grlUsGrupo.CellPicture(r, cMover, frm_.IconoMover);
  AvisarLista(L"los usuarios del grupo", true, omitidas);
}

// The identifier is not saved anywhere, so it is not offered for editing.
void pagGrupos::grlGrupos_BeforeEdit(long Row, long Col, bool& Cancel) {
  // Only the Nombre cell of a data row can be edited; its current text is kept in CellData so
  // AfterEdit can put it back.
  if (Row < 1 || Col != cNombre) {
    Cancel = true;
    return;
  }
  grlGrupos.CellData(Row, Col, Variant(grlGrupos.TextMatrix(Row, Col)));
}

void pagGrupos::grlGrupos_AfterEdit(long Row, long Col) {
  if (Row < 1 || Col != cNombre) return;
  const std::wstring antes = CStr(grlGrupos.CellData(Row, Col));
  const std::wstring nombre = grlGrupos.TextMatrix(Row, Col);
  // A name with separators is refused before any gateway call, and the old text is restored.
  if (TieneSeparadores(nombre)) {
    grlGrupos.TextMatrix(Row, Col, antes);
    MsgBox(kSeparadoresNoPermitidos, vbExclamation, L"Nombre no valido");
    return;
  }
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  std::shared_ptr<Collection> filas;
  if (ClienteNube &&
      ClienteNube->Consultar(L"Empresa_GrupoADDUPD", filas, {Variant(grlGrupos.ValueMatrix(Row, cId)), Variant(nombre)}) &&
      RespuestaOK(filas)) {
    // On success only the menu captions are rebuilt, since the grid already shows the new name.
    LlenarMenuGrupos();
    return;
  }
  MsgBox(L"No se pudo efectuar el cambio", vbExclamation, L"Error al guardar");
  grlGrupos.TextMatrix(Row, Col, antes);
}

void pagGrupos::grlUsGrupo_MouseMove() {
  const bool sobreMover = grlUsGrupo.MouseRow() > 0 && grlUsGrupo.MouseCol() == cMover;
  if (sobreMover && grlUsGrupo.MousePointer() == flexDefault) grlUsGrupo.MousePointer(flexHand);
  if (!sobreMover && grlUsGrupo.MousePointer() == flexHand) grlUsGrupo.MousePointer(flexDefault);
}

void pagGrupos::grlUsGrupo_MouseUp() {
  if (grlUsGrupo.MouseRow() < 1 || grlUsGrupo.MouseCol() != cMover) return;
  frm_.FilaActual = grlUsGrupo.MouseRow();
  frm_.PopupMenu(mnuGrupos);
}

void pagGrupos::mnuGrupo_Click(int Index) {
  const long destino = Index + 1;
  const long miembro = frm_.FilaActual;
  // Moving to the group already shown, or to a row that no longer exists, does nothing; a stale or
  // reset FilaActual also stops here.
  if (destino >= grlGrupos.Rows() || destino == grlGrupos.Row()) return;
  if (miembro < 1 || miembro >= grlUsGrupo.Rows()) return;
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  const std::wstring nombre = grlUsGrupo.TextMatrix(miembro, cMiembro);
  const std::wstring grupo = mnuGrupo(Index).Caption();
  std::shared_ptr<Collection> filas;
  if (!ClienteNube ||
      !ClienteNube->Consultar(L"Empresa_Grupo_UsuarioADDUPD", filas,
                              {Variant(grlUsGrupo.ValueMatrix(miembro, cId)), Variant(grlGrupos.ValueMatrix(destino, cId))}) ||
      !RespuestaOK(filas)) {
    // The member stays listed where the gateway keeps it.
    MsgBox(L"No se pudo mover a " + nombre + L" al grupo " + grupo + L". Intente nuevamente.", vbExclamation,
           L"Error al guardar");
    return;
  }
  // On success the member leaves the shown list. FilaActual goes back to 0, so another menu pick
  // without a new click on a member is refused.
  grlUsGrupo.RemoveItem(miembro);
  frm_.FilaActual = 0;
}

void pagGrupos::EliminarGrupos() {
  const std::vector<long> seleccion = FilasAEliminar(grlGrupos);
  if (seleccion.empty()) {
    MsgBox(L"No ha seleccionado ningun grupo para Eliminar", vbExclamation, L"Error de Selección");
    return;
  }
  const std::wstring cual = seleccion.size() == 1 ? grlGrupos.TextMatrix(seleccion[0], cNombre)
                                                  : std::to_wstring(seleccion.size());
  if (MsgBox(L"Realmente desea eliminar (" + cual + L") Grupo", vbYesNo | vbQuestion | vbDefaultButton2,
             L"Confirmar Eliminación") != vbYes)
    return;
  const Formularios::CambioEnCurso cambio;
  std::vector<std::wstring> sinRepetir;
  // The lambda returns false when the call or its reply fails. It returns true once the group is
  // deleted, even when RepetirEnAgencia fails; those names are collected for a separate warning.
  const long fallidas = static_cast<long>(EliminarFilas(grlGrupos, [this, &sinRepetir](long fila) {
    const Variant id(grlGrupos.TextMatrix(fila, cId));
    std::shared_ptr<Collection> filas;
    if (!ClienteNube || !ClienteNube->Consultar(L"Empresa_Grupo_DEL", filas, {id}) || !RespuestaOK(filas))
      return false;
    if (!RepetirEnAgencia(filas, L"Empresa_Grupo_DEL", {id})) sinRepetir.push_back(grlGrupos.TextMatrix(fila, cNombre));
    return true;
  }).size());
  LlenarMenuGrupos();
  grlGrupos_RowColChange();
  if (fallidas > 0)
    MsgBox(L"No se pudieron eliminar (" + std::to_wstring(fallidas) +
               L") Grupo\r\nVerifique que no hayan usuarios en el grupo",
           vbExclamation, L"Error al Eliminar");
  // Deleted all the same: the group is gone from the list, as from the program's gateway.
  if (!sinRepetir.empty())
    AvisarRepeticionFallida(sinRepetir.size() == 1 ? L"El grupo " + sinRepetir[0] + L" se eliminó"
                                                   : L"Los grupos " + Join(sinRepetir, L", ") + L" se eliminaron",
                            L"Error al Eliminar");
}

void pagGrupos::btnADDGrupo_Click() {
  // The shared frmNewUser dialog is switched to group mode and retitled, then centred (position 0)
  // over the options form.
  frmNewUser& d = Instancia<frmNewUser>();
  d.Grupo(true);
  d.Caption(L"Identificador (Solo Números)");
  MostrarDialogo(d, 0, &frm_);
}
