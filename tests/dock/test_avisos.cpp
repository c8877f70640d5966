// The dock's pop-up card and progress card, and its toasts: real windows on the test display,
// timers stepped by hand, screenshots saved for the gallery of the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnlacesDock.h"
#include "Forms.h"
#include "ModuloDock.h"
#include "PruebaVentanas.h"
#include "frmNotificacion.h"
#include "frmPopUP.h"
#include "modInicio.h"

namespace {

using PruebaVentanas::GuardarCaptura;
using PruebaVentanas::PasoTimer;

// A failed GetWindowRect leaves the zeroed rectangle.
RECT Rectangulo(HWND ventana) {
  RECT r{};
  GetWindowRect(ventana, &r);
  return r;
}

// A dock table of two module items and one built-in item, on the primary monitor.
class Avisos : public testing::Test {
 protected:
  void SetUp() override {
    CargarMonitores();
    CargarHerramientas();
    Modulos.clear();
    // Items 0 and 1 are modules, and item 2 is the built-in "2".
    AgregarItemModulo(L"Declaraciones", L"D", L"", L"QNVDeclaraciones", 20, 1);
    AgregarItemModulo(L"Tarifas beta", L"T", L"", L"QNVTarifas", 3001, 1);
    AgregarItemFijo(kItemNormal, L"A", L"Ayuda", L"2", L"");
    // The finished card's pause passes at once.
    Reloj::Establecer({.milisegundos = nullptr, .dormir = [this](DWORD ms) { dormido_ += ms; }});
  }
  void TearDown() override {
    // Restores the default clock, the links, the internal flag and the dock's item tables, so no
    // test sees another's.
    Reloj::Establecer({});
    EnlacesDock::Actuales() = {};
    UsuarioInterno = false;
    if (InstanciaExiste<frmPopUP>()) Instancia<frmPopUP>().Unload();
    if (InstanciaExiste<frmNotificacion>()) Instancia<frmNotificacion>().Unload();
    CargarHerramientas();
    Modulos.clear();
    TablasItemsListas = false;
  }

