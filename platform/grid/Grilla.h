#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Picture.h"
#include "Variant.h"
#include "cCombo.h"

// Alignments of a column's text or a cell's picture.
enum AlineacionGrilla : int { flexAlignLeftCenter = 1, flexAlignCenterCenter = 4, flexAlignRightCenter = 7 };
// Selection kinds: one cell, whole rows from Row to RowSel, or rows picked one by one
// (Ctrl adds or removes a row, Shift a range).
enum SeleccionGrilla : int { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionListBox = 3 };
// Mouse pointers the pages set.
enum PunteroGrilla : int { flexDefault = 0, flexArrow = 1, flexHand = 54 };

// One column of a grid's design. Widths are twips.
struct ColumnaGrilla {
  std::wstring titulo{};
  int ancho = 1200;
  bool oculta = false;
  int alineacion = flexAlignLeftCenter;
  bool casilla = false;      // a check box per cell
  std::wstring lista{};      // edit list: "#1;Aux|#2;User", "A|B", or "|" for an edit button
  std::wstring formato{};    // number format such as "#,##0.##"
};

// The administration windows' grid: row 0 is the header, every other row a record whose
// cells hold text (plus a value, a picture and data of their own). It draws itself with GDI
// into a back buffer, scrolls, selects cells, rows or lists of rows, and edits in place: a
// text box for text, the program's combo list for edit lists, a click for check boxes and an
// edit button for "|" columns.
//
// BeforeEdit is raised only when an edit really starts (a typed character, F2, Enter, a
// double click, a click on a check box, on an edit button or on an edit-list cell that is
// already current), never on mere navigation; setting Cancel stops that edit. AfterEdit
// follows a finished edit. Positions and sizes of cells and the mouse coordinates of the
// events are twips of the grid's client area.
class Grilla : public UserControl {
 public:
  Grilla(Form* forma, Diseno d, std::vector<ColumnaGrilla> columnas, int seleccion = flexSelectionByRow);
  ~Grilla() override;

  long Rows() const { return static_cast<long>(filas_.size()); }
  // Cuts to (or extends to) n rows; never fewer than the header row.
  void Rows(long n);
  long Cols() const { return static_cast<long>(columnas_.size()); }
  long FixedRows() const { return 1; }

  // Appends one row (or inserts it before `antes`) from cells separated by TAB characters.
  void AddItem(const std::wstring& fila, long antes = -1);
  void RemoveItem(long fila);

  // The cell's text as written (the key of an edit-list cell; "-1"/"0" for a check box).
  std::wstring TextMatrix(long fila, long col) const;
  void TextMatrix(long fila, long col, const std::wstring& texto);
  // The cell as a number: -1 for a ticked check box (which "1", "-1" and "True" tick), the
  // number of its text otherwise, 0 when it is none.
  double ValueMatrix(long fila, long col) const;
  void ValueMatrix(long fila, long col, double valor);
  // What the cell shows: the caption of an edit-list key, the formatted number.
  std::wstring TextoMostrado(long fila, long col) const;
  // Data of one cell, kept beside its text.
  Variant CellData(long fila, long col) const;
  void CellData(long fila, long col, const Variant& dato);
  std::shared_ptr<Picture> CellPicture(long fila, long col) const;
  void CellPicture(long fila, long col, std::shared_ptr<Picture> imagen, int alineacion = flexAlignCenterCenter);

  const std::wstring& ColComboList(long col) const;
  void ColComboList(long col, const std::wstring& lista);
  bool ColHidden(long col) const;
  void ColHidden(long col, bool oculta);
  bool RowHidden(long fila) const;
  void RowHidden(long fila, bool oculta);
  bool Editable() const { return editable_; }
  void Editable(bool v) { editable_ = v; }

  // The first row from `desde` whose cell in `col` equals `valor` exactly; -1 when none.
  long FindRow(const std::wstring& valor, long desde = 1, long col = 0) const;
  long FindRow(long valor, long desde = 1, long col = 0) const { return FindRow(std::to_wstring(valor), desde, col); }

  // Current cell; setting it selects it as a click would, without events.
  long Row() const { return fila_; }
  void Row(long fila);
  long Col() const { return col_; }
  void Col(long col);
  // Selected rows in ascending order (hidden ones included, as the selection keeps them).
  long SelectedRows() const;
  long SelectedRow(long i) const;
  bool RowSelected(long fila) const;
  void RowSelected(long fila, bool v);

