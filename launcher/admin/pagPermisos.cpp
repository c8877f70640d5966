#include "pagPermisos.h"

#include <cstdint>
#include <map>

#include "CambioEnCurso.h"
#include "MsgBox.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "modInicio.h"

namespace {

constexpr long kPrimeraCasilla = 2;

}  // namespace

std::vector<ColumnaGrilla> pagPermisos::Columnas() {
  std::vector<ColumnaGrilla> c{{L"ID_User", 900, true}, {L"Usuario", 2220}};
  const std::pair<const wchar_t*, int> modulos[] = {
      {L"Alertas", 885},  {L"Base Expo", 1275},    {L"Reportes", 1050}, {L"Hidrocar", 1125}, {L"Nav DIAN", 1155},
      {L"Certificados", 1380}, {L"Firma DEX", 1230}, {L"Reservas", 1065}, {L"Unicos ", 990}, {L"Globales", 1065},
      {L"Fraccionadas", 1410}, {L"Cierres", 810},    {L"Textos", 795},    {L"Tarifas", 900}};
  for (const auto& [titulo, ancho] : modulos) c.push_back({titulo, ancho, false, flexAlignCenterCenter, true});
  c.push_back({L"", 1380, true, flexAlignCenterCenter, true});
  return c;
}

pagPermisos::pagPermisos(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag2) {
  grlPermisos.BeforeEdit.Conectar([this](long r, long c, bool& cancel) { grlPermisos_BeforeEdit(r, c, cancel); });
  grlPermisos.AfterEdit.Conectar([this](long r, long c) { grlPermisos_AfterEdit(r, c); });
  ConectarBusqueda(txtBusPer, frm_.tmBusPer, btnClearPer, btnBusPer, [this] { FiltrarPermisos(); });
}

void pagPermisos::Cargar() {
  btnClearPer.ZOrder(0);
  grlPermisos.ColHidden(0, !UsuarioInterno);
}

pagPermisos::Permisos pagPermisos::LeerPermisos(const std::wstring& cadena) {
  Permisos p{};
  for (size_t i = 0; i < kModulos && i < cadena.size(); ++i) p[i] = cadena[i] == L'1';
  return p;
}

std::wstring pagPermisos::EscribirPermisos(const Permisos& permisos) {
  std::wstring cadena;
  for (bool marcado : permisos) cadena += marcado ? L'1' : L'0';
  return cadena;
}

// The role of each listed user, which the permissions list does not carry: a row above the
// signed-in user's own role cannot be changed. The gateway takes these calls from anyone, so
// the page is the only guard; without the roles no row can be trusted to be changeable.
bool pagPermisos::LeerRoles(std::map<int32_t, int>& roles) const {
  std::shared_ptr<Collection> filas;
  if (!ClienteNube || !ClienteNube->Consultar(L"Usuario_Listar", filas, {Variant(IdEmpresa), Variant(IdUsuario)}) ||
      !filas)
    return false;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    int32_t id = 0;
    if (fila && ColumnaEntera(*fila, L"ID_Usuario", id, 1, INT32_MAX)) roles[id] = RolDeFila(*fila);
  }
  return true;
}

void pagPermisos::LlenarPermisos() {
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteNube && ClienteNube->Consultar(L"Usuario_Permisos_ListarTB", filas,
                                                        {Variant(IdEmpresa), Variant(IdUsuario)});
  grlPermisos.Rows(1);
  std::map<int32_t, int> roles;
  if (!ok || !filas || (!UsuarioInterno && !LeerRoles(roles))) {
    AvisarLista(L"los permisos", false, 0);
    return;
  }
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    int32_t id = 0;
    if (!fila || !TieneColumnas(*fila, {L"Nombre", L"Aplicaciones"}) || !ColumnaEntera(*fila, L"ID_Usuario", id, 1, INT32_MAX)) {
      Traza({L"Usuario_Permisos_ListarTB: fila sin leer", fila ? CStr(Columna(*fila, L"ID_Usuario")) : L""});
      ++omitidas;
      continue;
    }
    const std::wstring nombre = CStr(Columna(*fila, L"Nombre"));
    // Administrator accounts are listed for internal staff only.
    if (!UsuarioInterno && InStr(1, nombre, L"admin", vbTextCompare) > 0) continue;
    grlPermisos.AddItem(std::to_wstring(id) + L"\t" + nombre);
    const long r = grlPermisos.Rows() - 1;
    // Internal staff may change every row; for anyone else a user missing from the roles counts
    // as above them.
    const auto rol = roles.find(id);
    grlPermisos.CellData(r, 0, Variant(UsuarioInterno ? 0 : (rol == roles.end() ? kRolIlegible : rol->second)));
    const Permisos p = LeerPermisos(CStr(Columna(*fila, L"Aplicaciones")));
    for (size_t i = 0; i < kModulos; ++i) grlPermisos.TextMatrix(r, kPrimeraCasilla + static_cast<long>(i), p[i] ? L"1" : L"0");
  }
  AvisarLista(L"los permisos", true, omitidas);
}

void pagPermisos::FiltrarPermisos() { FiltrarGrilla(grlPermisos, txtBusPer.Text(), 1, 1); }

// The own row, and every row whose role is above the signed-in user's, as on the users page;
// the id and the name are never edited here.
void pagPermisos::grlPermisos_BeforeEdit(long Row, long Col, bool& Cancel) {
  if (Row < 1 || Col < kPrimeraCasilla || grlPermisos.TextMatrix(Row, 0) == CStr(Variant(IdUsuario)) ||
      CLng(grlPermisos.CellData(Row, 0)) > frm_.NivelPropio()) {
    Cancel = true;
    return;
  }
  grlPermisos.CellData(Row, Col, Variant(grlPermisos.TextMatrix(Row, Col)));
}

// A box whose change was not stored goes back to what the gateway holds.
void pagPermisos::grlPermisos_AfterEdit(long Row, long Col) {
  if (Row < 1 || Col < kPrimeraCasilla) return;
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  if (GuardarPermisos(Row)) return;
  grlPermisos.TextMatrix(Row, Col, CStr(grlPermisos.CellData(Row, Col)));
  MsgBox(L"No se pudieron guardar los permisos de " + grlPermisos.TextMatrix(Row, 1) + L". Intente nuevamente.",
         vbExclamation, L"Error al guardar");
}

bool pagPermisos::GuardarPermisos(long fila) {
  Permisos p{};
  for (size_t i = 0; i < kModulos; ++i) p[i] = grlPermisos.ValueMatrix(fila, kPrimeraCasilla + static_cast<long>(i)) != 0;
  std::shared_ptr<Collection> filas;
  return ClienteNube &&
         AccionHecha(ClienteNube->Consultar(L"Usuario_Permisos_UPD_TB", filas,
                                            {Variant(grlPermisos.ValueMatrix(fila, 0)), Variant(EscribirPermisos(p))}),
                     filas);
}
