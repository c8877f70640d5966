/*
 * The drop-down window shared by cCombo controls. Mostrar takes an owner, sizes the window to at
 * most its visible row count, places it below or above the box and lets the owner paint the rows
 * through DibujarLista. The window keeps only the scroll position (primeraFila_) and the
 * highlighted row (filaActiva_); items, row height and selectability come from the owner. Keys,
 * mouse and wheel change these two, and every close goes through Cerrar, which reports the chosen
 * index or -1.
 */
#include "frmComboLista.h"

#include "cCombo.h"

frmComboLista::frmComboLista()
    : Form({.nombre = L"frmComboLista", .ancho = 300, .alto = 200, .fuente = {L"Segoe UI", 9}, .colorFondo = 0xFFFFFF,
            .borde = EstiloBorde::Ninguno, .banderas = VistaPreviaTeclas | SiempreEncima | SinBarraTareas}) {
  tmrCerrar.Tick.Conectar([this] {
    if (Emergente::PerdioPrimerPlano(hWnd())) Cerrar(-1);
  });
  picLista.MouseMove.Conectar([this](int, int, float, float y) { picLista_MouseMove(y); });
  picLista.MouseUp.Conectar([this](int b, int, float, float y) { picLista_MouseUp(b, y); });
  picLista.MouseWheel.Conectar([this](int d, bool h) { picLista_MouseWheel(d, h); });
}

frmComboLista::~frmComboLista() = default;

void frmComboLista::Form_Load() {
  KeyPreview(true);
  picLista.BorderStyle(0);
  picLista.AutoRedraw(true);
  picLista.ScaleModePixeles();
  tmrCerrar.Enabled(false);
  tmrCerrar.Interval(100);
}

long frmComboLista::MsDesdeCierre(const cCombo& duenio) const {
  // Lets an owner see how recently its own list closed, e.g. to ignore the click that closed it.
  return static_cast<long>(ciclo_.MsDesdeCierre(&duenio));
}

void frmComboLista::Olvidar(const cCombo* duenio) {
  // Clearing dueno_ before Cerrar keeps ListaCerrada from being called on an owner that is going
  // away.
  if (dueno_ != duenio) return;
  dueno_ = nullptr;
  Cerrar(-1);
}

void frmComboLista::Mostrar(cCombo& duenio, int x, int y, int ancho, int alto) {
  if (ciclo_.Abierto()) Cerrar(-1);
  // An empty owner gets no list at all.
  if (duenio.Cantidad() == 0) return;
  Load();
  dueno_ = &duenio;
  const long h = duenio.AltoFila();
  filasVisibles_ = std::min(duenio.FilasVisibles(), duenio.Cantidad());
  // Two extra pixels for the border, e.g. 20-pixel rows with 8 shown give 162.
  const int altoLista = static_cast<int>(h * filasVisibles_ + 2);
  RECT caja{x, y, x + ancho, y + alto};
  const POINT p = Emergente::Colocar(Emergente::AreaDeTrabajo(caja), x, y, y + alto, ancho, altoLista, false);
  filaActiva_ = duenio.Indice();
  // A current row past the first page is put near the middle: index 12 with 8 rows shown starts at
  // row 8, then clamped.
  primeraFila_ = filaActiva_ >= filasVisibles_ ? filaActiva_ - filasVisibles_ / 2 : 0;
  AjustarDesplazamiento();
  ciclo_.Abrir(&duenio);
  EnableWindow(hWnd(), TRUE);
  SetWindowPos(hWnd(), HWND_TOPMOST, p.x, p.y, ancho, altoLista, SWP_SHOWWINDOW);
  picLista.Move(0, 0, ScaleWidth(), ScaleHeight());
  SetForegroundWindow(hWnd());
  Dibujar();
  tmrCerrar.Enabled(true);
}

// Every way of closing comes here; only the first close of an opening tells the owner.
void frmComboLista::Cerrar(long indice) {
  cCombo* anterior = dueno_;
  if (!ciclo_.Cerrar()) return;
  tmrCerrar.Enabled(false);
  ShowWindow(hWnd(), SW_HIDE);
  dueno_ = nullptr;
  // The owner is read before ciclo_.Cerrar and cleared before the call, so ListaCerrada sees the
  // list already closed.
  if (anterior) anterior->ListaCerrada(indice);
}