  // Cell under the pointer at its last move; -1 off the cells.
  long MouseRow() const { return filaRaton_; }
  long MouseCol() const { return colRaton_; }
  int MousePointer() const { return puntero_; }
  void MousePointer(int p);

  // Twips of the grid's client area, after scrolling.
  long ColPos(long col) const;
  long RowPos(long fila) const;
  long ColWidth(long col) const;
  long RowHeight(long fila) const;
  long TopRow() const { return filaSuperior_; }
  void TopRow(long fila);
  // True while a text box or an edit list is open on a cell.
  bool Editando() const { return editando_; }

  Evento<long, long, bool&> BeforeEdit;
  Evento<long, long> AfterEdit;
  Evento<long, long> CellButtonClick;
  Evento<> RowColChange;
  Evento<> Click;
  Evento<> DblClick;
  Evento<int&, int> KeyDown;
  Evento<int&, int> KeyUp;
  Evento<int, int, float, float> MouseDown;
  Evento<int, int, float, float> MouseMove;
  Evento<int, int, float, float> MouseUp;

 protected:
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct Celda {
    std::wstring texto;
    Variant dato;
    std::shared_ptr<Picture> imagen;
    int alineacionImagen = flexAlignCenterCenter;
  };
  struct Fila {
    std::vector<Celda> celdas;
    bool oculta = false;
    bool seleccionada = false;
  };
  struct Elemento {
    std::wstring clave;
    std::wstring titulo;
  };

  // Layout in pixels.
  int AltoFilaPx() const;
  int AnchoColPx(long col) const;
  int XColPx(long col) const;
  int YFilaPx(long fila) const;
  int AnchoTotalPx() const;
  int FilasVisiblesEnArea() const;
  RECT RectCelda(long fila, long col) const;
  RECT RectCasilla(const RECT& celda) const;
  RECT RectBotonEdicion(const RECT& celda) const;
  bool CeldaEn(int x, int y, long& fila, long& col) const;
  int TwipsX() const;
  int TwipsY() const;

  void Dibujar(HDC dc, int ancho, int alto);
  void DibujarCelda(HDC dc, long fila, long col, const RECT& r);
  void DibujarImagen(HDC dc, const Celda& c, const RECT& r);
  void Repintar();
  void ActualizarBarras();
  void Desplazar(int barra, int codigo);
  void AsegurarVisible(long fila);

  Celda* CeldaDe(long fila, long col);
  const Celda* CeldaDe(long fila, long col) const;
  bool EsCasilla(long col) const;
  bool TieneBoton(long col) const;
  std::vector<Elemento> ElementosLista(long col) const;
  std::wstring Formatear(long col, const std::wstring& texto) const;

  void IrA(long fila, long col, bool extender, bool alternar);
  void Navegar(int vk, int shift);
  long FilaVisibleDesde(long fila, int paso) const;
  long ColVisibleDesde(long col, int paso) const;
  void CambiarActual(long fila, long col);

  bool PedirEdicion(long fila, long col);
  void AlternarCasilla(long fila, long col);
  void EmpezarEdicion(long fila, long col, const std::wstring& inicial, bool conInicial);
  void AbrirLista(long fila, long col);
  void TerminarEdicion(bool aceptar);
  void txtEditor_KeyDown(int& KeyCode, int Shift);
  void ListaCerrada(long indice);

  void AlPulsar(int boton, int shift, int x, int y, bool doble);
  void AlMoverRaton(int botones, int shift, int x, int y);

  std::vector<ColumnaGrilla> columnas_;
  std::vector<Fila> filas_;
  int seleccion_;
  bool editable_ = true;
  long fila_ = 0;
  long col_ = 0;
  long filaSel_ = 0;
  long filaAncla_ = 0;
  long filaSuperior_ = 1;
  int desplazamientoX_ = 0;
  long filaRaton_ = -1;
  long colRaton_ = -1;
  int puntero_ = flexDefault;

  bool editando_ = false;
  long filaEdicion_ = -1;
  long colEdicion_ = -1;
  TextBox txtEditor_;
  PictureBox picLista_;
  cCombo lista_;
  std::vector<Elemento> elementosEdicion_;
  BufferDibujo buffer_;
};
