/*
 * Keeps the grid's rows as a vector of cells, with row 0 holding the column titles, and draws,
 * scrolls, selects and edits them in response to window messages. ProcMensaje turns mouse, key,
 * wheel and scroll messages into calls on AlPulsar, Navegar, Desplazar and the edit methods. Those
 * update the current cell (fila_, col_), the selection anchor and filaSuperior_, then call
 * ActualizarBarras and Repintar. Painting goes through a back buffer: Dibujar lays out cells with
 * the pixel helpers, and UserControl_Paint copies the result to the window. Editing state lives in
 * editando_, filaEdicion_ and colEdicion_: PedirEdicion raises BeforeEdit, a hidden text box or
 * the combo list opens over the cell, and TerminarEdicion or ListaCerrada writes the value back
 * and raises AfterEdit.
 */
#include "Grilla.h"

#include <windowsx.h>

#include <algorithm>

#include "Texto.h"

namespace {

// Colours of the cell background, header, grid lines, text, selected rows, the current-cell frame
// and ticked box fill, box and button borders, and the edit button face.
constexpr COLORREF kFondo = RGB(255, 255, 255);
constexpr COLORREF kCabecera = RGB(238, 238, 238);
constexpr COLORREF kLinea = RGB(218, 218, 218);
constexpr COLORREF kTexto = RGB(30, 30, 30);
constexpr COLORREF kSeleccion = RGB(204, 228, 247);
constexpr COLORREF kActual = RGB(11, 83, 148);
constexpr COLORREF kMarcoCasilla = RGB(120, 120, 120);
constexpr COLORREF kBoton = RGB(225, 225, 225);

// Decides whether a cell's text ticks a check box. "", "0", "False" and any non-numeric text clear
// it. "True" and any nonzero number tick it, so "1", "-1" and "2.5" all read as ticked. Case is
// ignored for True and False, and surrounding blanks are trimmed first.
bool TextoMarcado(const std::wstring& t) {
  const std::wstring s = Trim(t);
  if (s.empty() || s == L"0" || IgualesSinMayusculas(s, L"False")) return false;
  if (IgualesSinMayusculas(s, L"True")) return true;
  return IsNumeric(Variant(s)) && CDbl(Variant(s)) != 0;
}

// Splits on every separator and always returns at least one part. "" gives {""}, and "a\t\tb"
// gives {"a", "", "b"}. A trailing separator yields an empty last part, so callers skip or
// tolerate empty entries.
std::vector<std::wstring> PartirEn(const std::wstring& t, wchar_t separador) {
  std::vector<std::wstring> partes;
  size_t inicio = 0;
  for (;;) {
    const size_t p = t.find(separador, inicio);
    partes.push_back(t.substr(inicio, p == std::wstring::npos ? std::wstring::npos : p - inicio));
    if (p == std::wstring::npos) return partes;
    inicio = p + 1;
  }
}

// Shift and Ctrl as the mouse message carries them, Alt from the keyboard.
int ShiftDeRaton(WPARAM wp) {
  // Only the Alt bit is taken from the keyboard state, so Shift and Ctrl always come from the
  // message's flags.
  int s = (EstadoShift() & vbAltMask);
  if (wp & MK_SHIFT) s |= vbShiftMask;
  if (wp & MK_CONTROL) s |= vbCtrlMask;
  return s;
}

// Any alignment other than centre or right falls back to left. Text stays on one line, vertically
// centred, and is cut with an ellipsis when it does not fit.
UINT FormatoTexto(int alineacion) {
  const UINT base = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (alineacion == flexAlignCenterCenter) return base | DT_CENTER;
  if (alineacion == flexAlignRightCenter) return base | DT_RIGHT;
  return base | DT_LEFT;
}

}  // namespace

Grilla::Grilla(Form* forma, Diseno d, std::vector<ColumnaGrilla> columnas, int seleccion)
    : UserControl(forma, std::move(d)),
      columnas_(std::move(columnas)),
      seleccion_(seleccion),
      txtEditor_(forma, {.nombre = Name() + L"_editor", .contenedor = this, .banderas = Oculto | SinBorde | SinTabStop}),
      picLista_(forma, {.nombre = Name() + L"_lista", .contenedor = this, .banderas = Oculto | SinBorde | SinTabStop}) {
  // Row 0 is built from the column titles, so Rows() is at least 1 from construction on.
  Fila cabecera;
  for (auto& c : columnas_) {
    Celda celda;
    celda.texto = c.titulo;
    cabecera.celdas.push_back(std::move(celda));
  }
  filas_.push_back(std::move(cabecera));
  // The current column starts at the first visible column, or at 0 when every column is hidden.
  col_ = ColVisibleDesde(0, +1);
  if (col_ < 0) col_ = 0;
  // Enter and Escape in the text box commit or cancel the edit; see txtEditor_KeyDown.
  txtEditor_.KeyDown.Conectar([this](int& k, int s) { txtEditor_KeyDown(k, s); });
  // Leaving the text box commits the edit. TerminarEdicion clears editando_ before moving focus,
  // so the focus change it causes does not re-enter here.
  txtEditor_.LostFocus.Conectar([this] {
    if (editando_ && filaEdicion_ >= 0 && txtEditor_.Visible()) TerminarEdicion(true);
  });
  lista_.Cerrada.Conectar([this](long i) { ListaCerrada(i); });
}

Grilla::~Grilla() = default;

// --- Rows and cells ---

