// The dock window on the test display: its place as an application bar, its items from the
// local cloud's "Modulos_Usuario_TB", hit tests, scrolling, hover and pressed states by
// pixels, the menus through WM_COMMAND and the remembered state of the tools group.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "Apoyo.h"
#include "ApoyoDock.h"
#include "App.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "HostsNube.h"
#include "ModuloDock.h"
#include "ModuloDockVentana.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Veces.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "modApps.h"
#include "modInicio.h"

using namespace ApoyoDock;
using namespace PruebaVentanas;

namespace {

// Groups A, B and A again (in other capitals), a row the dock leaves out, and a beta.
const std::vector<std::wstring> kFilasMezcladas = {
    L"20~I&D Aduana~Operación~#FF0000~3",
    L"0~Fantasma~Operación~#000000~1",
    L"31~Facturación~Administración~#00FF00~1",
    L"3001~Beta~OPERACIÓN~#0000FF~2",
};

COLORREF Web(int32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

void BorrarAjuste(const std::wstring& seccion) {
  if (GetSetting(L"Quenvaro", seccion, seccion == L"Tools" ? L"Estado" : L"Numero", L"-") != L"-")
    DeleteSetting(L"Quenvaro", seccion);
}

class Dock : public ::testing::Test {
 protected:
  void SetUp() override {
    UsarMonitores();
    IdUsuario = 15;
    UsuarioInterno = false;
    AbrirBaseConfig(carpeta_.Ruta());
    BaseConfig->Ejecutar(L"INSERT INTO Apps (ID_App, Nombre, Version) VALUES (20, 'Aduana.exe', '3'), "
                         L"(31, 'Mod.v2.exe', '1');");
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kCanal.clave, L"canal.quenvaro.test");
    BorrarAjuste(L"Tools");
    BorrarAjuste(L"Monitor");
    GrabarEnlaces(llamadas_);
  }

  void TearDown() override {
    if (InstanciaExiste<frmLanzador>() && Instancia<frmLanzador>().Loaded()) Instancia<frmLanzador>().Unload();
    QuitarAppBar();
    EnlacesDock::Actuales() = {};
    if (!ruta_.empty()) NubeLocal::QuitarFalla(ruta_);
    ClienteNube.reset();
    BaseConfig->Cerrar();
  }

  // The dock loaded as the sign-in loads it, with the modules of the given rows.
  frmLanzador& Cargar(const std::vector<std::wstring>& filas = kFilasMezcladas) {
    if (!ruta_.empty()) NubeLocal::QuitarFalla(ruta_);
    ruta_ = ServirTabla(kColumnasModulos, filas).ruta;
    frmLanzador& dock = Instancia<frmLanzador>();
    dock.Show();
    dock.CargarModulos();
    return dock;
  }

  COLORREF Buffer(const frmLanzador& dock, int x, int y) const { return GetPixel(dock.HdcBuffer(), x, y); }

  CarpetaTemporal carpeta_;
  std::wstring ruta_;
  Llamadas llamadas_;
};

TEST_F(Dock, SeRegistraComoBarraEnElBordeIzquierdoDelMonitorElegido) {
  frmLanzador& dock = Cargar();
  const InfoMonitor& mon = Monitores[0];
  EXPECT_TRUE(AppBarActiva());
  APPBARDATA otra{};
  otra.cbSize = sizeof(otra);
  otra.hWnd = dock.hWnd();
  EXPECT_FALSE(SHAppBarMessage(ABM_NEW, &otra)) << "the shell holds the dock as a bar already";
  RECT barra{}, ventana{};
  RectanguloAppBar(barra);
  GetWindowRect(dock.hWnd(), &ventana);
  const RECT esperado{mon.Left, mon.TrabajoTop, mon.Left + 48, mon.TrabajoTop + mon.TrabajoHeight};
  EXPECT_TRUE(EqualRect(&barra, &esperado));
  EXPECT_TRUE(EqualRect(&ventana, &esperado)) << ventana.left << "," << ventana.top << " " << ventana.right << ","
                                              << ventana.bottom;
  EXPECT_EQ(dock.AnchoDock(), 48);
  const LONG_PTR ex = GetWindowLongPtrW(dock.hWnd(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(dock.hWnd(), GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  EXPECT_EQ(ArgumentosDock, L"/dock=" + std::to_wstring(reinterpret_cast<INT_PTR>(dock.hWnd())) + L" /wx=" +
                                std::to_wstring(mon.Left + 48) + L" /wy=" + std::to_wstring(mon.TrabajoTop) + L" /ww=" +
                                std::to_wstring(mon.TrabajoLeft + mon.TrabajoWidth - mon.Left - 48) + L" /wh=" +
                                std::to_wstring(mon.TrabajoHeight));
  EXPECT_FALSE(dock.mnuSelMon.Enabled()) << "one monitor: nothing to choose";
  EXPECT_NE(Buffer(dock, 24, 21), Web(0x1E1E3A)) << "the logo icon in the middle of its area";
  EXPECT_EQ(Buffer(dock, 4, 2), Web(0x1E1E3A));
}

TEST_F(Dock, LosModulosLleganEnSusGruposSinReordenar) {
  Cargar();
  ASSERT_EQ(NumItems(), 6);
  EXPECT_EQ(Items[0].Texto, L"I&D Aduana");
  EXPECT_EQ(Items[1].Texto, L"Facturación");
  EXPECT_EQ(Items[2].Texto, L"Beta");
  EXPECT_EQ(Items[3].Texto, L"Pagina DIAN");
  EXPECT_EQ(Items[4].Texto, L"Calculadora");
  EXPECT_EQ(Items[5].Texto, L"Ayuda") << "no user switch for an agency's own user";
  EXPECT_EQ(Items[3].Tipo, kItemWeb);

  ASSERT_EQ(NumModulos(), 3);
  const std::pair<std::wstring, std::wstring> claves[] = {
      {L"QNVAduana", App::Path() + L"\\Aduana.exe"},
      {L"QNVMod.v2", App::Path() + L"\\Mod.v2.exe"},
      {L"QNVvacio3001", L""},
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Modulos[k].IndiceItem, k);
    EXPECT_EQ(Modulos[k].Clave, claves[k].first);
    EXPECT_EQ(Modulos[k].Ruta, claves[k].second);
    EXPECT_EQ(Items[k].Destino, claves[k].second);
    EXPECT_TRUE(EsItemModulo(k));
    EXPECT_EQ(IndiceModuloDeId(k), k);
    EXPECT_EQ(DatosAppItem[k].Clave, claves[k].first);
    EXPECT_FALSE(Items[k].hIcono) << "no program file: the glyph is drawn";
  }
  EXPECT_EQ(DatosAppItem[2].Id, 3001);
  EXPECT_EQ(DatosAppItem[2].Version, 2);
  EXPECT_FALSE(EsItemModulo(3));
  EXPECT_EQ(IndiceModuloDeId(3), -1);

  ASSERT_EQ(NumGrupos(), 3);
  EXPECT_EQ(Grupos[0].Nombre, L"Operación");
  EXPECT_EQ(Grupos[0].Color, 0xFF0000) << "the second row's colour is ignored";
  EXPECT_EQ(Grupos[0].Primero, 0);
  EXPECT_EQ(Grupos[0].Cantidad, 2) << "the later row in other capitals counts in the first group";
  EXPECT_EQ(Grupos[1].Nombre, L"Administración");
  EXPECT_EQ(Grupos[1].Color, 0x00FF00);
  EXPECT_EQ(GrupoDeItem(1), 0) << "the dock does not sort: the first group's run covers the second's item";
  EXPECT_EQ(GrupoDeItem(2), -1);
  EXPECT_EQ(Grupos[2].Nombre, L"TOOLS");
  EXPECT_EQ(Grupos[2].Color, 0x2ECC40);
  EXPECT_EQ(Grupos[2].Primero, 3);
  EXPECT_EQ(Grupos[2].Cantidad, 3);
  EXPECT_TRUE(Grupos[2].EsHerramientas);
  EXPECT_TRUE(Grupos[2].Colapsado) << "collapsed until the user opens it";
}

TEST_F(Dock, LaNubeLocalDaLosModulosDelUsuario) {
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(NubeLocal::kPasarela, L"qnv");
  UsuarioInterno = true;
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Show();
  dock.CargarModulos();
  ASSERT_EQ(NumGrupos(), 3);
  EXPECT_EQ(Grupos[0].Nombre, L"Administración");
  EXPECT_EQ(Grupos[0].Color, 0x2DA44E);
  EXPECT_EQ(Grupos[0].Cantidad, 1);
  EXPECT_EQ(Grupos[1].Nombre, L"Operación");
  EXPECT_EQ(Grupos[1].Cantidad, 2);
  ASSERT_EQ(NumItems(), 7);
  EXPECT_EQ(Items[1].Texto, L"Declaraciones");
  EXPECT_EQ(Modulos[1].Clave, L"QNVAduana") << "app 20 is installed here as Aduana.exe";
  EXPECT_EQ(Items[5].Texto, L" Cambiar Usuario") << "the agency's internal staff may switch";
  EXPECT_EQ(Items[5].Destino, L"1");

  // Open the tools and hover the second module: the picture of the dock.
  SendMessageW(dock.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM(10, dock.AltoCliente() - dock.Metricas().AltoPie - 5));
  SendMessageW(dock.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, dock.AltoCliente() - dock.Metricas().AltoPie - 5));
  ASSERT_FALSE(Grupos[2].Colapsado);
  SendMessageW(dock.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 46 + 18 + 44 + 18 + 22));
  EXPECT_EQ(dock.IndiceHover(), 1);
  EXPECT_FALSE(GuardarCaptura(dock.hWnd(), L"dock-hover").empty());
}

TEST_F(Dock, SinRespuestaDeLaPasarelaSeDiceYQuedanLasHerramientas) {
  ruta_ = ServirTabla(kColumnasModulos, {}).ruta;
  const int falla = NubeLocal::ArmarFalla(ruta_, L"\"tipo\":\"estado\",\"estado\":500");
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Show();
  GuionMensajes guion({vbOK});
  dock.CargarModulos();
  ASSERT_EQ(guion.Mostrados().size(), 1u) << "a list that did not read is said, not shown as an empty one";
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Módulos no disponibles");
  // An empty list leaves the same dock: the served fault shows that the gateway failed.
  EXPECT_GT(NubeLocal::VecesServida(falla), 0u) << "the dock got the failure";
  EXPECT_EQ(NumModulos(), 0);
  ASSERT_EQ(NumItems(), 3);
  ASSERT_EQ(NumGrupos(), 1);
  EXPECT_EQ(Grupos[0].Nombre, L"TOOLS");
}

TEST_F(Dock, LaPruebaDePuntosSigueLaColumna) {
  frmLanzador& dock = Cargar();
  const MetricasDock& m = dock.Metricas();
  ASSERT_EQ(m.AltoLogo, 42);
  // Header of the first group at 46, its items at 64 and 108, the item without a group at 152.
  EXPECT_EQ(dock.GrupoEnPunto(50), 0);
  EXPECT_EQ(dock.ItemEnPunto(50), -1);
  EXPECT_EQ(dock.ItemEnPunto(64), 0);
  EXPECT_EQ(dock.ItemEnPunto(107), 0);
  EXPECT_EQ(dock.ItemEnPunto(108), 1);
  EXPECT_EQ(dock.ItemEnPunto(160), 2);
  EXPECT_EQ(dock.ItemEnPunto(200), -1);
  EXPECT_EQ(dock.ItemEnPunto(20), -1) << "the logo";
  EXPECT_EQ(dock.AltoContenido(), 196 - 46 + 8);

  // The tools block: its header alone while collapsed, right above the bottom strip.
  const int tope = dock.AltoCliente() - m.AltoPie - m.AltoCabecera;
  EXPECT_EQ(dock.AltoHerramientas(), m.AltoCabecera);
  EXPECT_EQ(dock.ItemEnPuntoGrupo(tope + 3), -102);
  EXPECT_EQ(dock.ItemEnPuntoGrupo(tope - 1), -1);
  Clic(dock.hWnd(), 10, tope + 3);
  EXPECT_FALSE(Grupos[2].Colapsado);
  ASSERT_EQ(dock.AltoHerramientas(), m.AltoCabecera + 3 * m.AltoItemDock);
  const int abierto = dock.AltoCliente() - m.AltoPie - dock.AltoHerramientas();
  EXPECT_EQ(dock.ItemEnPuntoGrupo(abierto + m.AltoCabecera), 3);
  EXPECT_EQ(dock.ItemEnPuntoGrupo(abierto + m.AltoCabecera + 2 * m.AltoItemDock + 5), 5);
  int y = 0;
  EXPECT_EQ(dock.ItemEnLista(4), abierto + m.AltoCabecera + m.AltoItemDock + Monitores[0].TrabajoTop);
  EXPECT_FALSE(dock.RectanguloItem(4, y));
  ASSERT_TRUE(dock.RectanguloItem(1, y));
  EXPECT_EQ(y, 108 + Monitores[0].TrabajoTop);

  // A built-in item opens on release; "Ayuda" is the web portal window.
  Clic(dock.hWnd(), 10, abierto + m.AltoCabecera + 2 * m.AltoItemDock + 5);
  EXPECT_EQ(llamadas_.ventanaInterna, std::vector<int>{2});

  // Collapsing a group of the group area hides the items in its run.
  Clic(dock.hWnd(), 10, 50);
  EXPECT_TRUE(Grupos[0].Colapsado);
  EXPECT_EQ(dock.ItemEnPunto(70), 2);
  EXPECT_TRUE(llamadas_.abrirModulo.empty());
}

TEST_F(Dock, ElCursorYElBotonPintanElItem) {
  frmLanzador& dock = Cargar();
  SendMessageW(dock.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 86));
  EXPECT_EQ(dock.IndiceHover(), 0);
  EXPECT_EQ(Buffer(dock, 4, 86), Web(0x2A2A50));
  EXPECT_EQ(Buffer(dock, 1, 86), Web(0x7C6DFA)) << "the accent bar";
  EXPECT_EQ(Buffer(dock, 4, 130), Web(0x16162A)) << "the next item stays plain";
  EXPECT_EQ(PixelVentana(dock.hWnd(), 4, 86), Web(0x2A2A50)) << "the buffer reached the screen";
  const int x = Monitores[0].Left + 48 + 4;
  ASSERT_EQ(llamadas_.popup.size(), 1u);
  EXPECT_EQ(llamadas_.popup[0], L"modulo 0 " + std::to_wstring(x) + L" " + std::to_wstring(64 + Monitores[0].TrabajoTop));