void frmComboLista::AjustarDesplazamiento() {
  if (!dueno_) return;
  long maximo = dueno_->Cantidad() - filasVisibles_;
  if (maximo < 0) maximo = 0;
  if (primeraFila_ > maximo) primeraFila_ = maximo;
  if (primeraFila_ < 0) primeraFila_ = 0;
}

void frmComboLista::Dibujar() {
  if (!dueno_) return;
  picLista.Cls();
  dueno_->DibujarLista(picLista.hDC(), Redondear(picLista.ScaleWidth()), Redondear(picLista.ScaleHeight()), primeraFila_,
                       filaActiva_);
  picLista.Refresh();
}

long frmComboLista::FilaEn(float y) const {
  if (!dueno_ || y < 1) return -1;
  const long h = dueno_->AltoFila();
  if (h <= 0) return -1;
  // One pixel is taken off for the top border; rows past the items or past the visible page give
  // -1.
  const long r = primeraFila_ + Redondear(y - 1) / h;
  if (r >= dueno_->Cantidad() || r >= primeraFila_ + filasVisibles_) return -1;
  return r;
}

void frmComboLista::MoverSeleccion(long desde, long paso) {
  if (!dueno_) return;
  if (desde > dueno_->Cantidad() - 1) desde = dueno_->Cantidad() - 1;
  if (desde < 0) desde = 0;
  // SiguienteValido skips unselectable rows; if none lies ahead, the search goes the other way, so
  // End or PageDown lands on the last selectable row.
  long n = dueno_->SiguienteValido(desde, paso);
  if (n == -1) n = dueno_->SiguienteValido(desde, -paso);
  if (n == -1) return;
  filaActiva_ = n;
  // A group header stays in view above its first member.
  if (n - 1 < primeraFila_ && n - 1 >= 0 && !dueno_->ItemSeleccionable(n - 1)) primeraFila_ = n - 1;
  if (n < primeraFila_) primeraFila_ = n;
  if (n >= primeraFila_ + filasVisibles_) primeraFila_ = n - filasVisibles_ + 1;
  AjustarDesplazamiento();
  Dibujar();
}

void frmComboLista::picLista_MouseMove(float Y) {
  const long r = FilaEn(Y);
  if (r < 0 || !dueno_->ItemSeleccionable(r) || r == filaActiva_) return;
  filaActiva_ = r;
  Dibujar();
}

void frmComboLista::picLista_MouseUp(int Button, float Y) {
  if (Button != vbLeftButton) return;
  const long r = FilaEn(Y);
  if (r >= 0 && dueno_->ItemSeleccionable(r)) Cerrar(r);
}

void frmComboLista::picLista_MouseWheel(int Delta, bool Horizontal) {
  if (Horizontal || Delta == 0 || !dueno_) return;
  // Each notch scrolls three rows without moving the highlight.
  primeraFila_ -= (Delta > 0 ? 1 : -1) * 3;
  AjustarDesplazamiento();
  Dibujar();
}

void frmComboLista::Form_KeyDown(int& KeyCode, int) {
  switch (KeyCode) {
    case VK_ESCAPE:
    // Tab, Esc and F4 cancel; Enter and Space accept only a selectable highlighted row.
    case VK_TAB:
    case VK_F4:
      Cerrar(-1);
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (filaActiva_ >= 0 && dueno_ && dueno_->ItemSeleccionable(filaActiva_)) Cerrar(filaActiva_);
      break;
    case VK_DOWN:
      MoverSeleccion(filaActiva_ + 1, +1);
      break;
    case VK_UP:
      MoverSeleccion(filaActiva_ - 1, -1);
      break;
    case VK_NEXT:
      MoverSeleccion(filaActiva_ + filasVisibles_, +1);
      break;
    case VK_PRIOR:
      MoverSeleccion(filaActiva_ - filasVisibles_, -1);
      break;
    case VK_HOME:
      MoverSeleccion(0, +1);
      break;
    case VK_END:
      if (dueno_) MoverSeleccion(dueno_->Cantidad() - 1, -1);
      break;
    default:
      return;
  }
  KeyCode = 0;
}

void frmComboLista::Form_Deactivate() { Cerrar(-1); }

void frmComboLista::Form_Resize() {
  picLista.Move(0, 0, ScaleWidth(), ScaleHeight());
  Dibujar();
}

void frmComboLista::Form_QueryUnload(int&, int) {
  if (ciclo_.Abierto()) Cerrar(-1);
}
