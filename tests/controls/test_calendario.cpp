/*
 * Checks the FechaCalendario date helpers (reading, writing, month names, bounded day and month
 * steps, the first cell of the month grid) and the frmCalendario popup as driven by keys, clicks,
 * the wheel and its buttons. The fixture parks the real cursor in the screen's corner, records
 * every text the Seleccion event sends, and in TearDown restores the clock, drops the connection
 * and unloads the popup if an instance exists. Abrir shows the popup for a given text and requires
 * it to be open.
 */
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "FechaCalendario.h"
#include "PruebaVentanas.h"
#include "frmCalendario.h"

using namespace PruebaVentanas;
using namespace FechaCalendario;

namespace {

TEST(FechaCalendarioTest, LectorDeFechas) {
  struct Caso {
    const wchar_t* texto;
    bool valida;
  } casos[] = {{L"2024-02-29", true}, {L"29/02/2024", true}, {L"29.02.24", true},  {L" 2100-12-31 ", true},
               {L"31-02-2024", false}, {L"2024-13-01", false}, {L"1899-05-05", false}, {L"", false},
               {L"2101-01-01", false}, {L"29-02-2023", false}, {L"2024-02", false},    {L"a-02-2024", false}};
  for (auto& c : casos) {
    Fecha f{};
    EXPECT_EQ(TextoAFecha(c.texto, f), c.valida) << c.texto;
    if (c.valida && std::wstring(c.texto).find(L"2024") != std::wstring::npos) {
      EXPECT_EQ(FechaATexto(f), L"2024-02-29") << c.texto;
    }
  }
  Fecha f{};
  // The day comes first, so 5/1/1905 is 5 January.
  ASSERT_TRUE(TextoAFecha(L"5/1/1905", f));
  EXPECT_EQ(FechaATexto(f), L"1905-01-05");
}

TEST(FechaCalendarioTest, MesesEscritos) {
  struct Caso {
    const wchar_t* texto;
    long mes;
  } casos[] = {{L"ju", 6}, {L"ma", 3}, {L"a", 4}, {L"FEB", 2}, {L" sept ", 9}, {L"12", 12},
               {L"13", 0}, {L"0", 0},  {L"", 0},  {L"x", 0},  {L"diciembres", 0}};
  // An ambiguous prefix gives the earlier month (ju gives 6, ma gives 3, a gives 4). Numbers from
  // 1 to 12 are accepted, and anything longer than a month name is refused.
  for (auto& c : casos) EXPECT_EQ(MesDesdeTexto(c.texto), c.mes) << c.texto;
}

TEST(FechaCalendarioTest, LosMovimientosNoSalenDeLosAnios) {
  Fecha ultimo{}, primero{};
  ASSERT_TRUE(TextoAFecha(L"2100-12-31", ultimo));
  ASSERT_TRUE(TextoAFecha(L"1900-01-01", primero));
  // Steps by day or by month stop at 2100-12-31 and at 1900-01-01 instead of leaving that range.
  EXPECT_EQ(FechaATexto(SumarDias(ultimo, 1)), L"2100-12-31");
  EXPECT_EQ(FechaATexto(SumarDias(ultimo, 7)), L"2100-12-31");
  EXPECT_EQ(FechaATexto(SumarMeses(ultimo, 1)), L"2100-12-31");
  EXPECT_EQ(FechaATexto(SumarDias(primero, -1)), L"1900-01-01");
  EXPECT_EQ(FechaATexto(SumarMeses(primero, -1)), L"1900-01-01");
  Fecha f{};
  ASSERT_TRUE(TextoAFecha(L"2024-01-31", f));
  // 31 January plus a month clamps to the last day of February in the leap year 2024.
  EXPECT_EQ(FechaATexto(SumarMeses(f, 1)), L"2024-02-29");
  // The grid starts on the Monday of the week holding the 1st. 1 February 2024 is a Thursday, so
  // the first cell is 29 January.
  EXPECT_EQ(FechaATexto(PrimeraCelda(2024, 2)), L"2024-01-29");
  EXPECT_EQ(FechaATexto(PrimeraCelda(2024, 4)), L"2024-04-01");  // a month that starts on a Monday
}

class CalendarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parks the real pointer far from the popup opened at (100, 100).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    // The connection is kept in conexion and cleared in TearDown before the popup is unloaded.
    conexion = Cal().Seleccion.Conectar([this](std::wstring t) { selecciones.push_back(t); });
  }
  void TearDown() override {
    // Restores the default clock in case a test installed a fake one.
    Reloj::Establecer({});
    conexion = {};
    if (InstanciaExiste<frmCalendario>()) Cal().Unload();
  }
  frmCalendario& Cal() { return Instancia<frmCalendario>(); }
  void Abrir(const std::wstring& fecha, bool sinFecha = false) {
    Cal().Mostrar(100, 100, 130, fecha, sinFecha);
    AsentarFocoX();
    ASSERT_TRUE(Cal().Abierto());
  }
  void TeclaCal(UINT vk) {
    Tecla(Cal().picCal.hWnd(), vk);
    DoEvents();
  }
  void ClicCal(int x, int y) {
    SendMessageW(Cal().picCal.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(Cal().picCal.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  COLORREF Pixel(int x, int y) { return PixelBuffer(Cal().picCal, x, y); }

  ConexionConAmbito conexion;
  std::vector<std::wstring> selecciones;
};

TEST_F(CalendarioTest, AbreEnLaFechaLeidaOEnHoy) {
  for (const wchar_t* t : {L"2024-02-29", L"29/02/2024", L"29.02.24"}) {
    Abrir(t);
    EXPECT_EQ(FechaATexto(Cal().FechaSeleccionada()), L"2024-02-29") << t;
    TeclaCal(VK_ESCAPE);
  }
  // An unreadable or empty text opens on today. Escape closes the popup without sending a
  // selection.
  for (const wchar_t* t : {L"31-02-2024", L"2024-13-01", L"1899-05-05", L""}) {
    Abrir(t);
    EXPECT_TRUE(MismoDia(Cal().FechaSeleccionada(), Hoy())) << t;
    TeclaCal(VK_ESCAPE);
  }
  EXPECT_TRUE(selecciones.empty());
}

TEST_F(CalendarioTest, ElUltimoDiaNoPasaDe2100) {
  struct Caso {
    const wchar_t* desde;
    std::vector<UINT> teclas;
    const wchar_t* esperado;
  } casos[] = {
      {L"2100-12-31", {VK_RIGHT}, L"2100-12-31"},
      {L"2100-12-28", {VK_DOWN}, L"2100-12-31"},
      {L"2100-12-15", {VK_NEXT}, L"2100-12-31"},
      {L"1900-01-01", {VK_LEFT}, L"1900-01-01"},
      {L"1900-01-05", {VK_UP, VK_PRIOR}, L"1900-01-01"},
      {L"2024-01-31", {VK_NEXT}, L"2024-02-29"},
  };
  for (auto& c : casos) {
    Abrir(c.desde);
    for (UINT k : c.teclas) TeclaCal(k);
    // Enter sends the highlighted day as text, so each case adds exactly one selection.
    TeclaCal(VK_RETURN);
    ASSERT_FALSE(selecciones.empty());
    EXPECT_EQ(selecciones.back(), c.esperado) << c.desde;
    Fecha f{};
    EXPECT_TRUE(TextoAFecha(selecciones.back(), f));  // what it returns its own reader accepts
  }
  EXPECT_EQ(selecciones.size(), std::size(casos));
}

TEST_F(CalendarioTest, MesEscritoConservaElDiaPosible) {
  Abrir(L"2024-01-31");
  Cal().txtMes.SetFocus();
  Cal().txtMes.Text(L"feb");
  Tecla(Cal().txtMes.hWnd(), VK_RETURN);
  DoEvents();
  EXPECT_EQ(FechaATexto(Cal().FechaSeleccionada()), L"2024-02-29");
  EXPECT_EQ(Cal().txtMes.Text(), L"Febrero");
  Cal().txtAnio.SetFocus();
  Cal().txtAnio.Text(L"99");
  Tecla(Cal().txtAnio.hWnd(), VK_RETURN);
  DoEvents();
  // Typing 99 gives 2099. That year is not a leap year, so 29 February becomes 28 February.
  EXPECT_EQ(FechaATexto(Cal().FechaSeleccionada()), L"2099-02-28");
  Cal().txtAnio.SetFocus();
  Cal().txtAnio.Text(L"1850");
  Tecla(Cal().txtAnio.hWnd(), VK_RETURN);
  DoEvents();
  // 1850 is refused: the year stays 2099 and the box is rewritten.
  EXPECT_EQ(Cal().AnioVisible(), 2099);
  EXPECT_EQ(Cal().txtAnio.Text(), L"2099");
}

TEST_F(CalendarioTest, BotonSiguienteEnDiciembreDe2100) {
  Abrir(L"2100-12-10");
  Cal().btnSig.DoClick();
  // The view moves to month 1 of 2100 while the selected date stays unchanged.
  EXPECT_EQ(Cal().MesVisible(), 1);
  EXPECT_EQ(Cal().AnioVisible(), 2100);
  EXPECT_EQ(FechaATexto(Cal().FechaSeleccionada()), L"2100-12-10");
  // A grey day of the following month, picked in the view of January 2100, is still a day of 2100.
  Abrir(L"2100-12-10");
  // Cells are 40 by 38 from the origin (8, 76), so this is the centre of column 6 in row 5, the
  // grid's last cell. The selection comes back clamped to 2100-12-31.
  ClicCal(8 + 40 * 6 + 20, 76 + 38 * 5 + 19);
  ASSERT_EQ(selecciones.size(), 1u);
  EXPECT_EQ(selecciones[0], L"2100-12-31");
}

TEST_F(CalendarioTest, LosBotonesMuestranSusAyudas) {
  Abrir(L"2024-06-15");
  HWND ayudas = Cal().VentanaAyudas(false);
  ASSERT_NE(ayudas, nullptr);
  // Four tools are expected in the popup's tooltip window.
  EXPECT_EQ(SendMessageW(ayudas, TTM_GETTOOLCOUNT, 0, 0), 4);
  EXPECT_EQ(Cal().btnAnio.ToolTipText(), L"Elegir el ano");
}

TEST_F(CalendarioTest, VistasYEscape) {
  Abrir(L"2024-06-15");
  Cal().btnAnio.DoClick();
  EXPECT_EQ(Cal().Vista(), 2);
  // The year view for 2024 starts at 2020, and one wheel notch up moves it back 12 years.
  EXPECT_EQ(Cal().InicioAnios(), 2020);
  SendMessageW(Cal().picCal.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(Cal().InicioAnios(), 2008);
  // Year cells are 93 by 57 with three per row, so row 3, column 1 is index 10, and 2008 + 10 =
  // 2018.
  ClicCal(8 + 93 + 40, 76 + 57 * 3 + 20);  // 2018
  EXPECT_EQ(Cal().Vista(), 1);
  EXPECT_EQ(Cal().AnioVisible(), 2018);
  TeclaCal(VK_ESCAPE);
  EXPECT_EQ(Cal().Vista(), 0);
  EXPECT_TRUE(Cal().Abierto());
  // The first Escape leaves the year view and the second closes the popup.
  TeclaCal(VK_ESCAPE);
  EXPECT_FALSE(Cal().Abierto());
  EXPECT_TRUE(selecciones.empty());
  Abrir(L"", true);
  // With sinFecha set, the click at (50, 330) selects an empty date.
  ClicCal(50, 330);
  EXPECT_EQ(selecciones, std::vector<std::wstring>{L""});
  Abrir(L"");
  ClicCal(50, 330);  // "Sin fecha" does nothing when not allowed
  EXPECT_TRUE(Cal().Abierto());
}

TEST_F(CalendarioTest, CeldaElegidaYHoy) {
  const Fecha hoy = Hoy();
  // Picks the day before today, or the day after on the 1st, so both days fall in the month that
  // opens.
  const Fecha otro = SumarDias(hoy, Day(hoy) > 1 ? -1 : 1);
  Abrir(FechaATexto(otro));
  const Fecha primera = PrimeraCelda(Year(hoy), Month(hoy));
  // A cell's index is its day's distance from the grid's first cell.
  const int celdaHoy = static_cast<int>(hoy.valor - primera.valor);
  const int celdaOtro = static_cast<int>(otro.valor - primera.valor);
  const POINT h = frmCalendario::OrigenCelda(0, celdaHoy), o = frmCalendario::OrigenCelda(0, celdaOtro);
  EXPECT_EQ(Pixel(o.x + 4, o.y + 4), RGB(67, 122, 252));
  EXPECT_EQ(Pixel(o.x + 38, o.y + 36), RGB(67, 122, 252));
  EXPECT_EQ(Pixel(h.x + 2, h.y + 10), RGB(11, 83, 148));   // today's frame
  EXPECT_EQ(Pixel(h.x + 38, h.y + 30), RGB(11, 83, 148));
  EXPECT_EQ(Pixel(h.x + 5, h.y + 5), RGB(255, 255, 255));  // not filled
  EXPECT_EQ(Pixel(h.x, h.y + 10), RGB(221, 221, 221));     // grid line
  EXPECT_EQ(Pixel(150, 2), RGB(11, 83, 148));              // header band
}

TEST_F(CalendarioTest, ReaperturaParaElMismoControl) {
  class frmDueno : public Form {
   public:
    frmDueno() : Form({.nombre = L"frmDueno", .ancho = 200, .alto = 100}) {}
    TextBox txtFecha{this, {.nombre = L"txtFecha", .x = 10, .y = 10, .ancho = 120, .alto = 24, .texto = L"2024-03-05"}};
  } f;
  f.Show();
  AsentarFocoX();
  uint64_t ahora = 5000000;
  // The fake clock makes the reopening window depend on exact milliseconds.
  Reloj::Establecer({.milisegundos = [&] { return ahora; }, .dormir = nullptr});
  Cal().MostrarParaControl(f.txtFecha);
  AsentarFocoX();
  ASSERT_TRUE(Cal().Abierto());
  TeclaCal(VK_RIGHT);
  TeclaCal(VK_RETURN);
  EXPECT_EQ(f.txtFecha.Text(), L"2024-03-06");
  ahora += 249;
  Cal().MostrarParaControl(f.txtFecha);
  // 249 ms after the selection, a call for the same control leaves the popup closed. At 250 ms it
  // opens again.
  EXPECT_FALSE(Cal().Abierto());
  ahora += 1;
  Cal().MostrarParaControl(f.txtFecha);
  EXPECT_TRUE(Cal().Abierto());
  SetForegroundWindow(f.hWnd());
  EXPECT_TRUE(BombearHasta([&] {
    // Each pump runs one tick of tmrCerrar, which closes the popup once it has lost the foreground
    // without adding a selection.
    PasoTimer(Cal().tmrCerrar);
    return !Cal().Abierto();
  })) << "the calendar stays open after losing the foreground";
  EXPECT_EQ(selecciones, std::vector<std::wstring>{L"2024-03-06"});
  f.Unload();
}

}  // namespace
