// The start-up's monitors and placement on the test display: the monitor names, the
// enumeration and its growth, the stored monitor, MostrarEnMonitor's placement table and its
// clamping, and the output folders with their fall-back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "Archivos.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "Forms.h"
#include "ModuloDockVentana.h"
#include "Settings.h"
#include "UsuarioPropio.h"
#include "frmLanzador.h"
#include "modAplicacion.h"
#include "modInicio.h"

namespace {

// Fills only the rectangle, work area, index and primary flag; hMonitor and Nombre keep their
// defaults, so names come only from NombreDeMonitor.
InfoMonitor Monitor(int16_t indice, int x, int y, int w, int h, int tx, int ty, int tw, int th, bool principal) {
  InfoMonitor m;
  m.Indice = indice;
  m.Left = x;
  m.Top = y;
  m.Width = w;
  m.Height = h;
  m.TrabajoLeft = tx;
  m.TrabajoTop = ty;
  m.TrabajoWidth = tw;
  m.TrabajoHeight = th;
  m.Principal = principal;
  return m;
}

// Two monitors: 0 a secondary one, 1 the primary one; the chosen one is 0.
void DosMonitores() {
  // Sixteen empty records, the size CargarMonitores is expected to leave. Monitor 0's work area,
  // (100, 50) 800 x 600, is the one the placement cases below compute against.
  Monitores.assign(16, InfoMonitor{});
  Monitores[0] = Monitor(0, 0, 0, 1000, 800, 100, 50, 800, 600, false);
  Monitores[1] = Monitor(1, 1000, 0, 1920, 1080, 1000, 0, 1920, 1040, true);
  CantidadMonitores = 2;
  NumeroMonitor = 0;
}

// A borderless form whose outer size is its design size at 96 DPI.
class frmCaja : public Form {
 public:
  // With no border the outer size equals the design size, so Left and Top can be checked against
  // exact numbers.
  frmCaja(int ancho, int alto)
      : Form({.nombre = L"frmCaja", .caption = L"Caja", .ancho = ancho, .alto = alto, .borde = EstiloBorde::Ninguno}) {}
};

TEST(NombreDeMonitor, NamesSizeAndWorkAreaCornerWithAStarForThePrimary) {
  struct Caso {
    InfoMonitor m;
    const wchar_t* nombre;
  } casos[] = {
      {Monitor(0, 0, 0, 1920, 1080, 0, 0, 1920, 1040, true), L"Monitor 1 1920x1080 [0,0] \u2B50"},
      {Monitor(0, 0, 0, 2560, 1440, 62, 0, 2498, 1440, true), L"Monitor 1 2560x1440 [62,0] \u2B50"},
      {Monitor(1, 1920, -200, 1280, 1024, 1920, -200, 1280, 984, false), L"Monitor 2 1280x1024 [1920,-200]"},
  };
  // The number shown is Indice + 1, and the bracketed corner is the work area's: the second case
  // gives [62,0] though the monitor itself starts at 0.
  for (const Caso& c : casos) EXPECT_EQ(NombreDeMonitor(c.m), c.nombre);
}

// The test display has one monitor, so it is both the first record and the primary one.
TEST(CargarMonitores, FindsTheTestDisplayAsThePrimaryMonitor) {
  CargarMonitores();
  ASSERT_EQ(CantidadMonitores, 1);
  EXPECT_EQ(Monitores.size(), 16u);
  const InfoMonitor& m = Monitores[0];
  EXPECT_TRUE(m.Principal);
  EXPECT_NE(m.hMonitor, nullptr);
  EXPECT_EQ(m.Width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(m.Height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(m.Nombre, NombreDeMonitor(m));
  EXPECT_EQ(NumeroMonitor, 0);
}

TEST(CargarMonitores, ASeventeenthMonitorGrowsTheTable) {
  CargarMonitores();
  const HMONITOR h = Monitores[0].hMonitor;
  // Sixteen more calls with the same handle bring the count to 17, one past the 16 records, which
  // makes the table grow to 22.
  for (int i = 1; i < 17; ++i) EnumMonitoresProc(h, nullptr, nullptr, 0);
  EXPECT_EQ(CantidadMonitores, 17);
  EXPECT_EQ(Monitores.size(), 22u) << "upper bound 15 grows to 21";
  EXPECT_EQ(Monitores[16].Indice, 16);
  EXPECT_EQ(Monitores[16].Width, Monitores[0].Width);
  EXPECT_EQ(Monitores[16].Nombre.rfind(L"Monitor 17 ", 0), 0u);
  EXPECT_EQ(Monitores[17].Width, 0) << "records beyond the count stay zero";
}

TEST(MonitorGuardado, AStoredMonitorThatIsGoneGivesThePrimaryOne) {
  struct Caso {
    const wchar_t* guardado;
    int16_t esperado;
  } casos[] = {{L"0", 0}, {L"1", 1}, {L"2", 1}, {L"7", 1}, {L"-1", 1}, {L"dos", 1}, {nullptr, 0}};
  DosMonitores();
  // Every Quenvaro.exe that other tests end meanwhile writes this setting too.
  UsuarioPropio usuario;
  // Each case overwrites the same setting, and the last one deletes it.
  for (const Caso& c : casos) {
    if (c.guardado)
      SaveSetting(L"Quenvaro", L"Monitor", L"Numero", c.guardado);
    else
      DeleteSetting(L"Quenvaro", L"Monitor");
    EXPECT_EQ(MonitorGuardado(), c.esperado) << (c.guardado ? "stored " : "nothing stored");
  }
}

TEST(MonitorElegido, IsThePrimaryOneWhenTheNumberNamesNoMonitor) {
  DosMonitores();
  EXPECT_EQ(MonitorElegido().Indice, 0);
  // With a count of 2, number 5 names no monitor, so the primary, index 1, is chosen.
  NumeroMonitor = 5;
  EXPECT_EQ(MonitorElegido().Indice, 1);
  EXPECT_TRUE(MonitorElegido().Principal);
}

TEST(MostrarEnMonitor, PlacesByPositionInsideTheChosenWorkArea) {
  // Work area (100, 50) 800 x 600, window 200 x 100, margin 10; the dock is not loaded.
  struct Caso {
    // For example, position 0 centres: x = 100 + (800 - 200) / 2 = 400 and y = 50 + (600 - 100) /
    // 2 = 300. Position 2 sits on the right edge: 100 + 800 - 200 - 10 = 690. Position 3 sits on
    // the bottom edge: 50 + 600 - 100 - 10 = 540. Position 9 places like position 1.
    int posicion, x, y;
  } casos[] = {
      {0, 400, 300}, {1, 110, 60}, {2, 690, 60}, {3, 110, 540}, {4, 690, 540},
      {5, 400, 60},  {6, 400, 540}, {7, 110, 300}, {8, 690, 300}, {9, 110, 60},
  };
  DosMonitores();
  for (const Caso& c : casos) {
    frmCaja caja(200, 100);
    MostrarEnMonitor(caja, c.posicion, 10);
    EXPECT_TRUE(caja.Visible());
    EXPECT_EQ(caja.Left(), c.x) << "posicion " << c.posicion;
    EXPECT_EQ(caja.Top(), c.y) << "posicion " << c.posicion;
    // The window is brought to the front without keeping WS_EX_TOPMOST afterwards.
    EXPECT_FALSE(GetWindowLongW(caja.hWnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) << "raised, not left topmost";
    caja.Unload();
  }
}

TEST(MostrarEnMonitor, AWindowLargerThanTheAreaStartsAtItsEdgePlusTheMargin) {
  DosMonitores();
  frmCaja alta(200, 700);
  // A height of 700 exceeds the 600 of the work area, so the top is 50 + 10 = 60; the 200-pixel
  // width still centres at 400.
  MostrarEnMonitor(alta, 0, 10);
  EXPECT_EQ(alta.Top(), 50 + 10);
  EXPECT_EQ(alta.Left(), 400);
  alta.Unload();
}

TEST(MostrarEnMonitor, GoesToThePrimaryMonitorWhenTheStoredOneIsGone) {
  DosMonitores();
  NumeroMonitor = 4;
  frmCaja caja(200, 100);
  // Number 4 falls back to the primary monitor, whose work area starts at (1000, 0), so position 1
  // gives 1000 + 10 and 0 + 10.
  MostrarEnMonitor(caja, 1, 10);
  EXPECT_EQ(caja.Left(), 1010);
  EXPECT_EQ(caja.Top(), 10);
  caja.Unload();
}

TEST(MostrarEnMonitor, KeepsClearOfTheDocksStrip) {
  // The dock, 48 pixels at 96 DPI, on a monitor whose work area starts at (0, 0): a window
  // without a position starts at (0, 0) and only the clamping moves it, right of the dock.
  Monitores.assign(16, InfoMonitor{});
  Monitores[0] = Monitor(0, 0, 0, 1000, 800, 0, 0, 1000, 800, true);
  CantidadMonitores = 1;
  NumeroMonitor = 0;
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Load();
  ASSERT_EQ(dock.AnchoDock(), 48);
  frmCaja caja(200, 100);
  MostrarEnMonitor(caja, 9, 10);
  // The clamp puts the window at the dock's width plus the margin, 48 + 10, and leaves the top at
  // 0.
  EXPECT_EQ(caja.Left(), 58);
  EXPECT_EQ(caja.Top(), 0);
  MostrarEnMonitor(caja, 0, 10);
  // Centring uses only the strip right of the dock: 48 + (1000 - 48 - 200) / 2 = 424.
  EXPECT_EQ(caja.Left(), 48 + (1000 - 48 - 200) / 2);
  caja.Unload();
  // The bar first, as the shut-down does: Wine keeps the bar of a window that went without it.
  QuitarAppBar();
  dock.Unload();
}

TEST(ExisteCarpeta, IsTrueOnlyForAFolder) {
  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"archivo.txt", "x");
  EXPECT_TRUE(ExisteCarpeta(carpeta.Ruta()));
  EXPECT_FALSE(ExisteCarpeta(carpeta / L"archivo.txt"));
  EXPECT_FALSE(ExisteCarpeta(carpeta / L"falta"));
  // A file, a missing path and an empty string are all reported as not a folder.
  EXPECT_FALSE(ExisteCarpeta(L""));
}

class CarpetasDeSalida : public testing::Test {
 protected:
  // Each test gets a fresh program folder, so settings stored by one test do not reach the next.
  void SetUp() override { AbrirBaseConfig(programa_.Ruta()); }
  CarpetaTemporal programa_;
};

TEST_F(CarpetasDeSalida, WithoutASettingTheFolderIsMadeInTheProgramFolder) {
  // Setting 3 is unset, so the folder is the given name under the program folder, and the call
  // creates it.
  EXPECT_EQ(CarpetaDeSalida(3, L"PDF", programa_.Ruta()), programa_ / L"PDF");
  EXPECT_TRUE(ExisteCarpeta(programa_ / L"PDF"));
}

TEST_F(CarpetasDeSalida, AStoredFolderIsMadeOneLevelDeep) {
  GuardarConfig(4, programa_ / L"Salida");
  EXPECT_EQ(CarpetaDeSalida(4, L"XML", programa_.Ruta()), programa_ / L"Salida");
  EXPECT_TRUE(ExisteCarpeta(programa_ / L"Salida"));
}

TEST_F(CarpetasDeSalida, AStoredFolderThatCannotBeMadeFallsBackToTheDefault) {
  // Neither path can be made: the first has a missing parent and the second is on another drive.
  // Both fall back to the default, and the missing parent "no" must not be created along the way.
  for (const std::wstring& guardada : {programa_ / L"no\\hay\\padre", std::wstring(L"Q:\\Unidad\\Retirada")}) {
    GuardarConfig(3, guardada);
    EXPECT_EQ(CarpetaDeSalida(3, L"PDF", programa_.Ruta()), programa_ / L"PDF") << Estrecho(guardada);
    EXPECT_TRUE(ExisteCarpeta(programa_ / L"PDF"));
    EXPECT_FALSE(ExisteCarpeta(programa_ / L"no"));
  }
}

TEST(FormularioCargado, ComparesNamesWithoutCaseWhileTheWindowIsLoaded) {
  frmCaja caja(50, 50);
  // The name counts only while the form is loaded; matching ignores case, and neither an empty
  // name nor a longer one matches.
  EXPECT_FALSE(FormularioCargado(L"frmCaja"));
  caja.Load();
  EXPECT_TRUE(FormularioCargado(L"frmCaja"));
  EXPECT_TRUE(FormularioCargado(L"FRMCAJA"));
  EXPECT_FALSE(FormularioCargado(L""));
  EXPECT_FALSE(FormularioCargado(L"frmCajas"));
  caja.Unload();
  EXPECT_FALSE(FormularioCargado(L"frmCaja"));
}

}  // namespace