  SendMessageW(dock.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 86));
  EXPECT_EQ(dock.IndicePresionado(), 0);
  EXPECT_EQ(Buffer(dock, 4, 86), Web(0x3A3A6A));
  // Released anywhere, the pressed module opens.
  SendMessageW(dock.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(700, 900));
  EXPECT_EQ(dock.IndicePresionado(), -1);
  EXPECT_EQ(llamadas_.abrirModulo, std::vector<int>{0});
  EXPECT_EQ(Buffer(dock, 4, 86), Web(0x2A2A50));

  // Over the header the card goes; over the logo its text label shows.
  SendMessageW(dock.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 50));
  EXPECT_EQ(dock.IndiceHover(), -1);
  EXPECT_EQ(llamadas_.popup.back(), L"ocultar");
  SendMessageW(dock.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(dock.IndiceHover(), -99);
  EXPECT_EQ(llamadas_.popup.back(), L"texto " + std::to_wstring(Monitores[0].TrabajoLeft + 52) + L" " +
                                        std::to_wstring(Monitores[0].TrabajoTop));
  EXPECT_TRUE(dock.tmrHide.Enabled());

  // The pointer is elsewhere: three ticks of the timer clear the hover.
  SetCursorPos(Monitores[0].Left + 900, 500);
  for (int i = 0; i < 3; ++i) PasoTimer(dock.tmrHide);
  EXPECT_EQ(dock.IndiceHover(), -1);
  EXPECT_FALSE(dock.tmrHide.Enabled());
}

