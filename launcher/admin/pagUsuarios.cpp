#include "pagUsuarios.h"

#include "CambioEnCurso.h"
#include "MsgBox.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmNewUser.h"
#include "modInicio.h"
#include "modOpciones.h"

namespace {

constexpr const wchar_t* kRoles[4] = {L"#1;Aux", L"#2;User", L"#3;Lider", L"#4;Admin"};
// The mask of a password that is no longer the default: its length is not shown.
constexpr wchar_t kClaveOculta[] = L"********";
// The reset picture takes the last 300 twips of the password cell.
constexpr long kAnchoReinicio = 300;

long Pixeles(long twips, int porPixel) { return (twips + porPixel / 2) / porPixel; }

}  // namespace

pagUsuarios::pagUsuarios(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag1) {
  grlUsuarios.BeforeEdit.Conectar([this](long r, long c, bool& cancel) { grlUsuarios_BeforeEdit(r, c, cancel); });
  grlUsuarios.AfterEdit.Conectar([this](long r, long c) { grlUsuarios_AfterEdit(r, c); });
  grlUsuarios.MouseMove.Conectar([this](int, int, float x, float) { grlUsuarios_MouseMove(x); });
  grlUsuarios.MouseUp.Conectar([this](int, int, float x, float) { grlUsuarios_MouseUp(x); });
  ConectarBusqueda(txtBusUser, frm_.tmrBusUser, btnClearUsu, btnBusUser, [this] { FiltrarUsuarios(); });
  frm_.btnAddUser.Click.Conectar([this] { btnAddUser_Click(); });
}

void pagUsuarios::Cargar() {
  btnClearUsu.ZOrder(0);
  grlUsuarios.ColHidden(cId, !UsuarioInterno);
  grlUsuarios.ColComboList(cTipo, ListaRoles(4));
}

std::wstring pagUsuarios::ListaRoles(int nivel) {
  std::wstring lista;
  for (int i = 0; i < 4 && i < nivel; ++i) lista += (i ? L"|" : L"") + std::wstring(kRoles[i]);
  return lista;
}

// The own row, and every row whose role is above the signed-in user's (the role as the list
// read it, kept in the id cell's data): the gateway takes these calls from anyone, so the page
// is the only guard.
bool pagUsuarios::FilaIntocable(long fila) const {
  return grlUsuarios.TextMatrix(fila, cId) == CStr(Variant(IdUsuario)) ||
         CLng(grlUsuarios.CellData(fila, cId)) > frm_.NivelPropio();
}

void pagUsuarios::LlenarUsuarios() {
  grlUsuarios.Rows(1);
  std::shared_ptr<Collection> filas;
  if (!ClienteNube || !ClienteNube->Consultar(L"Usuario_Listar", filas, {Variant(IdEmpresa), Variant(IdUsuario)}) ||
      !filas)
    return;
  grlUsuarios.Rows(1);
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    int32_t id = 0;
    // Every later action sends the row's id: a row without a readable one cannot be shown.
    if (!fila || !ColumnaEntera(*fila, L"ID_Usuario", id, 1, INT32_MAX)) {
      Traza({L"Usuario_Listar: fila sin leer", fila ? CStr(Columna(*fila, L"ID_Usuario")) : L""});
      ++omitidas;
      continue;
    }
    const int rol = RolDeFila(*fila);
    int32_t activo = 0;
    const bool activoMarcado = ColumnaEntera(*fila, L"Activo", activo) && activo != 0;
    grlUsuarios.AddItem(std::to_wstring(id) + L"\t" + CStr(Columna(*fila, L"nameUser")) + L"\t" +
                        CStr(Columna(*fila, L"Nombre")) + L"\t\t" +
                        (rol == kRolIlegible ? CStr(Columna(*fila, L"Admin")) : std::to_wstring(rol)) + L"\t" +
                        CStr(Columna(*fila, L"Expira")) + L"\t" + (activoMarcado ? L"1" : L"0"));
    const long r = grlUsuarios.Rows() - 1;
    grlUsuarios.CellData(r, cId, Variant(static_cast<int32_t>(rol)));
    MostrarClave(r, CStr(Columna(*fila, L"Pass")));
  }
  for (long r = 1; r < grlUsuarios.Rows(); ++r)
    if (!FilaIntocable(r)) grlUsuarios.CellPicture(r, cClave, frm_.IconoReinicio, flexAlignRightCenter);
  AvisarLista(L"los usuarios", true, omitidas);
}

