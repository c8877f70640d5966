#include "pagPermisos.h"

#include "Texto.h"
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
  grlPermisos.BeforeEdit.Conectar([this](long r, long, bool& cancel) { grlPermisos_BeforeEdit(r, cancel); });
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

void pagPermisos::LlenarPermisos() {
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteNube && ClienteNube->Consultar(L"Usuario_Permisos_ListarTB", filas,
                                                        {Variant(IdEmpresa), Variant(IdUsuario)});
  grlPermisos.Rows(1);
  if (!ok || !filas) return;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    if (!fila) continue;
    const std::wstring nombre = CStr(Columna(*fila, L"Nombre"));
    // Administrator accounts are listed for internal staff only.
    if (!UsuarioInterno && InStr(1, nombre, L"admin", vbTextCompare) > 0) continue;
    grlPermisos.AddItem(CStr(Columna(*fila, L"ID_Usuario")) + L"\t" + nombre);
    const long r = grlPermisos.Rows() - 1;
    const Permisos p = LeerPermisos(CStr(Columna(*fila, L"Aplicaciones")));
    for (size_t i = 0; i < kModulos; ++i) grlPermisos.TextMatrix(r, kPrimeraCasilla + static_cast<long>(i), p[i] ? L"1" : L"0");
  }
}

void pagPermisos::FiltrarPermisos() { FiltrarGrilla(grlPermisos, txtBusPer.Text(), 1, 1); }

void pagPermisos::grlPermisos_BeforeEdit(long Row, bool& Cancel) {
  if (Row < 1 || grlPermisos.TextMatrix(Row, 0) == CStr(Variant(IdUsuario))) Cancel = true;
}

void pagPermisos::grlPermisos_AfterEdit(long Row, long Col) {
  if (Row > 0 && Col > 1) GuardarPermisos(Row);
}

void pagPermisos::GuardarPermisos(long fila) {
  Permisos p{};
  for (size_t i = 0; i < kModulos; ++i) p[i] = grlPermisos.ValueMatrix(fila, kPrimeraCasilla + static_cast<long>(i)) != 0;
  std::shared_ptr<Collection> filas;
  if (ClienteNube)
    ClienteNube->Consultar(L"Usuario_Permisos_UPD_TB", filas,
                           {Variant(grlPermisos.ValueMatrix(fila, 0)), Variant(EscribirPermisos(p))});
}