void Grilla::Rows(long n) {
  // The header row can never be removed; Rows(0) keeps just the header.
  if (n < 1) n = 1;
  // The open edit is dropped, because its row may be cut away.
  if (editando_) TerminarEdicion(false);
  Fila vacia;
  vacia.celdas.resize(columnas_.size());
  // New rows get one empty cell per column. Rows that survive keep their cells.
  filas_.resize(static_cast<size_t>(n), vacia);
  // The top row is pulled back inside the grid, but not above row 1.
  if (filaSuperior_ >= n) filaSuperior_ = std::max(1L, n - 1);
  long nueva = std::min(fila_, n - 1);
  // When the grid gains data rows while the header is current, row 1 becomes current. In list-box
  // mode it is also marked selected.
  if (nueva == 0 && n > 1) {
    nueva = 1;
    if (seleccion_ == flexSelectionListBox) filas_[1].seleccionada = true;
  }
  filaSel_ = std::min(filaSel_, n - 1);
  filaAncla_ = std::min(filaAncla_, n - 1);
  // Raises RowColChange only when the clamped row or column actually differs.
  CambiarActual(nueva, col_);
  ActualizarBarras();
  Repintar();
}

void Grilla::AddItem(const std::wstring& fila, long antes) {
  Fila f;
  f.celdas.resize(columnas_.size());
  // Cells beyond the column count are ignored, and missing ones stay empty.
  const auto partes = PartirEn(fila, L'\t');
  for (size_t c = 0; c < columnas_.size() && c < partes.size(); ++c) f.celdas[c].texto = partes[c];
  // An `antes` below 1 or past the end appends, so nothing can be inserted above the header.
  const long donde = (antes < 1 || antes >= Rows()) ? Rows() : antes;
  filas_.insert(filas_.begin() + donde, std::move(f));
  // Rewriting each check-box cell through the setter turns texts like "True" or "1" into "-1" or
  // "0".
  for (long c = 0; c < Cols(); ++c)
    if (EsCasilla(c)) TextMatrix(donde, c, TextMatrix(donde, c));
  // Inserting at or above the current data row shifts it down one index. fila_ is bumped directly,
  // without RowColChange, so the same record stays current.
  if (donde <= fila_ && fila_ > 0) filaSel_ = filaAncla_ = ++fila_;
  if (fila_ == 0) {
    CambiarActual(1, col_);
    if (seleccion_ == flexSelectionListBox) filas_[1].seleccionada = true;
  }
  ActualizarBarras();
  Repintar();
}

void Grilla::RemoveItem(long fila) {
  // The header row (0) and indexes out of range are ignored.
  if (fila < 1 || fila >= Rows()) return;
  if (editando_) TerminarEdicion(false);
  filas_.erase(filas_.begin() + fila);
  long nueva = fila_;
  // Removing a row above the current one moves the current index up. Removing the current row
  // itself leaves the index on the row that slid into its place. For example, with rows 0 to 4 and
  // row 4 current, RemoveItem(4) makes row 3 current.
  if (fila < fila_) --nueva;
  if (nueva >= Rows()) nueva = Rows() - 1;
  if (filaSuperior_ >= Rows()) filaSuperior_ = std::max(1L, Rows() - 1);
  // The selection collapses to the new current row.
  filaSel_ = filaAncla_ = nueva;
  CambiarActual(nueva, col_);
  ActualizarBarras();
  Repintar();
}

Grilla::Celda* Grilla::CeldaDe(long fila, long col) {
  // Every cell access goes through this bounds check, so the public accessors return empty or zero
  // values for out-of-range indexes.
  if (fila < 0 || fila >= Rows() || col < 0 || col >= Cols()) return nullptr;
  return &filas_[fila].celdas[col];
}

const Grilla::Celda* Grilla::CeldaDe(long fila, long col) const {
  if (fila < 0 || fila >= Rows() || col < 0 || col >= Cols()) return nullptr;
  return &filas_[fila].celdas[col];
}

std::wstring Grilla::TextMatrix(long fila, long col) const {
  const Celda* c = CeldaDe(fila, col);
  return c ? c->texto : std::wstring();
}

void Grilla::TextMatrix(long fila, long col, const std::wstring& texto) {
  Celda* c = CeldaDe(fila, col);
  if (!c) return;
  // A check box keeps its state as the library's Booleans read: -1 ticked, 0 clear.
  c->texto = (fila > 0 && EsCasilla(col)) ? (TextoMarcado(texto) ? L"-1" : L"0") : texto;
  Repintar();
}

double Grilla::ValueMatrix(long fila, long col) const {
  const Celda* c = CeldaDe(fila, col);
  if (!c) return 0;
  // Check-box cells read -1 or 0 from the same rule that draws them.
  if (EsCasilla(col)) return TextoMarcado(c->texto) ? -1 : 0;
  const Variant v(Trim(c->texto));
  return IsNumeric(v) ? CDbl(v) : 0;
}

void Grilla::ValueMatrix(long fila, long col, double valor) { TextMatrix(fila, col, CStr(Variant(valor))); }

std::wstring Grilla::TextoMostrado(long fila, long col) const {
  const std::wstring t = TextMatrix(fila, col);
  if (fila == 0) return t;
  // A column with a number format shows the formatted value. Otherwise, a text that matches an
  // edit-list key shows that item's caption, and any other text shows as it is.
  if (!columnas_[col].formato.empty()) return Formatear(col, t);
  for (const auto& e : ElementosLista(col))
    if (e.clave == t) return e.titulo;
  return t;
}

std::wstring Grilla::Formatear(long col, const std::wstring& texto) const {
  const Variant v(Trim(texto));
  // Text that is not numeric is shown unformatted.
  if (!IsNumeric(v)) return texto;
  std::wstring r = Format(Variant(CDbl(v)), columnas_[col].formato);
  // The format's optional decimals leave a bare separator behind a whole number.
  if (!r.empty() && (r.back() == L',' || r.back() == L'.') && r.size() > 1) r.pop_back();
  return r;
}

Variant Grilla::CellData(long fila, long col) const {
  const Celda* c = CeldaDe(fila, col);
  return c ? c->dato : Variant();
}