  DWORD dormido_ = 0;
};

TEST_F(Avisos, CardIsCentredOnTheItemRow) {
  frmPopUP& p = Instancia<frmPopUP>();
  // The card opens at the x given, with its top 288 set 12 px above the y passed. It is 208 × 68,
  // and it neither activates nor takes the foreground.
  p.MostrarModulo(0, 52, 300);

  const RECT r = Rectangulo(p.hWnd());
  EXPECT_EQ(r.left, 52);
  EXPECT_EQ(r.top, 288);
  EXPECT_EQ(r.right - r.left, 208);
  EXPECT_EQ(r.bottom - r.top, 68);
  EXPECT_TRUE(IsWindowVisible(p.hWnd()));
  EXPECT_NE(GetWindowLongPtrW(p.hWnd(), GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
  EXPECT_NE(GetForegroundWindow(), p.hWnd());
  GuardarCaptura(p.hWnd(), L"popup_tarjeta");
}

// The beta badge sits on the icon's top-left corner of a beta module's card only.
TEST_F(Avisos, CardShowsTheBetaBadgeOfABetaModule) {
  const COLORREF naranja = RGB(0xE8, 0x60, 0x0A);
  // The orange points at (5, 10) and (52, 6), and the white pixels in the band x 14–44, y 0–6,
  // appear on item 1's card and not on item 0's.
  for (const int16_t item : {0, 1}) {
    SCOPED_TRACE(item);
    frmPopUP& p = Instancia<frmPopUP>();
    p.MostrarModulo(item, 52, 300);
    const bool beta = item == 1;
    EXPECT_EQ(PruebaVentanas::PixelVentana(p.hWnd(), 5, 10) == naranja, beta);
    EXPECT_EQ(PruebaVentanas::PixelVentana(p.hWnd(), 52, 6) == naranja, beta);
    int blancos = 0;
    for (int x = 14; x <= 44; ++x) {
      for (int y = 0; y <= 6; ++y) blancos += PruebaVentanas::PixelVentana(p.hWnd(), x, y) == RGB(255, 255, 255);
    }
    EXPECT_EQ(blancos > 0, beta) << "the white letters of \"BETA\"";
    if (beta) GuardarCaptura(p.hWnd(), L"popup_tarjeta_beta");
  }
}

// A click on an item's card opens the item and hides the card.
TEST_F(Avisos, ClickOnTheCardOpensTheItemAndHidesIt) {
  std::vector<int> abiertas;
  EnlacesDock::Actuales().AbrirVentanaInterna = [&abiertas](int numero) { abiertas.push_back(numero); };
  frmPopUP& p = Instancia<frmPopUP>();
  p.MostrarModulo(2, 52, 300);
  ASSERT_TRUE(IsWindowVisible(p.hWnd()));

  PruebaVentanas::Clic(p.hWnd(), 100, 30);

  // Item 2's target "2" opens internal window 2.
  EXPECT_EQ(abiertas, std::vector<int>{2}) << "the built-in item \"2\"";
  EXPECT_FALSE(IsWindowVisible(p.hWnd()));
}

// Internal staff see the agency's and their own ids on the label.
TEST_F(Avisos, LabelShowsTheIdsToInternalStaff) {
  NombreEmpresa = L"Agencia Andina";
  NombreUsuario = L"Ana";
  IdEmpresa = 7;
  IdUsuario = 31;
  const struct {
    bool interno;
    const wchar_t* empresa;
    const wchar_t* usuario;
  } casos[] = {{false, L"Agencia Andina", L"Ana"}, {true, L"Agencia Andina (7)", L"Ana (31)"}};
  for (const auto& caso : casos) {
    UsuarioInterno = caso.interno;
    const LineasEtiqueta lineas = TextoEtiqueta();
    EXPECT_EQ(lineas.empresa, caso.empresa);
    EXPECT_EQ(lineas.usuario, caso.usuario);
  }
  Instancia<frmPopUP>().MostrarTexto(52, 0);
  GuardarCaptura(Instancia<frmPopUP>().hWnd(), L"popup_etiqueta_interna");
}

TEST_F(Avisos, LabelIsNotCentred) {
  frmPopUP& p = Instancia<frmPopUP>();
  NombreEmpresa = L"Agencia Andina";
  NombreUsuario = L"Ana";
  p.MostrarTexto(52, 0);
  // The label stays at the y given, 0, is 220 × 44, and shows no item (−1).
  const RECT r = Rectangulo(p.hWnd());
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 220);
  EXPECT_EQ(r.bottom - r.top, 44);
  EXPECT_EQ(p.ItemMostrado(), -1);
  PruebaVentanas::Clic(p.hWnd(), 20, 20);
  EXPECT_TRUE(IsWindowVisible(p.hWnd())) << "a click on the label does nothing";
}

TEST_F(Avisos, ProgressShowsTheCardAndHidesItAfterTheLast) {
  std::vector<int16_t> mostrados;
  // The bar's track runs from x 68 to 198 at y 52..57; at 10 % it is filled to x 81, at 50 % to 133.
  const COLORREF lleno = RGB(0x7C, 0x6D, 0xFA);
  const COLORREF pista = RGB(0x25, 0x25, 0x45);
  // At 10 % the fill ends at x 81, so x 120 is still track; at 50 % it reaches 133, so x 120 is
  // filled. x 75 is filled and x 190 is track at both.
  for (int16_t porcentaje : {10, 50}) {
    MostrarProgresoModulo(1, porcentaje);
    const HWND tarjeta = Instancia<frmPopUP>().hWnd();
    EXPECT_TRUE(IsWindowVisible(tarjeta));
    EXPECT_EQ(Instancia<frmPopUP>().ItemMostrado(), 1);
    EXPECT_EQ(Modulos[1].Progreso, porcentaje);
    EXPECT_EQ(PruebaVentanas::PixelVentana(tarjeta, 75, 55), lleno) << porcentaje;
    EXPECT_EQ(PruebaVentanas::PixelVentana(tarjeta, 120, 55), porcentaje == 50 ? lleno : pista) << porcentaje;
    EXPECT_EQ(PruebaVentanas::PixelVentana(tarjeta, 190, 55), pista) << porcentaje;
  }
  GuardarCaptura(Instancia<frmPopUP>().hWnd(), L"popup_progreso");

  // At 100 % the card waits one second through the dormir hook, then resets progress to 0 and
  // hides.
  MostrarProgresoModulo(1, 100);

  EXPECT_EQ(dormido_, 1000u) << "the finished card stays one second";
  EXPECT_EQ(Modulos[1].Progreso, 0);
  EXPECT_FALSE(IsWindowVisible(Instancia<frmPopUP>().hWnd()));
}

TEST_F(Avisos, ProgressOutsideOneToHundredHidesTheCard) {
  for (int16_t porcentaje : {0, 101, -5}) {
    // The card is first shown at 40 % so that the hide can be seen.
    MostrarProgresoModulo(0, 40);
    MostrarProgresoModulo(0, porcentaje);
    EXPECT_FALSE(IsWindowVisible(Instancia<frmPopUP>().hWnd())) << porcentaje;
    EXPECT_EQ(Modulos[0].Progreso, porcentaje) << "the value is kept and draws no bar";
  }
  MostrarProgresoModulo(7, 50);  // no such module: nothing happens
  EXPECT_FALSE(IsWindowVisible(Instancia<frmPopUP>().hWnd()));
}

// Lets the slide run to its end; returns the number of steps it took.
int Deslizar(frmNotificacion& n) {
  int pasos = 0;
  while (n.Animando() && pasos < 100) {
    PasoTimer(n.tmrAnim);
    ++pasos;
  }
  return pasos;
}

TEST_F(Avisos, ToastSlidesInBesideTheDockAboveTheWorkAreaBottom) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  n.MostrarNotificacion(-1, L"Declaración aceptada", L"DIAN aceptó la 1234", L"");

  EXPECT_EQ(n.Notificacion(0).Hora, L"hace un momento");
  EXPECT_EQ(Deslizar(n), 14) << "13 moving steps over 308 px and one that snaps to the target";
  const InfoMonitor& m = MonitorElegido();
  const RECT r = Rectangulo(n.hWnd());
  // The toast is 8 px in from the monitor's left, and its bottom is 8 px above the work area's
  // bottom: 100 + 8 = 108.
  EXPECT_EQ(r.left, m.Left + 8);
  EXPECT_EQ(r.top, m.TrabajoTop + m.TrabajoHeight - 108);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 100);
  EXPECT_EQ(GetWindowLongPtrW(n.hWnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "opaque once in place";

  n.MostrarNotificacion(0, L"Tarifas", L"Nueva tabla", L"10:32");
  Deslizar(n);
  // Two stacked cards take 100 + 6 + 100 = 206 px, and the 8 px margin brings it to 214.
  EXPECT_EQ(Rectangulo(n.hWnd()).top, m.TrabajoTop + m.TrabajoHeight - 214);
  EXPECT_EQ(n.Notificacion(1).Hora, L"10:32");
  GuardarCaptura(n.hWnd(), L"toasts_dos");
}

TEST_F(Avisos, FourthToastDropsTheOldest) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  // At most three are kept, so the fourth drops "uno", the oldest.
  for (const wchar_t* t : {L"uno", L"dos", L"tres", L"cuatro"}) n.MostrarNotificacion(-1, t, L"", L"");
  ASSERT_EQ(n.NumNotif(), 3);
  EXPECT_EQ(n.Notificacion(0).Titulo, L"dos");
  EXPECT_EQ(n.Notificacion(2).Titulo, L"cuatro");
}

TEST_F(Avisos, TopToastLeavesAfterFiveSecondsOfRest) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  n.MostrarNotificacion(-1, L"uno", L"", L"");
  n.MostrarNotificacion(-1, L"dos", L"", L"");
  PasoTimer(n.tmrNotif);
  EXPECT_EQ(n.TicsVisibles(), 0) << "the countdown waits while the stack slides";
  Deslizar(n);
  // After the slide, 49 ticks keep both cards, and the 50th removes the top one.
  for (int i = 0; i < 49; ++i) PasoTimer(n.tmrNotif);
  EXPECT_EQ(n.NumNotif(), 2);
  PasoTimer(n.tmrNotif);
  ASSERT_EQ(n.NumNotif(), 1);
  EXPECT_EQ(n.Notificacion(0).Titulo, L"uno") << "the newest leaves first";
  EXPECT_TRUE(n.Animando()) << "the smaller stack slides in again";
}