// Only whether the password is still the reset default is kept (in the cell's data); the
// password itself is neither shown nor held.
void pagUsuarios::MostrarClave(long fila, const std::wstring& clave) {
  const bool porDefecto = IgualesSinMayusculas(clave, kClavePorDefecto);
  grlUsuarios.CellData(fila, cClave, Variant(porDefecto));
  grlUsuarios.TextMatrix(fila, cClave, porDefecto ? kClavePorDefecto : (clave.empty() ? L"" : kClaveOculta));
}

void pagUsuarios::FiltrarUsuarios() { FiltrarGrilla(grlUsuarios, txtBusUser.Text(), cId, cExpira); }

void pagUsuarios::grlUsuarios_BeforeEdit(long Row, long Col, bool& Cancel) {
  if (Row < 1 || FilaIntocable(Row) || Col == cUsuario || Col == cClave || Col == cId) {
    Cancel = true;
    return;
  }
  if (Col == cExpira) {
    Cancel = true;
    frm_.FilaActual = Row;
    UsuarioVigencia = static_cast<int32_t>(grlUsuarios.ValueMatrix(Row, cId));
    EditarVigencia(Row, Col);
    return;
  }
  grlUsuarios.ColComboList(cTipo, ListaRoles(frm_.NivelPropio()));
  grlUsuarios.CellData(Row, Col, Variant(grlUsuarios.TextMatrix(Row, Col)));
}

// An edit narrows the role list to what the user may grant; every row shows its role's
// caption again once the edit is over (a cancelled list raises no AfterEdit).
void pagUsuarios::RestaurarRoles() {
  if (!grlUsuarios.Editando() && grlUsuarios.ColComboList(cTipo) != ListaRoles(4))
    grlUsuarios.ColComboList(cTipo, ListaRoles(4));
}

void pagUsuarios::grlUsuarios_AfterEdit(long Row, long Col) {
  const std::wstring antes = CStr(grlUsuarios.CellData(Row, Col));
  const std::wstring ahora = grlUsuarios.TextMatrix(Row, Col);
  RestaurarRoles();
  if (ahora == antes) return;
  if (TieneSeparadores(ahora)) {
    grlUsuarios.TextMatrix(Row, Col, antes);
    MsgBox(kSeparadoresNoPermitidos, vbExclamation, L"Nombre no valido");
    return;
  }
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  std::shared_ptr<Collection> filas;
  const bool ok =
      ClienteNube &&
      AccionHecha(ClienteNube->Consultar(L"Usuario_Editar", filas,
                                         {Variant(IdEmpresa), Variant(grlUsuarios.ValueMatrix(Row, cId)),
                                          Variant(grlUsuarios.TextMatrix(Row, cUsuario)), Variant(std::wstring()),
                                          Variant(grlUsuarios.TextMatrix(Row, cNombre)),
                                          Variant(grlUsuarios.ValueMatrix(Row, cTipo)),
                                          Variant(grlUsuarios.ValueMatrix(Row, cActivo)),
                                          Variant(grlUsuarios.TextMatrix(Row, cExpira))}),
                  filas);
  if (ok) return;
  // The cell shows what the gateway holds, as the permissions page does.
  grlUsuarios.TextMatrix(Row, Col, antes);
  MsgBox(L"Intente nuevamente", vbCritical, L"Error al modificar");
}