void Grilla::CellData(long fila, long col, const Variant& dato) {
  // Unlike the text setters, this does not repaint, since the data is never drawn.
  if (Celda* c = CeldaDe(fila, col)) c->dato = dato;
}

std::shared_ptr<Picture> Grilla::CellPicture(long fila, long col) const {
  const Celda* c = CeldaDe(fila, col);
  return c ? c->imagen : nullptr;
}

void Grilla::CellPicture(long fila, long col, std::shared_ptr<Picture> imagen, int alineacion) {
  Celda* c = CeldaDe(fila, col);
  if (!c) return;
  c->imagen = std::move(imagen);
  c->alineacionImagen = alineacion;
  Repintar();
}

// --- Columns and lists ---

bool Grilla::EsCasilla(long col) const { return col >= 0 && col < Cols() && columnas_[col].casilla; }

bool Grilla::TieneBoton(long col) const {
  // True only when the list's single '|' is its last character, as in "|" or "Ver|". A list such
  // as "A|B|" does not count.
  return col >= 0 && col < Cols() && !columnas_[col].lista.empty() && columnas_[col].lista.back() == L'|' &&
         columnas_[col].lista.find(L'|') == columnas_[col].lista.size() - 1;
}

std::vector<Grilla::Elemento> Grilla::ElementosLista(long col) const {
  std::vector<Elemento> r;
  // Button columns and empty lists have no items.
  if (col < 0 || col >= Cols() || columnas_[col].lista.empty() || TieneBoton(col)) return r;
  for (const auto& parte : PartirEn(columnas_[col].lista, L'|')) {
    if (parte.empty()) continue;
    // "#1;Aux" gives key "1" and caption "Aux". An entry starting with '#' but lacking ';' is
    // skipped. Any other entry is both key and caption, so "A|B" gives {A,A} and {B,B}.
    if (parte[0] == L'#') {
      const size_t p = parte.find(L';');
      if (p == std::wstring::npos) continue;
      r.push_back({parte.substr(1, p - 1), parte.substr(p + 1)});
    } else {
      r.push_back({parte, parte});
    }
  }
  return r;
}

const std::wstring& Grilla::ColComboList(long col) const {
  // Out-of-range columns get a reference to this static empty string, so the returned reference
  // never dangles.
  static const std::wstring vacia;
  return (col >= 0 && col < Cols()) ? columnas_[col].lista : vacia;
}

void Grilla::ColComboList(long col, const std::wstring& lista) {
  if (col < 0 || col >= Cols()) return;
  columnas_[col].lista = lista;
  Repintar();
}

bool Grilla::ColHidden(long col) const { return col >= 0 && col < Cols() && columnas_[col].oculta; }

void Grilla::ColHidden(long col, bool oculta) {
  if (col < 0 || col >= Cols()) return;
  columnas_[col].oculta = oculta;
  // Hiding the current column moves the current cell to the next visible column on the right, or
  // else on the left. The search starts at the column just hidden, so that column is skipped.
  if (oculta && col_ == col) {
    const long otra = ColVisibleDesde(col, +1) >= 0 ? ColVisibleDesde(col, +1) : ColVisibleDesde(col, -1);
    if (otra >= 0) CambiarActual(fila_, otra);
  }
  ActualizarBarras();
  Repintar();
}

bool Grilla::RowHidden(long fila) const { return fila >= 0 && fila < Rows() && filas_[fila].oculta; }

void Grilla::RowHidden(long fila, bool oculta) {
  // Row 0 cannot be hidden.
  if (fila < 1 || fila >= Rows()) return;
  filas_[fila].oculta = oculta;
  ActualizarBarras();
  Repintar();
}

long Grilla::FindRow(const std::wstring& valor, long desde, long col) const {
  // The search starts at row 1 at the earliest, so header titles never match. The match is exact
  // and case-sensitive.
  for (long f = std::max(1L, desde); f < Rows(); ++f)
    if (TextMatrix(f, col) == valor) return f;
  return -1;
}

// --- Current cell and selection ---

void Grilla::CambiarActual(long fila, long col) {
  // RowColChange fires only on a real change, so callers may call this freely.
  if (fila == fila_ && col == col_) return;
  fila_ = fila;
  col_ = col;
  RowColChange();
}

void Grilla::Row(long fila) {
  if (fila < 0 || fila >= Rows()) return;
  CambiarActual(fila, col_);
  // Setting Row collapses any range selection onto the new row.
  filaSel_ = filaAncla_ = fila;
  if (seleccion_ == flexSelectionListBox) {
    // In list-box mode every other row loses its mark. Row 0 is never marked.
    for (auto& f : filas_) f.seleccionada = false;
    if (fila > 0) filas_[fila].seleccionada = true;
  }
  AsegurarVisible(fila);
  Repintar();
}

void Grilla::Col(long col) {
  if (col < 0 || col >= Cols()) return;
  CambiarActual(fila_, col);
  Repintar();
}

long Grilla::SelectedRows() const {
  long n = 0;
  // RowSelected returns a bool, which adds 1 or 0.
  for (long f = 1; f < Rows(); ++f) n += RowSelected(f);
  return n;
}

long Grilla::SelectedRow(long i) const {
  for (long f = 1; f < Rows(); ++f)
    if (RowSelected(f) && i-- == 0) return f;
  return -1;
}

bool Grilla::RowSelected(long fila) const {
  if (fila < 1 || fila >= Rows()) return false;
  // List-box mode reads each row's own mark. The other modes select the contiguous range between
  // the current row and filaSel_.
  if (seleccion_ == flexSelectionListBox) return filas_[fila].seleccionada;
  if (fila_ < 1) return false;
  return fila >= std::min(fila_, filaSel_) && fila <= std::max(fila_, filaSel_);
}