TEST_F(Dock, LasMarcasDeUnModuloSePintanSobreSuItem) {
  frmLanzador& dock = Cargar();
  // Item 0 (id 20) at y 64, item 2 (id 3001) at y 152: only the beta carries the orange tag
  // that overhangs its icon's top right corner.
  EXPECT_EQ(Buffer(dock, 11, 152 + 11), Web(0xE8600A));
  EXPECT_NE(Buffer(dock, 11, 64 + 11), Web(0xE8600A));

  struct Caso {
    int16_t insignia;
    bool pildora;  // the left end of a pill reaches x 34
    bool circulo;
  };
  for (const Caso& c : {Caso{12, true, true}, Caso{9, false, true}, Caso{0, false, false}}) {
    SCOPED_TRACE(c.insignia);
    Modulos[0].Insignia = c.insignia;
    dock.Redibujar();
    EXPECT_EQ(Buffer(dock, 34, 74) == Web(0xDD2222), c.pildora);
    EXPECT_EQ(Buffer(dock, 44, 68) == Web(0xDD2222), c.circulo);
  }

  // A progress of 100 fills the bar below the raised icon; 50 half of it; 0 and 101 none.
  struct Progreso {
    int32_t valor;
    int32_t izquierda;
    int32_t derecha;
  };
  for (const Progreso& p : {Progreso{100, 0x7C6DFA, 0x7C6DFA}, Progreso{50, 0x7C6DFA, 0x252545},
                            Progreso{0, 0x16162A, 0x16162A}, Progreso{101, 0x16162A, 0x16162A}}) {
    SCOPED_TRACE(p.valor);
    Modulos[0].Progreso = p.valor;
    dock.Redibujar();
    EXPECT_EQ(Buffer(dock, 6, 94), Web(p.izquierda));
    EXPECT_EQ(Buffer(dock, 42, 94), Web(p.derecha));
  }

  // A module that announced itself gets the green dot at the bottom of its item.
  EXPECT_NE(Buffer(dock, 24, 104), Web(0x2ECC40));
  Modulos[0].Listo = true;
  dock.Redibujar();
  EXPECT_EQ(Buffer(dock, 24, 104), Web(0x2ECC40));
}

