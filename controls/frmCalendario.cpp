/*
 * The pop-up date picker's behaviour: opening at an anchor, the three views (0 days, 1 months, 2
 * years), mouse, wheel and keys, and typed month and year. Mostrar and MostrarParaControl both end
 * any open session, then go through Abrir, which shows the month of the parsed date (or today),
 * places the window, arms tmrCerrar and paints. After opening, changes of the visible month and
 * year go through IrAFecha, and date moves go through Seleccionar. Every close ends in Cerrar,
 * which ciclo_ lets run once per opening; it writes back into the target text box and raises
 * Seleccion on accept.
 */
#include "frmCalendario.h"

#include <objidl.h>

#include <gdiplus.h>

#include "Texto.h"

using namespace FechaCalendario;

namespace {

// The window's fixed size in pixels; hit tests and painting use matching fixed coordinates (cells
// from x 8 to 288 and y 76 to 304, footer below 310).
constexpr int kAncho = 296;
constexpr int kAlto = 352;

}  // namespace

frmCalendario::frmCalendario()
    : Form({.nombre = L"frmCalendario", .caption = L"Calendario", .ancho = kAncho, .alto = kAlto,
            .colorFondo = 0xFFFFFF, .borde = EstiloBorde::Ninguno,
            .banderas = VistaPreviaTeclas | SiempreEncima | SinBarraTareas}) {
  // Polled every 100 ms while open, this closes without accepting once
  // Emergente::PerdioPrimerPlano reports that the window has lost the foreground.
  tmrCerrar.Tick.Conectar([this] {
    if (Emergente::PerdioPrimerPlano(hWnd())) Cerrar(false, false);
  });
  picCal.MouseMove.Conectar([this](int, int, float x, float y) { picCal_MouseMove(x, y); });
  picCal.MouseUp.Conectar([this](int b, int, float x, float y) { picCal_MouseUp(b, x, y); });
  picCal.MouseWheel.Conectar([this](int d, bool h) { picCal_MouseWheel(d, h); });
  picCal.KeyDown.Conectar([this](int& k, int) { picCal_KeyDown(k); });
  btnAnt.Click.Conectar([this] { Navegar(-1); });
  btnSig.Click.Conectar([this] { Navegar(+1); });
  // Typed text is applied first so the month grid shows it; the hover is cleared because a cell
  // index means a different thing in each view.
  btnMes.Click.Conectar([this] {
    AplicarMesAnio();
    vista_ = vista_ == 1 ? 0 : 1;
    celdaHover_ = -1;
    Redibujar();
    EnfocarCalendario();
  });
  // The year page starts four years before the visible one, e.g. visible 2024 shows 2020 to 2031,
  // with 2024 in the fifth cell.
  btnAnio.Click.Conectar([this] {
    AplicarMesAnio();
    if (vista_ == 2) {
      vista_ = 0;
    } else {
      vista_ = 2;
      inicioAnios_ = anioVisible_ - 4;
    }
    celdaHover_ = -1;
    Redibujar();
    EnfocarCalendario();
  });
  // Both boxes select all their text on focus so typing replaces it, commit typed values when they
  // lose focus, and send Enter, Esc and arrows to AplicarEntrada.
  for (TextBox* t : {&txtMes, &txtAnio}) {
    t->GotFocus.Conectar([t] {
      t->SelStart(0);
      t->SelLength(static_cast<int>(t->Text().size()));
    });
    t->KeyDown.Conectar([this, t](int& k, int) { AplicarEntrada(k, *t); });
    t->LostFocus.Conectar([this] { AplicarMesAnio(); });
  }
  txtAnio.KeyPress.Conectar([](int& k) {
    // Printable non-digits are dropped by zeroing the key; codes below 32, such as backspace,
    // still pass.
    if (k >= 32 && (k < L'0' || k > L'9')) k = 0;
  });
}

frmCalendario::~frmCalendario() = default;