void Grilla::RowSelected(long fila, bool v) {
  // Marks can only be set in list-box mode. In other modes the selection follows the current row.
  if (fila < 1 || fila >= Rows() || seleccion_ != flexSelectionListBox) return;
  filas_[fila].seleccionada = v;
  Repintar();
}

long Grilla::FilaVisibleDesde(long fila, int paso) const {
  // Walks from `fila` in steps of `paso`, skipping hidden rows. It never reaches the header, and
  // returns -1 when it runs off either end.
  for (long f = fila; f >= 1 && f < Rows(); f += paso)
    if (!filas_[f].oculta) return f;
  return -1;
}

long Grilla::ColVisibleDesde(long col, int paso) const {
  for (long c = col; c >= 0 && c < Cols(); c += paso)
    if (!columnas_[c].oculta) return c;
  return -1;
}

void Grilla::IrA(long fila, long col, bool extender, bool alternar) {
  if (fila < 1 || col < 0) return;
  // The anchor is read before CambiarActual raises RowColChange, so the range is built from the
  // anchor as it was before the move.
  const long ancla = filaAncla_;
  CambiarActual(fila, col);
  const bool lista = seleccion_ == flexSelectionListBox;
  // With Shift and a data-row anchor, the anchor stays fixed and the range runs from it to the new
  // row. For example, anchor 3 and a click on 6 select rows 3 through 6 in list-box mode.
  if (extender && ancla >= 1) {
    filaSel_ = filaAncla_ = ancla;
    if (lista) {
      for (auto& f : filas_) f.seleccionada = false;
      for (long f = std::min(ancla, fila); f <= std::max(ancla, fila); ++f) filas_[f].seleccionada = true;
    }
  } else {
    filaSel_ = filaAncla_ = fila;
    // Ctrl toggles the clicked row's mark and keeps the rest. A plain move in list-box mode leaves
    // only the new row marked.
    if (lista && alternar) {
      filas_[fila].seleccionada = !filas_[fila].seleccionada;
    } else if (lista) {
      for (auto& f : filas_) f.seleccionada = false;
      filas_[fila].seleccionada = true;
    }
  }
  AsegurarVisible(fila);
  Repintar();
}

void Grilla::Navegar(int vk, int shift) {
  // Free selection never extends a range.
  const bool extender = (shift & vbShiftMask) && seleccion_ != flexSelectionFree;
  // When the header is current, movement starts as if row 1 were current.
  long fila = std::max(fila_, 1L), col = col_;
  // A page is one row less than fits, but at least one. With 10 rows fitting, PageDown from row 2
  // with none hidden lands on row 11.
  const long pagina = std::max(1, FilasVisiblesEnArea() - 1);
  // Steps `veces` visible rows. When no visible row remains it stops on the last one reached, so
  // Down on the last visible row stays put.
  auto mover = [&](long desde, int paso, long veces) {
    long f = fila;
    for (long i = 0; i < veces; ++i) {
      const long s = FilaVisibleDesde(desde, paso);
      if (s < 0) break;
      f = s;
      desde = s + paso;
    }
    return f;
  };
  switch (vk) {
    case VK_UP: fila = mover(fila - 1, -1, 1); break;
    case VK_DOWN: fila = mover(fila + 1, +1, 1); break;
    case VK_PRIOR: fila = mover(fila - 1, -1, pagina); break;
    case VK_NEXT: fila = mover(fila + 1, +1, pagina); break;
    case VK_HOME: fila = FilaVisibleDesde(1, +1); break;
    case VK_END: fila = FilaVisibleDesde(Rows() - 1, -1); break;
    // Left and Right skip hidden columns, and keep the column when there is no visible one that
    // way.
    case VK_LEFT: col = ColVisibleDesde(col - 1, -1) >= 0 ? ColVisibleDesde(col - 1, -1) : col; break;
    case VK_RIGHT: col = ColVisibleDesde(col + 1, +1) >= 0 ? ColVisibleDesde(col + 1, +1) : col; break;
    default: return;
  }
  // Home or End on a grid whose data rows are all hidden, or that has none, gives -1 and is
  // ignored.
  if (fila < 1) return;
  IrA(fila, col, extender, false);
}

// --- Editing ---

bool Grilla::PedirEdicion(long fila, long col) {
  // Refuses when the grid is read-only, an edit is already open, or the cell is the header or out
  // of range.
  if (!editable_ || editando_ || fila < 1 || fila >= Rows() || col < 0 || col >= Cols()) return false;
  if (RowHidden(fila) || ColHidden(col)) return false;
  bool cancelar = false;
  BeforeEdit(fila, col, cancelar);
  // The BeforeEdit handler may change the grid, so the row count is checked again along with
  // Cargado() before the edit goes ahead.
  return !cancelar && fila < Rows() && Cargado();
}

void Grilla::AlternarCasilla(long fila, long col) {
  if (!PedirEdicion(fila, col)) return;
  // A check box is edited in one step: BeforeEdit, the toggle between "-1" and "0", then
  // AfterEdit. editando_ is never set.
  TextMatrix(fila, col, TextoMarcado(TextMatrix(fila, col)) ? L"0" : L"-1");
  AfterEdit(fila, col);
}