TEST_F(Avisos, CloseOnTheMiddleCardRemovesExactlyThatOne) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  for (const wchar_t* t : {L"uno", L"dos", L"tres"}) n.MostrarNotificacion(-1, t, L"", L"");
  Deslizar(n);

  // The second card starts at y 106 (the first card's 100 px plus a 6 px gap), and its buttons are
  // 70 px into it.
  PruebaVentanas::Clic(n.hWnd(), 150, 106 + 70);  // between the buttons: nothing
  EXPECT_EQ(n.NumNotif(), 3);
  PruebaVentanas::Clic(n.hWnd(), 160, 106 + 70);  // "Cerrar" of the middle card

  ASSERT_EQ(n.NumNotif(), 2);
  EXPECT_EQ(n.Notificacion(0).Titulo, L"uno");
  EXPECT_EQ(n.Notificacion(1).Titulo, L"tres");
  Deslizar(n);
  // Two cards remain: 100 + 6 + 100 = 206 px.
  EXPECT_EQ(Rectangulo(n.hWnd()).bottom - Rectangulo(n.hWnd()).top, 206);
}

TEST_F(Avisos, PointerOverViewRepaintsItsColour) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  n.MostrarNotificacion(-1, L"uno", L"", L"");
  Deslizar(n);
  // (70, 70) lies on the first card's button row; button 1 becomes the hover button and is
  // repainted.
  SendMessageW(n.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 70));
  EXPECT_EQ(n.BotonHover(), 1);
  EXPECT_EQ(PruebaVentanas::PixelVentana(n.hWnd(), 72, 72), RGB(0x9A, 0x7A, 0xDE));
}