TEST_F(Dock, LaRuedaDesplazaLaListaLarga) {
  std::vector<std::wstring> filas;
  for (int i = 0; i < 30; ++i) filas.push_back(std::to_wstring(100 + i) + L"~Módulo " + std::to_wstring(i) + L"~G~#123456~1");
  frmLanzador& dock = Cargar(filas);
  const MetricasDock& m = dock.Metricas();
  const int visible = dock.AltoCliente() - m.AltoPie - dock.AltoHerramientas() - m.AltoLogo;
  ASSERT_EQ(dock.DesplazamientoMaximo(), 18 + 30 * 44 + 8 - visible);
  EXPECT_EQ(Buffer(dock, 45, m.AltoLogo + 6), Web(0x7C6DFA)) << "the thumb at the top";

  SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(dock.Desplazamiento(), 360);
  // The header has scrolled away; item k lies at 46 - 360 + 18 + 44 k.
  EXPECT_EQ(dock.ItemEnPunto(64), (64 - 46 + 360 - 18) / 44);
  for (int i = 0; i < 10; ++i) SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(dock.Desplazamiento(), dock.DesplazamientoMaximo());
  EXPECT_EQ(Buffer(dock, 45, m.AltoLogo + visible - 6), Web(0x7C6DFA)) << "the thumb at the bottom";
  SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(dock.Desplazamiento(), dock.DesplazamientoMaximo() - 360);

  // Opening the tools keeps the place; collapsing a group goes back to the top.
  const int32_t antes = dock.Desplazamiento();
  Clic(dock.hWnd(), 10, dock.AltoCliente() - m.AltoPie - 5);
  ASSERT_FALSE(Grupos[1].Colapsado);
  EXPECT_EQ(dock.Desplazamiento(), antes);
  SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 10 * WHEEL_DELTA), 0);
  EXPECT_EQ(dock.Desplazamiento(), 0);
  SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2)), 0);
  ASSERT_EQ(dock.Desplazamiento(), 6);
  Clic(dock.hWnd(), 10, 50);
  EXPECT_TRUE(Grupos[0].Colapsado);
  EXPECT_EQ(dock.Desplazamiento(), 0);
  EXPECT_EQ(dock.DesplazamientoMaximo(), 0);
}