void Grilla::EmpezarEdicion(long fila, long col, const std::wstring& inicial, bool conInicial) {
  // Check-box and button columns never open a text box.
  if (EsCasilla(col) || TieneBoton(col)) return;
  // Edit-list columns open the combo list instead, and a typed first character is dropped.
  if (!ElementosLista(col).empty()) {
    if (PedirEdicion(fila, col)) AbrirLista(fila, col);
    return;
  }
  if (!PedirEdicion(fila, col)) return;
  AsegurarVisible(fila);
  editando_ = true;
  filaEdicion_ = fila;
  colEdicion_ = col;
  const RECT r = RectCelda(fila, col);
  txtEditor_.Font(Font());
  // The box sits inside the cell, inset so the grid lines and current-cell frame stay visible.
  txtEditor_.Move(r.left + 2, r.top + 2, r.right - r.left - 3, r.bottom - r.top - 3);
  txtEditor_.Text(conInicial ? inicial : TextMatrix(fila, col));
  txtEditor_.Visible(true);
  txtEditor_.SetFocus();
  // Typing starts the edit with that character, with the caret after it. F2, Enter or a click
  // select the whole existing text so typing replaces it.
  if (conInicial) {
    txtEditor_.SelStart(static_cast<int>(inicial.size()));
  } else {
    txtEditor_.SelStart(0);
    txtEditor_.SelLength(static_cast<int>(txtEditor_.Text().size()));
  }
}

void Grilla::AbrirLista(long fila, long col) {
  // The items are copied so that ListaCerrada indexes the same items the list showed, even if the
  // column's list changes meanwhile.
  elementosEdicion_ = ElementosLista(col);
  AsegurarVisible(fila);
  editando_ = true;
  filaEdicion_ = fila;
  colEdicion_ = col;
  const RECT r = RectCelda(fila, col);
  picLista_.Move(r.left, r.top, r.right - r.left, r.bottom - r.top);
  picLista_.Visible(true);
  // The point size falls back to 9 when the grid's font has none.
  lista_.Iniciar(picLista_, 0xFFFFFF, Font().tamano > 0 ? Font().tamano : 9);
  lista_.Limpiar();
  long elegido = -1;
  for (size_t i = 0; i < elementosEdicion_.size(); ++i) {
    lista_.Agregar(elementosEdicion_[i].titulo, Variant(elementosEdicion_[i].clave));
    if (elementosEdicion_[i].clave == TextMatrix(fila, col)) elegido = static_cast<long>(i);
  }
  // The item whose key equals the cell's text is preselected, or none (-1) when no key matches.
  lista_.Indice(elegido);
  lista_.AbrirLista();
}

void Grilla::ListaCerrada(long indice) {
  if (!editando_ || colEdicion_ < 0) return;
  const long fila = filaEdicion_, col = colEdicion_;
  // The edit state is cleared before focus moves or any event runs, so AfterEdit handlers see
  // Editando() as false.
  editando_ = false;
  filaEdicion_ = colEdicion_ = -1;
  picLista_.Visible(false);
  if (hWnd()) ::SetFocus(hWnd());
  // An index outside the items, such as -1 for a list closed without a choice, leaves the cell
  // unchanged. So does a row removed while the list was open.
  if (indice < 0 || indice >= static_cast<long>(elementosEdicion_.size()) || fila >= Rows()) return;
  TextMatrix(fila, col, elementosEdicion_[indice].clave);
  AfterEdit(fila, col);
}

void Grilla::TerminarEdicion(bool aceptar) {
  if (!editando_ || filaEdicion_ < 0) return;
  const long fila = filaEdicion_, col = colEdicion_;
  // Clearing the flags first makes the LostFocus that the SetFocus below triggers return at once
  // instead of committing a second time.
  editando_ = false;
  filaEdicion_ = colEdicion_ = -1;
  // The text is read before the box is hidden.
  const std::wstring texto = txtEditor_.Text();
  if (hWnd() && GetFocus() == txtEditor_.hWnd()) ::SetFocus(hWnd());
  txtEditor_.Visible(false);
  // Cancelling, or a row that no longer exists, discards the typed text.
  if (!aceptar || fila >= Rows()) return;
  TextMatrix(fila, col, texto);
  AfterEdit(fila, col);
}

void Grilla::txtEditor_KeyDown(int& KeyCode, int /*Shift*/) {
  if (KeyCode == VK_RETURN) {
    // KeyCode is set to 0 to mark the key as handled before the edit is closed.
    KeyCode = 0;
    TerminarEdicion(true);
  } else if (KeyCode == VK_ESCAPE) {
    KeyCode = 0;
    TerminarEdicion(false);
  }
}

// --- Layout ---

int Grilla::TwipsX() const { return Screen::TwipsPerPixelX(); }
int Grilla::TwipsY() const { return Screen::TwipsPerPixelY(); }

int Grilla::AltoFilaPx() const { return Redondear(24 * Escala()); }

int Grilla::AnchoColPx(long col) const {
  // Hidden columns are 0 wide. The other widths are twips divided by twips per pixel, rounded
  // down.
  if (col < 0 || col >= Cols() || columnas_[col].oculta) return 0;
  return columnas_[col].ancho / TwipsX();
}

int Grilla::XColPx(long col) const {
  // Column positions are shifted left by the horizontal scroll, so scrolled-off columns get
  // negative x.
  int x = -desplazamientoX_;
  for (long c = 0; c < col && c < Cols(); ++c) x += AnchoColPx(c);
  return x;
}

int Grilla::YFilaPx(long fila) const {
  const int h = AltoFilaPx();
  if (fila <= 0) return 0;
  int y = h;
  // The header occupies y 0 up to h, and filaSuperior_ starts right below it. Rows above the top
  // get negative y. With h = 24 and top 5, row 7 is at 72 and row 3 at -24.
  if (fila >= filaSuperior_) {
    for (long f = filaSuperior_; f < fila; ++f) y += filas_[f].oculta ? 0 : h;
  } else {
    for (long f = fila; f < filaSuperior_; ++f) y -= filas_[f].oculta ? 0 : h;
  }
  return y;
}

int Grilla::AnchoTotalPx() const {
  int w = 0;
  for (long c = 0; c < Cols(); ++c) w += AnchoColPx(c);
  return w;
}

// Counts whole rows below the header, at least 1. A client height of 250 with 24-pixel rows gives
// (250 - 24) / 24 = 9.
int Grilla::FilasVisiblesEnArea() const { return std::max(1, (ScaleHeight() - AltoFilaPx()) / AltoFilaPx()); }