void pagUsuarios::EditarVigencia(long Row, long Col) {
  RECT r{};
  GetWindowRect(grlUsuarios.hWnd(), &r);
  const int tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
  const int x = r.left + Pixeles(grlUsuarios.ColPos(Col), tx);
  const int arriba = r.top + Pixeles(grlUsuarios.RowPos(Row), ty);
  const int abajo = arriba + Pixeles(grlUsuarios.RowHeight(Row), ty);
  const Variant actual(grlUsuarios.TextMatrix(Row, Col));
  const std::wstring texto = IsDate(actual) ? Format(CDate(actual), L"yyyy-mm-dd") : L"";
  esperandoFecha_ = true;
  // The picker may have been closed and destroyed since the last use (Alt+F4 on it): the
  // instance is taken, and its event bound, at each opening.
  frmCalendario& calendario = frm_.Calendario();
  seleccion_ = calendario.Seleccion.Conectar([this](std::wstring t) { Calendario_Seleccion(t); });
  calendario.Mostrar(x, arriba, abajo, texto, true);
}

void pagUsuarios::Calendario_Seleccion(const std::wstring& texto) {
  if (!esperandoFecha_) return;
  esperandoFecha_ = false;
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  // Taken before the wait: the page takes other edits meanwhile, and those set the fields again.
  const long usuario = UsuarioVigencia;
  const long fila = grlUsuarios.FindRow(usuario);
  const std::wstring de = fila > 0 ? L" de " + grlUsuarios.TextMatrix(fila, cNombre) : L"";
  std::shared_ptr<Collection> filas;
  const Variant fecha = texto.empty() ? Variant(Null) : Variant(texto);
  if (!ClienteNube || !ClienteNube->Consultar(L"VigenciaUPD", filas, {Variant(usuario), fecha}) ||
      !RespuestaOK(filas)) {
    // The cell keeps the date the gateway holds.
    MsgBox(L"No se pudo guardar la fecha de expiración" + de + L". Intente nuevamente.", vbExclamation,
           L"Error al guardar");
    return;
  }
  // The user's row as the grid holds it now: the list may have been read again meanwhile.
  const long ahora = grlUsuarios.FindRow(usuario);
  if (ahora > 0) grlUsuarios.TextMatrix(ahora, cExpira, texto);
}

bool pagUsuarios::EnReinicio(float x) const {
  const long fila = grlUsuarios.MouseRow();
  if (fila < 1 || grlUsuarios.MouseCol() != cClave || !grlUsuarios.CellPicture(fila, cClave)) return false;
  return x > grlUsuarios.ColPos(cClave) + grlUsuarios.ColWidth(cClave) - kAnchoReinicio;
}

void pagUsuarios::grlUsuarios_MouseMove(float X) {
  RestaurarRoles();
  const int puntero = EnReinicio(X) ? flexHand : flexArrow;
  if (grlUsuarios.MousePointer() != puntero) grlUsuarios.MousePointer(puntero);
}

void pagUsuarios::grlUsuarios_MouseUp(float X) {
  if (!EnReinicio(X)) return;
  const long fila = grlUsuarios.MouseRow();
  if (FilaIntocable(fila)) return;
  ReiniciarClave(fila);
}

void pagUsuarios::ReiniciarClave(long fila) {
  frm_.FilaActual = fila;
  if (MsgBox(L"Realmente desea reiniciar la contraseña a este usuario?", vbYesNo | vbQuestion, L"Confirmar") != vbYes)
    return;
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  std::shared_ptr<Collection> filas;
  const bool hecho =
      ClienteNube &&
      AccionHechaConFila(ClienteNube->Consultar(L"ChangePass", filas,
                                                {Variant(grlUsuarios.ValueMatrix(fila, cId)),
                                                 Variant(std::wstring(kClavePorDefecto))}),
                         filas);
  if (!hecho) {
    MsgBox(L"No se pudo reestablecer la contraseña de: \r\n" + grlUsuarios.TextMatrix(fila, cNombre) +
               L"\r\nIntente nuevamente.",
           vbExclamation, L"Error al reestablecer");
    return;
  }
  MsgBox(L"Se reestablecio la contraseña por defecto (80716) a: \r\n" + grlUsuarios.TextMatrix(fila, cNombre),
         vbInformation, L"Proceso completado");
}

void pagUsuarios::btnAddUser_Click() { MostrarDialogo(Instancia<frmNewUser>(), 0, &frm_); }