TEST_F(Dock, UnaListaCortaNoSeDesplaza) {
  frmLanzador& dock = Cargar();
  EXPECT_EQ(dock.DesplazamientoMaximo(), 0);
  SendMessageW(dock.hWnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(dock.Desplazamiento(), 0);
}

TEST_F(Dock, ElMenuDeMonitoresMueveLaBarra) {
  UsarMonitores({RECT{1920, 0, 3200, 1000}});
  frmLanzador& dock = Cargar();
  ASSERT_TRUE(dock.mnuSelMon.Enabled());
  ASSERT_TRUE(dock.mnuMon.Existe(1));
  EXPECT_EQ(dock.mnuMon(0).Caption(), Monitores[0].Nombre);
  EXPECT_EQ(dock.mnuMon(1).Caption(), L"Monitor 2 1280x1000 [1920,0]");
  EXPECT_TRUE(dock.mnuMon(0).Checked());

  // The entry already checked changes nothing and saves nothing.
  SendMessageW(dock.hWnd(), WM_COMMAND, dock.mnuMon(0).Id(), 0);
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Monitor", L"Numero", L"-"), L"-");

  SendMessageW(dock.hWnd(), WM_COMMAND, dock.mnuMon(1).Id(), 0);
  EXPECT_EQ(NumeroMonitor, 1);
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Monitor", L"Numero", L"-"), L"1");
  EXPECT_FALSE(dock.mnuMon(0).Checked());
  EXPECT_TRUE(dock.mnuMon(1).Checked());
  EXPECT_TRUE(AppBarActiva());
  RECT ventana{};
  GetWindowRect(dock.hWnd(), &ventana);
  const RECT esperado{1920, 0, 1968, 1000};
  EXPECT_TRUE(EqualRect(&ventana, &esperado)) << ventana.left << "," << ventana.top << " " << ventana.right << ","
                                              << ventana.bottom;
  EXPECT_NE(ArgumentosDock.find(L" /wx=1968 /wy=0 /ww=1232 /wh=1000"), std::wstring::npos) << ArgumentosDock.c_str();
}

TEST_F(Dock, ElMenuContextualSeEligeConElRaton) {
  UsarMonitores({RECT{1920, 0, 3200, 1000}});
  frmLanzador& dock = Cargar();
  const auto antes = NubeLocal::Registro(ruta_);
  // Down twice: "Seleccionar Monitor", then "Actualizar Permisos".
  ElegirEnMenu(dock.hWnd(), 2);
  ClicDerecho(dock.hWnd(), 10, 300);
  EXPECT_GT(NubeLocal::Registro(ruta_).size(), antes.size()) << "the modules were asked for again";
  EXPECT_EQ(NumModulos(), 3);
}

TEST_F(Dock, SalirPreguntaAntesDeCerrar) {
  frmLanzador& dock = Cargar();
  {
    GuionMensajes guion({vbNo});
    SendMessageW(dock.hWnd(), WM_COMMAND, dock.mnuExit.Id(), 0);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea salir de Quenvaro");
    EXPECT_EQ(guion.Mostrados()[0].titulo, L"Confirmar");
    EXPECT_EQ(guion.Mostrados()[0].botones, vbYesNo | vbQuestion);
  }
  EXPECT_TRUE(dock.Visible());
  EXPECT_TRUE(dock.tmrIPCPoll.Enabled());
  EXPECT_TRUE(llamadas_.cerrarAplicacion.empty());

  GuionMensajes guion({vbYes});
  SendMessageW(dock.hWnd(), WM_COMMAND, dock.mnuExit.Id(), 0);
  EXPECT_EQ(llamadas_.cerrarAplicacion, std::vector<bool>{false});
  EXPECT_FALSE(dock.Visible());
  EXPECT_FALSE(dock.tmrIPCPoll.Enabled());
  EXPECT_EQ(dock.HdcBuffer(), nullptr);
  EXPECT_NE(GetWindowLongPtrW(dock.hWnd(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ProcVentanaDock));
}

// The clean-up command on a cache folder the browsers left: deleted, or kept by a file still in
// use (the ten retries then run out) and reported so.
TEST_F(Dock, LimpiarNavegadoresCierraLosModulosYBorraLaCache) {
  const std::wstring cache = App::Path() + L"\\cache";
  const std::wstring enUso = cache + L"\\perfil\\Cache Data\\f_000001";
  const struct Caso {
    const char* caso;
    bool archivoEnUso;
    bool borrada;
    const wchar_t* texto;
    const wchar_t* titulo;
    long botones;
  } casos[] = {
      {"Deleted", false, true, L"Proceso de limpieza completado", L"Proceso completado", vbInformation},
      {"FileInUse", true, false, L"No se pudo limpiar completamente, por favor vuelva a intentar", L"Error al limpiar",
       vbCritical},
  };
  frmLanzador& dock = Cargar();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.caso);
    llamadas_ = {};
    CreateDirectoryW(cache.c_str(), nullptr);
    CreateDirectoryW((cache + L"\\perfil").c_str(), nullptr);
    CreateDirectoryW((cache + L"\\perfil\\Cache Data").c_str(), nullptr);
    EscribirArchivo(cache + L"\\índice.dat", "x");
    EscribirArchivo(enUso, std::string(100000, 'c'));
    {
      const HANDLE abierto = caso.archivoEnUso ? CreateFileW(enUso.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                             FILE_ATTRIBUTE_NORMAL, nullptr)
                                               : INVALID_HANDLE_VALUE;
      ASSERT_EQ(abierto != INVALID_HANDLE_VALUE, caso.archivoEnUso);
      GuionMensajes guion;
      SendMessageW(dock.hWnd(), WM_COMMAND, dock.mnuCleanNav.Id(), 0);
      if (abierto != INVALID_HANDLE_VALUE) CloseHandle(abierto);
      EXPECT_EQ(llamadas_.avisarCierre, 1);
      EXPECT_EQ(llamadas_.broadcastClose, std::vector<int>{15});
      ASSERT_EQ(guion.Mostrados().size(), 1u);
      EXPECT_EQ(guion.Mostrados()[0].texto, caso.texto);
      EXPECT_EQ(guion.Mostrados()[0].titulo, caso.titulo);
      EXPECT_EQ(guion.Mostrados()[0].botones, caso.botones);
    }
    EXPECT_EQ(!ExisteRuta(cache), caso.borrada);
    BorrarCarpeta(cache);
  }
}