RECT Grilla::RectCelda(long fila, long col) const {
  const int x = XColPx(col), y = YFilaPx(fila);
  // A hidden row gets a rectangle of zero height.
  return RECT{x, y, x + AnchoColPx(col), y + (RowHidden(fila) ? 0 : AltoFilaPx())};
}

RECT Grilla::RectCasilla(const RECT& celda) const {
  const int lado = Redondear(13 * Escala());
  const int x = (celda.left + celda.right - lado) / 2, y = (celda.top + celda.bottom - lado) / 2;
  return RECT{x, y, x + lado, y + lado};
}

RECT Grilla::RectBotonEdicion(const RECT& celda) const {
  // The button is capped at the cell's width so it never sticks out of a narrow cell.
  const int ancho = std::min<int>(Redondear(18 * Escala()), celda.right - celda.left);
  return RECT{celda.right - ancho, celda.top + 1, celda.right - 1, celda.bottom - 1};
}

bool Grilla::CeldaEn(int x, int y, long& fila, long& col) const {
  // Both outputs start at -1, so a miss leaves -1 in whichever coordinate is off the cells.
  // MouseRow and MouseCol report that.
  fila = col = -1;
  if (x < 0 || y < 0 || x >= ScaleWidth() || y >= ScaleHeight()) return false;
  const int h = AltoFilaPx();
  // The header stays fixed at the top. Data rows are counted from filaSuperior_, skipping hidden
  // ones, so y maps to the row drawn there.
  if (y < h) {
    fila = 0;
  } else {
    int arriba = h;
    for (long f = filaSuperior_; f < Rows(); ++f) {
      if (filas_[f].oculta) continue;
      if (y < arriba + h) {
        fila = f;
        break;
      }
      arriba += h;
    }
  }
  for (long c = 0; c < Cols(); ++c) {
    const int izq = XColPx(c), w = AnchoColPx(c);
    // Hidden columns have zero width and can never be hit.
    if (w > 0 && x >= izq && x < izq + w) {
      col = c;
      break;
    }
  }
  return fila >= 0 && col >= 0;
}

// These positions convert the scrolled pixel layout to twips. RowHeight is 0 for a hidden row.
long Grilla::ColPos(long col) const { return static_cast<long>(XColPx(col)) * TwipsX(); }
long Grilla::RowPos(long fila) const { return static_cast<long>(YFilaPx(fila)) * TwipsY(); }
long Grilla::ColWidth(long col) const { return (col >= 0 && col < Cols()) ? columnas_[col].ancho : 0; }
long Grilla::RowHeight(long fila) const { return RowHidden(fila) ? 0 : static_cast<long>(AltoFilaPx()) * TwipsY(); }

// --- Scrolling ---

void Grilla::TopRow(long fila) {
  // The new top is at least row 1, moved down to the next visible row. When no visible row
  // follows, nothing changes.
  const long f = FilaVisibleDesde(std::max(1L, fila), +1);
  if (f < 0) return;
  filaSuperior_ = f;
  ActualizarBarras();
  Repintar();
}

void Grilla::AsegurarVisible(long fila) {
  // Does nothing before the window exists, and does not repaint; callers repaint.
  if (fila < 1 || fila >= Rows() || !hWnd()) return;
  if (fila < filaSuperior_) {
    filaSuperior_ = fila;
  } else {
    const int visibles = FilasVisiblesEnArea();
    long contadas = 0;
    for (long f = filaSuperior_; f <= fila; ++f) contadas += filas_[f].oculta ? 0 : 1;
    // Moves the top down until the visible rows from top to target fit. With 9 fitting, top 1 and
    // target 12 with none hidden, the top becomes 4.
    while (contadas > visibles) {
      if (!filas_[filaSuperior_].oculta) --contadas;
      ++filaSuperior_;
    }
  }
  ActualizarBarras();
}

void Grilla::ActualizarBarras() {
  if (!hWnd()) return;
  // The vertical bar counts visible data rows. Its position is the number of visible rows above
  // the top, so hidden rows never take up bar space.
  long total = 0, antes = 0;
  for (long f = 1; f < Rows(); ++f) {
    if (filas_[f].oculta) continue;
    ++total;
    if (f < filaSuperior_) ++antes;
  }
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, static_cast<int>(std::max(0L, total - 1)),
               static_cast<UINT>(FilasVisiblesEnArea()), static_cast<int>(antes), 0};
  SetScrollInfo(hWnd(), SB_VERT, &v, TRUE);
  const int ancho = AnchoTotalPx();
  // The horizontal offset is clamped so the grid never scrolls past its right edge. With 800
  // pixels of columns and a 600-pixel client, the most is 200.
  desplazamientoX_ = std::clamp(desplazamientoX_, 0, std::max(0, ancho - ScaleWidth()));
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, ancho - 1),
               static_cast<UINT>(std::max(1, ScaleWidth())), desplazamientoX_, 0};
  SetScrollInfo(hWnd(), SB_HORZ, &h, TRUE);
}

void Grilla::Desplazar(int barra, int codigo) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(hWnd(), barra, &si);
  int pos = si.nPos;
  // One vertical step is one visible row, while horizontal steps are in pixels.
  const int linea = barra == SB_VERT ? 1 : Redondear(20 * Escala());
  switch (codigo) {
    case SB_LINEUP: pos -= linea; break;
    case SB_LINEDOWN: pos += linea; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  // The top position leaves a full page on screen, as nMax - nPage + 1 is the last position whose
  // page still fits.
  pos = std::clamp(pos, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1));
  // The open edit is committed because its text box is placed over the cell and would not move
  // with the scroll.
  if (editando_) TerminarEdicion(true);
  if (barra == SB_HORZ) {
    desplazamientoX_ = pos;
  } else {
    // The vertical position is turned back into a row by walking that many visible rows from the
    // first visible one. Position 3 makes the fourth visible row the top.
    long f = FilaVisibleDesde(1, +1);
    for (int i = 0; i < pos && f >= 0; ++i) f = FilaVisibleDesde(f + 1, +1);
    if (f >= 0) filaSuperior_ = f;
  }
  ActualizarBarras();
  Repintar();
}

