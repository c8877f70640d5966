/*
 * Fills two grids from one "Textos_Listar" reply and opens their rows in frmTexto or
 * frmSeguimiento. A reply row whose Clase is "0" becomes a follow-up in grlSeg; any other value
 * makes it an automatic-filling text in grlADD. Both grids keep the id in hidden column 0, which
 * the editors and the delete calls read back. FilaEnEditar and PunteroEditar are static and shared
 * with the tariffs page, which passes its own grid and edit column.
 */
#include "pagTextos.h"

#include <cmath>
#include <cstdint>

#include "ApoyoCuentas.h"
#include "Collection.h"
#include "EliminarFilas.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmSeguimiento.h"
#include "frmTexto.h"
#include "modInicio.h"
#include "modOpciones.h"

namespace {

// A reply row's fields, in order, as one grid row (a field may hold anything but a row break).
void AgregarFila(Grilla& g, const std::vector<std::wstring>& campos) {
  g.AddItem(L"");
  const long r = g.Rows() - 1;
  for (size_t c = 0; c < campos.size(); ++c) g.TextMatrix(r, static_cast<long>(c), campos[c]);
}

void PonerIconos(Grilla& g, long col, long desde, const std::shared_ptr<Picture>& icono) {
  for (long r = desde; r < g.Rows(); ++r) g.CellPicture(r, col, icono, flexAlignCenterCenter);
}

}  // namespace

std::vector<Propiedad> pagTextos::EstiloIcono(const std::wstring& glifo) {
  return {{L"Caption", glifo},       {L"FontSize", 14.0f},           {L"FontBold", true},
          {L"Rounded", true},        {L"BorderWidth", 0L},           {L"BackColor", 0xFFFFFFL},
          {L"ForeColor", 0x94530BL}, {L"BackColorHover", 0xF3EEE9L}, {L"BackColorPressed", 0xE6DDD3L}};
}

pagTextos::pagTextos(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag4) {
  btnADDText.Click.Conectar([this] { btnADDText_Click(); });
  btnADDSeg.Click.Conectar([this] { btnADDSeg_Click(); });
  btnDELText.Click.Conectar([this] { EliminarTextos(); });
  btnDELSeg.Click.Conectar([this] { EliminarSeguimientos(); });
  // Delete on the follow-ups grid removes its selected rows, as btnDELSeg does; the texts grid has
  // no such key.
  grlSeg.KeyUp.Conectar([this](int& KeyCode, int) {
    if (KeyCode == VK_DELETE) EliminarSeguimientos();
  });
  grlADD.DblClick.Conectar([this] { AbrirTexto(grlADD.MouseRow()); });
  grlSeg.DblClick.Conectar([this] { AbrirSeguimiento(grlSeg.MouseRow()); });
  // Mouse-up opens a row only over the edit column: FilaEnEditar returns 0 elsewhere, and the
  // Abrir methods ignore 0.
  grlADD.MouseUp.Conectar([this](int, int, float, float) { AbrirTexto(FilaEnEditar(grlADD, kColEditar)); });
  grlSeg.MouseUp.Conectar([this](int, int, float, float) { AbrirSeguimiento(FilaEnEditar(grlSeg, kColEditar)); });
  grlADD.MouseMove.Conectar([this](int, int, float, float) { PunteroEditar(grlADD, kColEditar); });
  grlSeg.MouseMove.Conectar([this](int, int, float, float) { PunteroEditar(grlSeg, kColEditar); });
  // Nothing on these grids is saved from a cell: the editors save.
  grlSeg.Editable(false);
  grlADD.Editable(false);
}

void pagTextos::Llenar() {
  std::shared_ptr<Collection> filas;
  if (!ClienteEmpresa || !ClienteEmpresa->Consultar(L"Textos_Listar", filas, {Variant(IdEmpresa)}) || !filas) {
    AvisarLista(L"los textos", false, 0);
    return;
  }
  // Both grids are cut to their header only after the call succeeded, so a failed call keeps the
  // rows shown before.
  grlSeg.Rows(1);
  grlADD.Rows(1);
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto f = v.Como<Collection>();
    int32_t id = 0;
    // Every later action sends the row's id: a row without a readable one cannot be shown.
    if (!f || !TieneColumnas(*f, {L"Nombre", L"Campo", L"Clase", L"Modulo"}) ||
        !ColumnaEntera(*f, L"ID_Tipo", id, 0, INT32_MAX)) {
      Traza({L"Textos_Listar: fila sin leer", f ? CStr(Columna(*f, L"ID_Tipo")) : L""});
      ++omitidas;
      continue;
    }
    const std::wstring nombre = CStr(Columna(*f, L"Nombre")), campo = CStr(Columna(*f, L"Campo"));
    if (CStr(Columna(*f, L"Clase")) == L"0") {
      // For a follow-up, Campo lands in the Oblig column and column 3 stays blank for the edit
      // picture. Modulo goes to the hidden column 4, which AbrirSeguimiento reads.
      AgregarFila(grlSeg, {std::to_wstring(id), nombre, campo, L"", CStr(Columna(*f, L"Modulo"))});
    } else {
      AgregarFila(grlADD, {std::to_wstring(id), nombre, campo});
    }
  }
  // Pictures start at row 1, so the headers get none.
  PonerIconos(grlSeg, kColEditar, 1, frm_.IconoEditar);
  PonerIconos(grlADD, kColEditar, 1, frm_.IconoEditar);
  AvisarLista(L"los textos", true, omitidas);
}