// "Ver" opens the module the card names, and nothing for a card that names none.
TEST_F(Avisos, ViewOpensOnlyTheNamedModule) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  // Scripts each message box to answer vbOK and records the boxes shown.
  PruebaVentanas::GuionMensajes mensajes({vbOK});
  n.MostrarNotificacion(-1, L"Aviso general", L"", L"");
  Deslizar(n);
  PruebaVentanas::Clic(n.hWnd(), 100, 70);
  EXPECT_EQ(n.NumNotif(), 0);
  EXPECT_TRUE(mensajes.Mostrados().empty()) << "no module was checked";

  n.MostrarNotificacion(2, L"Ayuda", L"", L"");  // a built-in item is no module
  Deslizar(n);
  PruebaVentanas::Clic(n.hWnd(), 100, 70);
  EXPECT_EQ(n.NumNotif(), 0);
  EXPECT_TRUE(mensajes.Mostrados().empty());

  // The module of item 0 runs with its window minimised: "Ver" brings it back.
  const HWND ventana = CreateWindowExW(0, L"STATIC", L"Declaraciones", WS_OVERLAPPEDWINDOW, 300, 200, 300, 200, nullptr,
                                       nullptr, nullptr, nullptr);
  ShowWindow(ventana, SW_MINIMIZE);
  const int16_t k = IndiceModuloDeId(0);
  ASSERT_GE(k, 0);
  Modulos[k].hWnd = ventana;
  Modulos[k].Listo = true;
  n.MostrarNotificacion(0, L"Declaraciones", L"Lista", L"");
  Deslizar(n);
  ASSERT_TRUE(IsIconic(ventana));
  PruebaVentanas::Clic(n.hWnd(), 100, 70);
  EXPECT_FALSE(IsIconic(ventana)) << "the module's window was opened";
  EXPECT_EQ(n.NumNotif(), 0);
  DestroyWindow(ventana);
}

}  // namespace
