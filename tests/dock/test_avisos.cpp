// The dock's pop-up card and progress card, and its toasts: real windows on the test display,
// timers stepped by hand, screenshots saved for the gallery of the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Forms.h"
#include "ModuloDock.h"
#include "PruebaVentanas.h"
#include "frmNotificacion.h"
#include "frmPopUP.h"
#include "modInicio.h"

namespace {

using PruebaVentanas::GuardarCaptura;
using PruebaVentanas::PasoTimer;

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
    AgregarItemModulo(L"Declaraciones", L"D", L"", L"QNVDeclaraciones", 20, 1);
    AgregarItemModulo(L"Tarifas beta", L"T", L"", L"QNVTarifas", 3001, 1);
    AgregarItemFijo(kItemNormal, L"A", L"Ayuda", L"2", L"");
    // The finished card's pause passes at once.
    Reloj::Establecer({.milisegundos = nullptr, .dormir = [this](DWORD ms) { dormido_ += ms; }});
  }
  void TearDown() override {
    Reloj::Establecer({});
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

TEST_F(Avisos, LabelIsNotCentred) {
  frmPopUP& p = Instancia<frmPopUP>();
  NombreEmpresa = L"Agencia Andina";
  NombreUsuario = L"Ana";
  p.MostrarTexto(52, 0);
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
  for (int16_t porcentaje : {10, 50}) {
    MostrarProgresoModulo(1, porcentaje);
    EXPECT_TRUE(IsWindowVisible(Instancia<frmPopUP>().hWnd()));
    EXPECT_EQ(Instancia<frmPopUP>().ItemMostrado(), 1);
    EXPECT_EQ(Modulos[1].Progreso, porcentaje);
  }
  GuardarCaptura(Instancia<frmPopUP>().hWnd(), L"popup_progreso");

  MostrarProgresoModulo(1, 100);

  EXPECT_EQ(dormido_, 1000u) << "the finished card stays one second";
  EXPECT_EQ(Modulos[1].Progreso, 0);
  EXPECT_FALSE(IsWindowVisible(Instancia<frmPopUP>().hWnd()));
}

TEST_F(Avisos, ProgressOutsideOneToHundredHidesTheCard) {
  for (int16_t porcentaje : {0, 101, -5}) {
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
  EXPECT_EQ(r.left, m.Left + 8);
  EXPECT_EQ(r.top, m.TrabajoTop + m.TrabajoHeight - 108);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 100);
  EXPECT_EQ(GetWindowLongPtrW(n.hWnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "opaque once in place";

  n.MostrarNotificacion(0, L"Tarifas", L"Nueva tabla", L"10:32");
  Deslizar(n);
  EXPECT_EQ(Rectangulo(n.hWnd()).top, m.TrabajoTop + m.TrabajoHeight - 214);
  EXPECT_EQ(n.Notificacion(1).Hora, L"10:32");
  GuardarCaptura(n.hWnd(), L"toasts_dos");
}

TEST_F(Avisos, FourthToastDropsTheOldest) {
  frmNotificacion& n = Instancia<frmNotificacion>();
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

  PruebaVentanas::Clic(n.hWnd(), 150, 106 + 70);  // between the buttons: nothing
  EXPECT_EQ(n.NumNotif(), 3);
  PruebaVentanas::Clic(n.hWnd(), 160, 106 + 70);  // "Cerrar" of the middle card

  ASSERT_EQ(n.NumNotif(), 2);
  EXPECT_EQ(n.Notificacion(0).Titulo, L"uno");
  EXPECT_EQ(n.Notificacion(1).Titulo, L"tres");
  Deslizar(n);
  EXPECT_EQ(Rectangulo(n.hWnd()).bottom - Rectangulo(n.hWnd()).top, 206);
}

TEST_F(Avisos, PointerOverViewRepaintsItsColour) {
  frmNotificacion& n = Instancia<frmNotificacion>();
  n.MostrarNotificacion(-1, L"uno", L"", L"");
  Deslizar(n);
  SendMessageW(n.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 70));
  EXPECT_EQ(n.BotonHover(), 1);
  EXPECT_EQ(PruebaVentanas::PixelVentana(n.hWnd(), 72, 72), RGB(0x9A, 0x7A, 0xDE));
}

// "Ver" opens the module the card names, and nothing for a card that names none.
TEST_F(Avisos, ViewOpensOnlyTheNamedModule) {
  frmNotificacion& n = Instancia<frmNotificacion>();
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
}

}  // namespace