void pagTextos::EliminarTextos() {
  // Textos_DEL receives the id first and the agency second, while Seguimientos_DEL below takes the
  // agency first and the id as the cell's text.
  EliminarFilasSeleccionadas(grlADD, L"Textos", 1, [this](long r) {
    std::shared_ptr<Collection> filas;
    return ClienteEmpresa &&
           AccionHecha(ClienteEmpresa->Consultar(L"Textos_DEL", filas,
                                                 {Variant(grlADD.ValueMatrix(r, 0)), Variant(IdEmpresa)}),
                       filas);
  });
}

void pagTextos::EliminarSeguimientos() {
  EliminarFilasSeleccionadas(grlSeg, L"Seguimientos", 1, [this](long r) {
    std::shared_ptr<Collection> filas;
    return ClienteEmpresa &&
           AccionHecha(ClienteEmpresa->Consultar(L"Seguimientos_DEL", filas,
                                                 {Variant(IdEmpresa), Variant(grlSeg.TextMatrix(r, 0))}),
                       filas);
  });
}

void pagTextos::btnADDText_Click() {
  frmTexto& t = Instancia<frmTexto>();
  t.Caption(L"Editor de Texto");
  t.ID(0);
  t.txtNombre.Text(L"");
  t.txtDesc.Text(L"");
  MostrarDialogo(t, 0, &frm_);
}

void pagTextos::btnADDSeg_Click() { MostrarDialogo(Instancia<frmSeguimiento>(), 0, &frm_); }

void pagTextos::AbrirTexto(long r) {
  if (r <= 0 || r >= grlADD.Rows()) return;
  frmTexto& t = Instancia<frmTexto>();
  t.ID(static_cast<int32_t>(grlADD.ValueMatrix(r, 0)));
  t.txtNombre.Text(grlADD.TextMatrix(r, 1));
  t.txtDesc.Text(grlADD.TextMatrix(r, 2));
  MostrarDialogo(t, 0, &frm_);
}

void pagTextos::AbrirSeguimiento(long r) {
  if (r <= 0 || r >= grlSeg.Rows()) return;
  frmSeguimiento& s = Instancia<frmSeguimiento>();
  s.Load();
  s.ID(static_cast<int32_t>(grlSeg.ValueMatrix(r, 0)));
  s.txtSeg.Text(grlSeg.TextMatrix(r, 1));
  // Column 4 holds the Modulo value stored by Llenar, read as a number.
  s.MostrarSeguimiento(static_cast<long>(grlSeg.ValueMatrix(r, 4)));
  // The Oblig cell is read as a number and its absolute value is rounded, so -1 and 1 both tick
  // the box with 1 and 0 clears it.
  s.chkOblig.Value(static_cast<int>(std::lround(std::fabs(grlSeg.ValueMatrix(r, 2)))));
  MostrarDialogo(s, 0, &frm_);
}

long pagTextos::FilaEnEditar(const Grilla& g, long colEditar) {
  const long r = g.MouseRow();
  // For example, the pointer on row 3 over column 3 gives 3, while row 3 over column 1, or the
  // header row, gives 0.
  return r > 0 && g.MouseCol() == colEditar ? r : 0;
}

void pagTextos::PunteroEditar(Grilla& g, long colEditar) {
  const long r = g.MouseRow(), c = g.MouseCol();
  // The hand and tooltip appear only over a data row's edit cell that holds a picture. Each
  // property is set only when it differs, since this runs on every mouse move.
  if (r > 0 && c == colEditar && g.CellPicture(r, c)) {
    if (g.MousePointer() == flexDefault) g.MousePointer(flexHand);
    if (g.ToolTipText() != g.TextMatrix(r, c)) g.ToolTipText(g.TextMatrix(r, c));
    return;
  }
  // Anywhere else, the pointer returns to the default and the tooltip is cleared, again only when
  // they differ.
  if (g.MousePointer() != flexDefault) g.MousePointer(flexDefault);
  if (!g.ToolTipText().empty()) g.ToolTipText(L"");
}