// --- Drawing ---

void Grilla::Repintar() {
  // The background is not erased, because Dibujar fills the whole buffer and an erase would
  // flicker.
  if (hWnd()) InvalidateRect(hWnd(), nullptr, FALSE);
}

void Grilla::UserControl_Resize() {
  ActualizarBarras();
  Repintar();
}

void Grilla::UserControl_Paint() {
  const int ancho = ScaleWidth(), alto = ScaleHeight();
  if (ancho <= 0 || alto <= 0) return;
  DcVentana pantalla(hWnd());
  // The buffer is rebuilt only when the client size changes.
  if (buffer_.Ancho() != ancho || buffer_.Alto() != alto) buffer_.Crear(pantalla.get(), ancho, alto, kFondo);
  Dibujar(buffer_.dc(), ancho, alto);
  BitBlt(pantalla.get(), 0, 0, ancho, alto, buffer_.dc(), 0, 0, SRCCOPY);
}

void Grilla::Dibujar(HDC dc, int ancho, int alto) {
  RellenarRect(dc, RECT{0, 0, ancho, alto}, kFondo);
  Seleccion fuente(dc, FuenteGdi());
  SetBkMode(dc, TRANSPARENT);
  for (long c = 0; c < Cols(); ++c) {
    // The header is drawn first, at its fixed place above the scrolled rows.
    if (AnchoColPx(c) > 0) DibujarCelda(dc, 0, c, RectCelda(0, c));
  }
  for (long f = filaSuperior_; f < Rows(); ++f) {
    if (filas_[f].oculta) continue;
    // Rows whose top is past the bottom edge stop the loop, since every later row is lower still.
    if (YFilaPx(f) >= alto) break;
    for (long c = 0; c < Cols(); ++c)
      if (AnchoColPx(c) > 0) DibujarCelda(dc, f, c, RectCelda(f, c));
  }
  // The current cell gets a frame two pixels thick, drawn after all cells so neighbours cannot
  // paint over it.
  if (fila_ >= 1 && !RowHidden(fila_) && fila_ >= filaSuperior_ && !ColHidden(col_)) {
    const RECT r = RectCelda(fila_, col_);
    Pincel marco(CreateSolidBrush(kActual));
    FrameRect(dc, &r, marco.get());
    RECT dentro{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FrameRect(dc, &dentro, marco.get());
  }
  const RECT todo{0, 0, ancho, alto};
  Pincel borde(CreateSolidBrush(kMarcoCasilla));
  FrameRect(dc, &todo, borde.get());
}

void Grilla::DibujarCelda(HDC dc, long fila, long col, const RECT& r) {
  const bool cabecera = fila == 0;
  // The header, selected rows and other rows get different fills. Each cell draws its own bottom
  // and right grid line.
  RellenarRect(dc, r, cabecera ? kCabecera : (RowSelected(fila) ? kSeleccion : kFondo));
  RellenarRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, kLinea);
  RellenarRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, kLinea);
  const Celda& celda = filas_[fila].celdas[col];
  if (!cabecera && EsCasilla(col)) {
    const RECT caja = RectCasilla(r);
    const bool marcada = TextoMarcado(celda.texto);
    RellenarRect(dc, caja, marcada ? kActual : kFondo);
    if (!marcada) {
      Pincel borde(CreateSolidBrush(kMarcoCasilla));
      FrameRect(dc, &caja, borde.get());
      // Check-box cells return before any text or picture is drawn, whatever their text.
      return;
    }
    // A ticked box is filled and gets a white check mark whose points scale with the box size.
    Pluma blanca(CreatePen(PS_SOLID, std::max(1, Redondear(2 * Escala())), RGB(255, 255, 255)));
    Seleccion s(dc, blanca.get());
    const int l = caja.right - caja.left;
    POINT p[3] = {{caja.left + l * 3 / 13, caja.top + l * 7 / 13},
                  {caja.left + l * 5 / 13, caja.top + l * 9 / 13},
                  {caja.left + l * 10 / 13, caja.top + l * 4 / 13}};
    Polyline(dc, p, 3);
    return;
  }
  RECT texto{r.left + 4, r.top, r.right - 4, r.bottom - 1};
  if (!cabecera && TieneBoton(col)) {
    const RECT b = RectBotonEdicion(r);
    RellenarRect(dc, b, kBoton);
    Pincel borde(CreateSolidBrush(kMarcoCasilla));
    FrameRect(dc, &b, borde.get());
    SetTextColor(dc, kTexto);
    RECT bt = b;
    DrawTextW(dc, L"\u2026", 1, &bt, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The text is narrowed so it ends before the edit button.
    texto.right = b.left - 2;
  }
  SetTextColor(dc, kTexto);
  const std::wstring t = TextoMostrado(fila, col);
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &texto, FormatoTexto(columnas_[col].alineacion));
  if (celda.imagen) DibujarImagen(dc, celda, r);
}

