/*
 * Shows the agency's tariffs in grlTarifa and routes the grid's clicks and the two buttons into
 * frmTarifa or the deletion call. Llenar cuts the grid to its header before asking the company
 * client for "Tarifa_Listar", so a failed call shows no earlier rows. A reply row needs a name, an
 * amount, a currency and an id in 0..INT32_MAX; otherwise it is traced and counted as skipped.
 * Opening a tariff copies the row's id, name, amount and currency into the frmTarifa instance,
 * while adding one sets id 0 and defaults.
 */
#include "pagTarifas.h"

#include <cstdint>

#include "ApoyoCuentas.h"
#include "Collection.h"
#include "EliminarFilas.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmTarifa.h"
#include "modInicio.h"
#include "modOpciones.h"
#include "pagTextos.h"

pagTarifas::pagTarifas(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag5) {
  btnADDTar.Click.Conectar([this] { btnADDTar_Click(); });
  btnDELTar.Click.Conectar([this] { EliminarTarifas(); });
  // A double click opens the row under the pointer from any column. A mouse-up opens it only over
  // the edit column: FilaEnEditar gives 0 elsewhere, and AbrirTarifa ignores 0.
  grlTarifa.DblClick.Conectar([this] { AbrirTarifa(grlTarifa.MouseRow()); });
  grlTarifa.MouseUp.Conectar(
      [this](int, int, float, float) { AbrirTarifa(pagTextos::FilaEnEditar(grlTarifa, kColEditar)); });
  grlTarifa.MouseMove.Conectar([this](int, int, float, float) { pagTextos::PunteroEditar(grlTarifa, kColEditar); });
  grlTarifa.Editable(false);
}

void pagTarifas::Llenar() {
  grlTarifa.Rows(1);
  std::shared_ptr<Collection> filas;
  if (!ClienteEmpresa || !ClienteEmpresa->Consultar(L"Tarifa_Listar", filas, {Variant(IdEmpresa)}) || !filas) {
    AvisarLista(L"las tarifas", false, 0);
    return;
  }
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto f = v.Como<Collection>();
    int32_t id = 0;
    if (!f || !TieneColumnas(*f, {L"Nombre", L"Valor", L"Moneda"}) || !ColumnaEntera(*f, L"ID_Tarifa", id, 0, INT32_MAX)) {
      Traza({L"Tarifa_Listar: fila sin leer", f ? CStr(Columna(*f, L"ID_Tarifa")) : L""});
      ++omitidas;
      continue;
    }
    grlTarifa.AddItem(L"");
    const long r = grlTarifa.Rows() - 1;
    grlTarifa.TextMatrix(r, 0, std::to_wstring(id));
    grlTarifa.TextMatrix(r, 1, CStr(Columna(*f, L"Nombre")));
    // The amount as a number, so that the column's format and the user's number settings apply.
    grlTarifa.ValueMatrix(r, 2, TextoANumero(CStr(Columna(*f, L"Valor"))));
    grlTarifa.TextMatrix(r, 3, CStr(Columna(*f, L"Moneda")));
  }
  // Edit pictures are placed only once at least one data row exists.
  if (grlTarifa.Rows() > 1)
    for (long r = 0; r < grlTarifa.Rows(); ++r) grlTarifa.CellPicture(r, kColEditar, frm_.IconoEditar, flexAlignCenterCenter);
  AvisarLista(L"las tarifas", true, omitidas);
}

void pagTarifas::EliminarTarifas() {
  EliminarFilasSeleccionadas(grlTarifa, L"Tarifas", 1, [this](long r) {
    const double id = grlTarifa.ValueMatrix(r, 0);
    // A row the gateway never stored goes without asking it.
    if (id == 0) return true;
    std::shared_ptr<Collection> filas;
    return ClienteEmpresa &&
           AccionHecha(ClienteEmpresa->Consultar(L"Tarifas_DEL", filas, {Variant(IdEmpresa), Variant(id)}), filas);
  });
}

void pagTarifas::btnADDTar_Click() {
  frmTarifa& t = Instancia<frmTarifa>();
  // Id 0 marks a new tariff, and the editor opens with an empty name, COP and an amount of 0.
  t.ID(0);
  t.txtNombre.Text(L"");
  t.SeleccionarMoneda(L"COP");
  t.txtValor.Text(L"0");
  MostrarDialogo(t, 0, &frm_);
}

void pagTarifas::AbrirTarifa(long r) {
  // Row 0 is the header, and 0 is also FilaEnEditar's "no row" answer, so both are ignored, as is
  // any row past the end.
  if (r <= 0 || r >= grlTarifa.Rows()) return;
  frmTarifa& t = Instancia<frmTarifa>();
  t.ID(static_cast<int32_t>(grlTarifa.ValueMatrix(r, 0)));
  t.txtNombre.Text(grlTarifa.TextMatrix(r, 1));
  // From the number, not from the "#,##0.##" text, whose grouping would read back as 0.
  t.txtValor.Text(CStr(Variant(grlTarifa.ValueMatrix(r, 2))));
  t.SeleccionarMoneda(grlTarifa.TextMatrix(r, 3));
  MostrarDialogo(t, 0, &frm_);
}