TEST_F(Dock, LaFranjaInferiorAbreLaAdministracion) {
  frmLanzador& dock = Cargar();
  Clic(dock.hWnd(), 10, dock.AltoCliente() - 3);
  EXPECT_EQ(llamadas_.administracion, 1);
  EXPECT_EQ(dock.IndicePresionado(), -1);
}

TEST_F(Dock, ElProcedimientoDelDockEnrutaSusMensajes) {
  frmLanzador& dock = Cargar();
  DcVentana dc(dock.hWnd());
  EXPECT_EQ(SendMessageW(dock.hWnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 1);

  ArgumentosDock = L"sin cambiar";
  EXPECT_EQ(SendMessageW(dock.hWnd(), WM_APPBAR_DOCK, ABN_STATECHANGE, 0), 0);
  EXPECT_EQ(ArgumentosDock, L"sin cambiar");
  EXPECT_EQ(SendMessageW(dock.hWnd(), WM_APPBAR_DOCK, ABN_POSCHANGED, 0), 0);
  EXPECT_EQ(ArgumentosDock.rfind(L"/dock=", 0), 0u);

  TrazaCapturada traza;
  SendMessageW(dock.hWnd(), WM_TIMER, 0x7702, 0);
  EXPECT_EQ(traza.Texto().find(L"Timer id:"), std::wstring::npos);
  SendMessageW(dock.hWnd(), WM_TIMER, 0x7701, 0);
  EXPECT_TRUE(traza.Contiene(L"Timer id:30465"));

  const std::wstring texto = L"READY|QNVAduana";
  COPYDATASTRUCT cds{1, static_cast<DWORD>((texto.size() + 1) * 2), const_cast<wchar_t*>(texto.c_str())};
  EXPECT_EQ(SendMessageW(dock.hWnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
}

TEST_F(Dock, ElEstadoDeLasHerramientasSeRecuerda) {
  frmLanzador& dock = Cargar();
  ASSERT_TRUE(Grupos[2].Colapsado);
  Clic(dock.hWnd(), 10, dock.AltoCliente() - dock.Metricas().AltoPie - 5);
  ASSERT_FALSE(Grupos[2].Colapsado);
  dock.Unload();
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Tools", L"Estado"), L"False");

  frmLanzador& otro = Cargar();
  EXPECT_FALSE(Grupos[2].Colapsado);
  Clic(otro.hWnd(), 10, otro.AltoCliente() - otro.Metricas().AltoPie - otro.AltoHerramientas() + 3);
  otro.Unload();
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Tools", L"Estado"), L"True");
}

}  // namespace

namespace {

// The user's module list in shapes that do not read: each row that does not read is left out,
// the others and the tools show, and nothing raises; a list none of whose rows reads is said.
TEST_F(Dock, UnaFilaQueNoSeLeeQuedaFueraYLasDemasSeMuestran) {
  const std::wstring buena = L"31~Facturación~Administración~#00FF00~1";
  struct Caso {
    const char* nombre;
    std::wstring columnas;
    std::vector<std::wstring> filas;
    const wchar_t* falla;
    int modulos;
    bool dicho;  // the list did not read, which a box says
  } casos[] = {
      {"row without its version", kColumnasModulos, {L"20~Aduana~Operación~#FF0000", buena}, nullptr, 1, false},
      {"empty version", kColumnasModulos, {L"20~Aduana~Operación~#FF0000~", buena}, nullptr, 1, false},
      {"non-numeric id", kColumnasModulos, {L"veinte~Aduana~Operación~#FF0000~3", buena}, nullptr, 1, false},
      {"non-numeric version", kColumnasModulos, {L"20~Aduana~Operación~#FF0000~beta", buena}, nullptr, 1, false},
      {"id past 32 bits", kColumnasModulos, {L"99999999999~Aduana~Operación~#FF0000~3", buena}, nullptr, 1, false},
      {"missing column", L"ID_Aplicacion~Nombre~Grupo~Color", {L"20~Aduana~Operación~#FF0000", buena}, nullptr, 0,
       true},
      {"empty table", kColumnasModulos, {}, nullptr, 0, false},
      {"status 404", kColumnasModulos, {buena}, L"\"tipo\":\"estado\",\"estado\":404", 0, true},
      {"HTML page", kColumnasModulos, {buena}, L"\"tipo\":\"sin-marca\"", 0, true},
      {"not JSON", kColumnasModulos, {buena}, L"\"tipo\":\"cuerpo\",\"cuerpo\":\"ID_Aplicacion\"", 0, true},
      {"reset connection", kColumnasModulos, {buena}, L"\"tipo\":\"reinicio\"", 0, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (!ruta_.empty()) NubeLocal::QuitarFalla(ruta_);
    const TablaServida tabla = ServirTabla(c.columnas, c.filas);
    ruta_ = tabla.ruta;
    const int falla = c.falla ? NubeLocal::ArmarFalla(ruta_, c.falla) : tabla.falla;
    frmLanzador& dock = Instancia<frmLanzador>();
    dock.Show();
    GuionMensajes guion({vbOK});
    dock.CargarModulos();
    EXPECT_EQ(guion.Mostrados().size(), c.dicho ? 1u : 0u) << "a list that did not read is said";
    // The gateway has no such path, and its failure would leave the same dock as some shapes.
    EXPECT_GT(NubeLocal::VecesServida(falla), 0u) << "the dock got the list in this shape";
    EXPECT_TRUE(dock.Visible());
    ASSERT_EQ(NumModulos(), c.modulos);
    if (c.modulos == 1) {
      EXPECT_EQ(Items[0].Texto, L"Facturación");
    }
    EXPECT_EQ(NumItems(), c.modulos + 3) << "the tools show";
    EXPECT_EQ(Grupos.back().Nombre, L"TOOLS");
    if (c.modulos == 1 && std::string(c.nombre) == "row without its version") {
      EXPECT_FALSE(GuardarCaptura(dock.hWnd(), L"dock-fila-sin-version").empty());
    }
    dock.Unload();
    QuitarAppBar();
  }
}

// A remembered state of the tools group that reads as no Boolean keeps the group collapsed.
TEST_F(Dock, UnEstadoIlegibleDeLasHerramientasLasDejaCerradas) {
  SaveSetting(L"Quenvaro", L"Tools", L"Estado", L"quizás");
  Cargar();
  EXPECT_TRUE(Grupos.back().Colapsado);
}

// --- a channel whose host accepts the connection and never answers ---------------------------

// How long loading the dock may take: its items come from the local cloud, its channel is not
// waited for.
constexpr ULONGLONG kCargaSinCanal = 8000;
constexpr wchar_t kCanalFallido[] = L"Error del canal código=12002 — El canal no respondió en 30 s";

class DockCanalMudo : public Dock {
 protected:
  void SetUp() override {
    Dock::SetUp();
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kCanal.clave, NubeLocal::kMudo);
  }

  // Loads the modules again, as a change of user does; gives how long it took.
  ULONGLONG Recargar(frmLanzador& dock) {
    const ULONGLONG inicio = GetTickCount64();
    dock.CargarModulos();
    return GetTickCount64() - inicio;
  }

  TrazaCapturada traza_;
};

// The dock shows with the user's items and takes clicks while its channel connects; when the
// deadline passes the failure is logged and the dock works on without its channel.
TEST_F(DockCanalMudo, ElDockSeMuestraYRespondeMientrasConectaYSigueSinCanal) {
  const ULONGLONG inicio = GetTickCount64();
  frmLanzador& dock = Cargar();
  EXPECT_LT(GetTickCount64() - inicio, kCargaSinCanal) << "the dock waited for its channel";
  EXPECT_TRUE(dock.Visible());
  ASSERT_EQ(NumModulos(), 3);
  Clic(dock.hWnd(), 10, 86);
  EXPECT_EQ(llamadas_.abrirModulo, std::vector<int>{0}) << "a click while the channel connects";

  ASSERT_TRUE(BombearHasta([this] { return traza_.Incluye(kCanalFallido); }, kPlazoRedMs + 15000))
      << Estrecho(traza_.Texto());
  Clic(dock.hWnd(), 10, 86);
  EXPECT_EQ(llamadas_.abrirModulo, (std::vector<int>{0, 0})) << "a click once the channel failed";
  EXPECT_TRUE(dock.Visible());
}

// Reading the modules again (a change of user) or closing the dock while its channel connects
// ends that connect at once: the one failure logged is the last connect's, a full deadline after
// it began.
TEST_F(DockCanalMudo, RecargarOCerrarElDockTerminaSuConexionPendiente) {
  frmLanzador& dock = Cargar();
  // Two seconds between the two deadlines, so that the first one's would show.
  Bombear(2000);
  const ULONGLONG recarga = GetTickCount64();
  EXPECT_LT(Recargar(dock), kCargaSinCanal) << "the reload waited for the pending connect";
  ASSERT_TRUE(BombearHasta([this] { return traza_.Incluye(kCanalFallido); }, kPlazoRedMs + 15000))
      << Estrecho(traza_.Texto());
  EXPECT_GE(GetTickCount64() - recarga, kPlazoRedMs) << "the ended connect's failure was logged";
  EXPECT_EQ(Veces(traza_.Texto(), kCanalFallido), 1u);

  EXPECT_LT(Recargar(dock), kCargaSinCanal);
  const ULONGLONG cierre = GetTickCount64();
  dock.Unload();
  EXPECT_LT(GetTickCount64() - cierre, 2000u) << "closing the dock waited for the pending connect";
}

}  // namespace