void Grilla::DibujarImagen(HDC dc, const Celda& c, const RECT& r) {
  const int lado = Redondear(16 * Escala());
  int x = r.left + 2;
  if (c.alineacionImagen == flexAlignCenterCenter) x = (r.left + r.right - lado) / 2;
  if (c.alineacionImagen == flexAlignRightCenter) x = r.right - lado - 3;
  const int y = (r.top + r.bottom - lado) / 2;
  if (c.imagen->Icon()) {
    // Icons are drawn at the scaled square size. Bitmaps are stretched from their full size with
    // HALFTONE to the same square.
    DrawIconEx(dc, x, y, c.imagen->Icon(), lado, lado, 0, nullptr, DI_NORMAL);
  } else if (c.imagen->Bitmap()) {
    BITMAP bm{};
    GetObjectW(c.imagen->Bitmap(), sizeof(bm), &bm);
    HDC origen = CreateCompatibleDC(dc);
    HGDIOBJ anterior = SelectObject(origen, c.imagen->Bitmap());
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, x, y, lado, lado, origen, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // The previous object is put back into the memory DC before it is deleted.
    SelectObject(origen, anterior);
    DeleteDC(origen);
  }
}

// --- Mouse, keys and scroll messages ---

void Grilla::MousePointer(int p) {
  puntero_ = p;
  POINT pt;
  GetCursorPos(&pt);
  // Sending WM_SETCURSOR applies the new pointer at once when the mouse is already over the grid.
  if (hWnd() && WindowFromPoint(pt) == hWnd()) SendMessageW(hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd()), HTCLIENT);
}

void Grilla::AlPulsar(int boton, int shift, int x, int y, bool doble) {
  // A click commits any open edit first.
  if (editando_) TerminarEdicion(true);
  if (hWnd() && GetFocus() != hWnd()) ::SetFocus(hWnd());
  // MouseDown fires in twips before the hit test, so it is raised for right clicks and for clicks
  // off the cells too.
  MouseDown(boton, shift, static_cast<float>(x * TwipsX()), static_cast<float>(y * TwipsY()));
  long fila, col;
  // Only left clicks on data rows move or edit. Header and right-button clicks stop here.
  if (!CeldaEn(x, y, fila, col) || fila < 1 || boton != vbLeftButton) return;
  // Whether the cell was already current is checked before IrA moves there.
  const bool yaActual = fila == fila_ && col == col_;
  IrA(fila, col, (shift & vbShiftMask) && seleccion_ != flexSelectionFree, (shift & vbCtrlMask) != 0);
  // Shift and Ctrl clicks only change the selection and never start an edit.
  if (shift & (vbShiftMask | vbCtrlMask)) return;
  const RECT r = RectCelda(fila, col);
  if (EsCasilla(col)) {
    AlternarCasilla(fila, col);
  } else if (TieneBoton(col)) {
    const RECT b = RectBotonEdicion(r);
    // Only a click on the button part of the cell raises CellButtonClick, and only after
    // BeforeEdit allows it.
    if (x >= b.left && PedirEdicion(fila, col)) CellButtonClick(fila, col);
  } else if (doble || (yaActual && !ElementosLista(col).empty())) {
    EmpezarEdicion(fila, col, L"", false);
  }
}

void Grilla::AlMoverRaton(int botones, int shift, int x, int y) {
  CeldaEn(x, y, filaRaton_, colRaton_);
  MouseMove(botones, shift, static_cast<float>(x * TwipsX()), static_cast<float>(y * TwipsY()));
}

LRESULT Grilla::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Capturing the mouse makes the button-up arrive even when released outside the grid.
      SetCapture(hWnd());
      AlPulsar(BotonDeMensaje(msg), ShiftDeRaton(wp), x, y, false);
      return 0;
    case WM_LBUTTONDBLCLK: {
      // A double click runs the same path as a press with the double flag, then raises DblClick.
      AlPulsar(vbLeftButton, ShiftDeRaton(wp), x, y, true);
      DblClick();
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (GetCapture() == hWnd()) ReleaseCapture();
      CeldaEn(x, y, filaRaton_, colRaton_);
      MouseUp(BotonDeMensaje(msg), ShiftDeRaton(wp), static_cast<float>(x * TwipsX()), static_cast<float>(y * TwipsY()));
      // Click follows only a left-button release.
      if (msg == WM_LBUTTONUP && hWnd()) Click();
      return 0;
    }
    case WM_MOUSEMOVE:
      AlMoverRaton(BotonesPulsados(wp), ShiftDeRaton(wp), x, y);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, puntero_ == flexHand ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_MOUSEWHEEL: {
      // Each full wheel notch scrolls three rows. The integer division drops deltas below one
      // notch.
      const int pasos = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      for (int i = 0; i < std::abs(pasos) * 3; ++i) Desplazar(SB_VERT, pasos > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      Desplazar(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp));
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass arrow keys and characters to the grid instead of using
      // them for navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      int tecla = static_cast<int>(wp);
      KeyDown(tecla, EstadoShift());
      // A KeyDown handler may set the key to 0 to swallow it.
      if (tecla == 0 || !hWnd()) return 0;
      if (tecla == VK_F2 || tecla == VK_RETURN) {
        // F2 and Enter toggle a check box or open an edit. On the header row PedirEdicion refuses
        // either.
        if (EsCasilla(col_)) AlternarCasilla(fila_, col_);
        else EmpezarEdicion(fila_, col_, L"", false);
      } else {
        Navegar(tecla, EstadoShift());
      }
      return 0;
    }
    case WM_KEYUP: {
      int tecla = static_cast<int>(wp);
      KeyUp(tecla, EstadoShift());
      return 0;
    }
    case WM_CHAR: {
      const wchar_t c = static_cast<wchar_t>(wp);
      // Control characters and typing while the header is current are ignored. On a check box only
      // the space bar toggles it, and any other printable character starts an edit with that
      // character.
      if (c < L' ' || fila_ < 1) return 0;
      if (EsCasilla(col_)) {
        if (c == L' ') AlternarCasilla(fila_, col_);
      } else {
        EmpezarEdicion(fila_, col_, std::wstring(1, c), true);
      }
      return 0;
    }
  }
  return UserControl::ProcMensaje(msg, wp, lp);
}