void frmCalendario::Form_Load() {
  KeyPreview(true);
  picCal.BorderStyle(0);
  picCal.AutoRedraw(true);
  picCal.ScaleModePixeles();
  // The narrow year box needs all of its width for four digits.
  for (TextBox* t : {&txtMes, &txtAnio}) SendMessageW(t->hWnd(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  EstiloBoton(btnAnt, L"<", RGB(11, 83, 148), 6);
  EstiloBoton(btnSig, L">", RGB(11, 83, 148), 6);
  EstiloBoton(btnMes, L"\u25BC", RGB(255, 255, 255), 100);
  EstiloBoton(btnAnio, L"\u25BC", RGB(255, 255, 255), 100);
  tmrCerrar.Enabled(false);
  tmrCerrar.Interval(100);
}

void frmCalendario::Form_Unload(int&) {
  // GDI+ is started lazily by DibujarFondo, so there is only something to shut down if a paint has
  // happened.
  if (tokenGdiPlus_) {
    Gdiplus::GdiplusShutdown(tokenGdiPlus_);
    tokenGdiPlus_ = 0;
  }
}

void frmCalendario::Form_QueryUnload(int&, int) {
  // Unloading during a session ends it as a cancel, so a target box still gets its focus back.
  if (ciclo_.Abierto()) Cerrar(false, false);
}

// Single-character captions other than the arrow ("<", ">") get 14 pt, the arrow 9 pt; colorFuera
// fills the corners outside the rounding, blue for buttons on the header band and white for those
// inside the white fields.
void frmCalendario::EstiloBoton(Boton& b, const std::wstring& texto, COLORREF colorFuera, long radio) {
  constexpr COLORREF activo = RGB(67, 122, 252);
  b.Caption(texto);
  b.FontName(L"Segoe UI");
  b.FontSize(texto.size() == 1 && texto != L"\u25BC" ? 14.0f : 9.0f);
  b.FontBold(true);
  b.Rounded(true);
  b.CornerRadius(radio);
  b.BorderWidth(0);
  b.OutsideColor(static_cast<long>(colorFuera));
  b.BackColor(RGB(255, 255, 255));
  b.ForeColor(RGB(11, 83, 148));
  b.BorderColor(RGB(255, 255, 255));
  b.BackColorHover(activo);
  b.BorderColorHover(activo);
  b.BackColorPressed(activo);
  b.BorderColorPressed(activo);
  b.ForeColorHover(RGB(255, 255, 255));
  b.ForeColorPressed(RGB(255, 255, 255));
}

void frmCalendario::Mostrar(int x, int yArriba, int yAbajo, const std::wstring& fechaTexto, bool permitirSinFecha) {
  if (ciclo_.Abierto()) Cerrar(false, false);
  // With no target, the result reaches the caller only through Seleccion.
  destino_ = nullptr;
  permitirSinFecha_ = permitirSinFecha;
  Abrir(x, yArriba, yAbajo, fechaTexto);
}

void frmCalendario::MostrarParaControl(TextBox& ctl) {
  if (ciclo_.Abierto()) Cerrar(false, false);
  // The click on the text box that closed its calendar must not open it again.
  if (ciclo_.EnGuarda(&ctl)) return;
  // Calendars opened for a text box never offer "Sin fecha".
  destino_ = &ctl;
  permitirSinFecha_ = false;
  RECT r{};
  GetWindowRect(ctl.hWnd(), &r);
  Abrir(r.left, r.top, r.bottom, ctl.Text());
}

void frmCalendario::Abrir(int x, int yArriba, int yAbajo, const std::wstring& fechaTexto) {
  Fecha f{};
  // Empty or unparsable text opens on today's date.
  fechaSeleccionada_ = TextoAFecha(fechaTexto, f) ? f : Hoy();
  mesVisible_ = Month(fechaSeleccionada_);
  anioVisible_ = Year(fechaSeleccionada_);
  vista_ = 0;
  celdaHover_ = -1;
  // A one-pixel-wide rectangle at the anchor, used to find the work area the window must stay
  // inside.
  RECT ancla{x, yArriba, x + 1, yAbajo};
  const POINT p = Emergente::Colocar(Emergente::AreaDeTrabajo(ancla), x, yArriba, yAbajo, kAncho, kAlto, true);
  // The target is recorded so that, after the close, EnGuarda can ignore a reopen for the same
  // box.
  ciclo_.Abrir(destino_);
  Load();
  EnableWindow(hWnd(), TRUE);
  SetWindowPos(hWnd(), HWND_TOPMOST, p.x, p.y, kAncho, kAlto, SWP_SHOWWINDOW);
  // Children are placed after the window is shown because picCal takes its size from the client
  // area.
  picCal.Move(0, 0, ScaleWidth(), ScaleHeight());
  ColocarControl(txtMes, 46, 96);
  ColocarControl(txtAnio, 180, 44);
  btnAnt.Move(6, 8, 32, 34);
  btnSig.Move(258, 8, 32, 34);
  btnMes.Move(142, 12, 26, 26);
  btnAnio.Move(224, 12, 26, 26);
  SetForegroundWindow(hWnd());
  ActualizarTitulos();
  Redibujar();
  picCal.SetFocus();
  tmrCerrar.Enabled(true);
}

// Returns at once unless a session is open, so the timer, deactivation, keys and unload may all
// call it. "No date" forces an accept with empty text. On cancel the target keeps its text but
// still gets focus, with the caret at its end.
void frmCalendario::Cerrar(bool aceptar, bool sinFecha) {
  if (!ciclo_.Cerrar()) return;
  tmrCerrar.Enabled(false);
  ShowWindow(hWnd(), SW_HIDE);
  TextBox* destino = std::exchange(destino_, nullptr);
  std::wstring texto;
  if (sinFecha)
    aceptar = true;
  else
    texto = FechaATexto(fechaSeleccionada_);
  if (destino) {
    if (aceptar) destino->Text(texto);
    destino->SetFocus();
    destino->SelStart(static_cast<int>(destino->Text().size()));
  }
  if (aceptar) Seleccion(texto);
}

// The height is the font's "Ag" height plus 2, at most 30, centred in the 34-pixel band from y 8;
// e.g. a text height of 21 gives h 23 and top 8 + (34 - 23) / 2 = 13.
void frmCalendario::ColocarControl(TextBox& ctl, int x, int ancho) {
  DcVentana pantalla(nullptr);
  ::Seleccion s(pantalla.get(), ctl.FuenteGdi());
  SIZE t{};
  GetTextExtentPoint32W(pantalla.get(), L"Ag", 2, &t);
  int h = t.cy + 2;
  if (h > 30) h = 30;
  ctl.Move(x, 8 + (34 - h) / 2, ancho, h);
}

void frmCalendario::ActualizarTitulos() {
  txtMes.Text(NombreMes(mesVisible_));
  txtAnio.Text(std::to_wstring(anioVisible_));
}

// Months outside 1 to 12 carry into the year: (2024, 0) becomes (2023, 12) and (2024, 14) becomes
// (2025, 2). The selected date is not touched.
void frmCalendario::IrAFecha(int anio, int mes) {
  while (mes < 1) mes += 12, --anio;
  while (mes > 12) mes -= 12, ++anio;
  if (anio < kPrimerAnio) anio = kPrimerAnio;
  if (anio > kUltimoAnio) anio = kUltimoAnio;
  anioVisible_ = anio;
  mesVisible_ = mes;
  ActualizarTitulos();
  Redibujar();
}

// Every move of the selected date stays within the calendar's years.
void frmCalendario::Seleccionar(Fecha f) {
  // The visible month changes only when the clamped date has left it; otherwise a repaint is
  // enough.
  fechaSeleccionada_ = Acotar(f);
  if (Month(fechaSeleccionada_) != mesVisible_ || Year(fechaSeleccionada_) != anioVisible_)
    IrAFecha(Year(fechaSeleccionada_), Month(fechaSeleccionada_));
  else
    Redibujar();
}

void frmCalendario::MoverDias(int dias) { Seleccionar(SumarDias(fechaSeleccionada_, dias)); }

// Day cells are 40 by 38 in seven columns, month and year cells 93 by 57 in three; e.g. day cell 9
// starts at (8 + 80, 76 + 38) = (88, 114).
POINT frmCalendario::OrigenCelda(int vista, int i) {
  if (vista == 0) return POINT{8 + 40 * (i % 7), 76 + 38 * (i / 7)};
  return POINT{8 + 93 * (i % 3), 76 + 57 * (i / 3)};
}

// The band from 76 to 304 holds six day rows (6 × 38 = 228) or four rows of 57. In the 12-cell
// views the min calls absorb rounding at the right edge: x 287.6 rounds to ox 280, and 280 / 93 =
// 3 becomes column 2.
int frmCalendario::CeldaEn(float x, float y) const {
  if (x < 8 || x >= 288 || y < 76 || y >= 304) return -1;
  const int ox = Redondear(x - 8), oy = Redondear(y - 76);
  if (vista_ == 0) return (oy / 38) * 7 + ox / 40;
  return std::min(oy / 57, 3) * 3 + std::min(ox / 93, 2);
}

void frmCalendario::EnfocarCalendario() {
  if (ciclo_.Abierto()) picCal.SetFocus();
}

// In the year view a step pages by 12 years without changing the visible year; the month view
// steps a year and the day view a month.
void frmCalendario::Navegar(int paso) {
  AplicarMesAnio();
  if (vista_ == 2) {
    inicioAnios_ += 12 * paso;
    Redibujar();
  } else if (vista_ == 1) {
    IrAFecha(anioVisible_ + paso, mesVisible_);
  } else {
    IrAFecha(anioVisible_, mesVisible_ + paso);
  }
  EnfocarCalendario();
}

void frmCalendario::picCal_MouseMove(float X, float Y) {
  const int c = CeldaEn(X, Y);
  if (c == celdaHover_) return;
  celdaHover_ = c;
  Redibujar();
}

// Typed values are applied first. Clicks in the header (y < 50) are ignored. Below y 314 is the
// footer, where x ≥ 232 accepts today and x ≤ 100 gives "no date" only when allowed. A day click
// adds the cell index to the grid's first date, so the grey days of the neighbouring months can be
// picked too.
void frmCalendario::picCal_MouseUp(int Button, float X, float Y) {
  if (Button != vbLeftButton) return;
  AplicarMesAnio();
  if (Y < 50) return;
  if (Y > 314) {
    if (X >= 232) {
      fechaSeleccionada_ = Hoy();
      Cerrar(true, false);
    } else if (X <= 100 && permitirSinFecha_) {
      Cerrar(true, true);
    }
    return;
  }
  const int c = CeldaEn(X, Y);
  if (c < 0) return;
  if (vista_ == 0) {
    fechaSeleccionada_ = SumarDias(PrimeraCelda(anioVisible_, mesVisible_), c);
    Cerrar(true, false);
  } else if (vista_ == 1) {
    vista_ = 0;
    celdaHover_ = -1;
    IrAFecha(anioVisible_, c + 1);
  } else {
    vista_ = 1;
    celdaHover_ = -1;
    IrAFecha(inicioAnios_ + c, mesVisible_);
  }
}

// A positive delta (wheel away from the user) goes back: an earlier month, an earlier year, or the
// previous page of years.
void frmCalendario::picCal_MouseWheel(int Delta, bool Horizontal) {
  if (Horizontal || Delta == 0) return;
  const int s = Delta > 0 ? 1 : -1;
  if (vista_ == 2) {
    inicioAnios_ -= 12 * s;
    Redibujar();
  } else if (vista_ == 1) {
    IrAFecha(anioVisible_ - s, mesVisible_);
  } else {
    IrAFecha(anioVisible_, mesVisible_ - s);
  }
}

void frmCalendario::picCal_KeyDown(int& KeyCode) {
  switch (KeyCode) {
    case VK_ESCAPE:
      // Escape first returns from a picker view to the days, and closes only from the day view.
      if (vista_ != 0) {
        vista_ = 0;
        Redibujar();
      } else {
        Cerrar(false, false);
      }
      break;
    case VK_RETURN:
      Cerrar(true, false);
      break;
    case VK_LEFT:
      MoverDias(-1);
      break;
    case VK_RIGHT:
      MoverDias(1);
      break;
    case VK_UP:
      MoverDias(-7);
      break;
    case VK_DOWN:
      MoverDias(7);
      break;
    case VK_PRIOR:
      Seleccionar(SumarMeses(fechaSeleccionada_, -1));
      break;
    case VK_NEXT:
      Seleccionar(SumarMeses(fechaSeleccionada_, 1));
      break;
    case VK_HOME:
      Seleccionar(Hoy());
      break;
    default:
      // Unhandled keys return without zeroing KeyCode, so they are processed as usual.
      return;
  }
  KeyCode = 0;
}

void frmCalendario::AplicarMesAnio() {
  // Outside a session, leaving a text box must not change any state.
  if (!ciclo_.Abierto()) return;
  long m = MesDesdeTexto(txtMes.Text());
  // Month text that is not recognised keeps the visible month.
  if (m == 0) m = mesVisible_;
  long a = anioVisible_;
  const std::wstring t = Trim(txtAnio.Text());
  if (IsNumeric(Variant(t))) {
    a = static_cast<long>(Round(CDbl(Variant(t))));
    // A one- or two-digit year is taken as 20xx ("24" gives 2024); a year outside kPrimerAnio to
    // kUltimoAnio is ignored.
    if (a < 100) a += 2000;
    if (a < kPrimerAnio || a > kUltimoAnio) a = anioVisible_;
  }
  if (m != mesVisible_ || a != anioVisible_) {
    // The day is clamped to the new month's length, e.g. 31 January with February 2023 typed gives
    // 28 February.
    const int d = std::min(Day(fechaSeleccionada_), DiasDelMes(a, m));
    fechaSeleccionada_ = Acotar(DateSerial(a, m, d));
    vista_ = 0;
    IrAFecha(a, m);
  } else {
    // When nothing changed, rewriting the titles discards invalid text left in the boxes.
    ActualizarTitulos();
  }
}

void frmCalendario::AplicarEntrada(int& KeyCode, TextBox& ctl) {
  const bool esMes = &ctl == &txtMes;
  switch (KeyCode) {
    case VK_RETURN:
      AplicarMesAnio();
      picCal.SetFocus();
      break;
    case VK_ESCAPE:
      Cerrar(false, false);
      break;
    case VK_UP:
    case VK_DOWN: {
      // Up increases and Down decreases the month or the year, then the whole text is selected
      // again for typing.
      const int paso = KeyCode == VK_UP ? 1 : -1;
      if (esMes)
        IrAFecha(anioVisible_, mesVisible_ + paso);
      else
        IrAFecha(anioVisible_ + paso, mesVisible_);
      ctl.SelStart(0);
      ctl.SelLength(static_cast<int>(ctl.Text().size()));
      break;
    }
    default:
      return;
  }
  KeyCode = 0;
}
