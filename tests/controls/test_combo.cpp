/*
 * Drives two cCombo controls, each hosted on a picture box of a real form, through their window
 * messages and the shared frmComboLista drop-down. It checks the index, the text, the change
 * events and the close reports. A last table test checks Emergente::Colocar against a fixed work
 * area. Before each test the fixture shows the form, gives the second combo one item, and counts
 * the first combo's Cambio and Cerrada signals. After each test it unloads the list instance and
 * restores the default clock, so no state carries into the next test.
 */
#include <gtest/gtest.h>

#include "Emergente.h"
#include "PruebaVentanas.h"
#include "cCombo.h"
#include "frmComboLista.h"

using namespace PruebaVentanas;

namespace {

class frmCombos : public Form {
 public:
  frmCombos() : Form({.nombre = L"frmCombos", .caption = L"Combos", .ancho = 400, .alto = 300, .colorFondo = 0xFFFFFF}) {}
  PictureBox picMoneda{this, {.nombre = L"picMoneda", .x = 10, .y = 10, .ancho = 200, .alto = 34}};
  PictureBox picOtro{this, {.nombre = L"picOtro", .x = 10, .y = 60, .ancho = 200, .alto = 34}};
};

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer stays off the list, whose rows it would highlight.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    f.Show();
    BombearHasta([&] { return f.Visible(); });
    combo.Iniciar(f.picMoneda, 0xFFFFFF, 12);
    // The second combo gets one item so that it can open its list in the reopen-guard test.
    otro.Iniciar(f.picOtro, 0xFFFFFF, 12);
    otro.Agregar(L"Uno");
    combo.Cambio.Conectar([this] { ++cambios; });
    // Cerrada carries the chosen index, or -1 when the list closes with no choice, as the tests
    // below expect.
    combo.Cerrada.Conectar([this](long i) { cierres.push_back(i); });
  }
  void TearDown() override {
    // Restores the default clock, which ClicDeReaperturaDentroDeLaGuarda replaces with a fixed
    // one.
    Reloj::Establecer({});
    // Both combos share one drop-down instance; it is unloaded only if a test created it.
    if (InstanciaExiste<frmComboLista>()) Instancia<frmComboLista>().Unload();
    f.Unload();
  }
  void Llenar(int n) {
    // Item i gets the text "Elemento i" and the data i, so that indices and data match.
    for (int i = 0; i < n; ++i) combo.Agregar(L"Elemento " + std::to_wstring(i), i);
  }
  frmComboLista& Lista() { return Instancia<frmComboLista>(); }
  void Abrir(cCombo& c) {
    c.AbrirLista();
    // Focus is settled after opening, before the list's state is read.
    AsentarFocoX();
  }
  void TeclaEnLista(UINT vk) {
    Tecla(Lista().picLista.hWnd(), vk);
    DoEvents();
  }

  frmCombos f;
  cCombo combo;
  cCombo otro;
  int cambios = 0;
  std::vector<long> cierres;
};

// Rows 0 and 3 are unselectable headers, and rows 1 and 2 are items. Out-of-range values -2 and 4
// are ignored with no event. Setting 0 moves forward to row 1. Row 3 is last and has nothing
// selectable after it, so it falls back to 2. Setting 2 again fires nothing. The first -1 clears
// with an event; the second -1 does not fire.
TEST_F(ComboTest, IndiceFueraDeRangoONoSeleccionable) {
  combo.Agregar(L"Grupo A", Variant(), 0, L"", false);
  combo.Agregar(L"a1", 1, 1);
  combo.Agregar(L"a2", 2, 1, L"desc");
  combo.Agregar(L"Grupo B", Variant(), 0, L"", false);
  struct Caso {
    long dado;
    long esperado;
    int cambios;
  } casos[] = {{-2, -1, 0}, {4, -1, 0}, {0, 1, 1}, {3, 2, 2}, {2, 2, 2}, {-1, -1, 3}, {-1, -1, 3}};
  for (auto& c : casos) {
    combo.Indice(c.dado);
    EXPECT_EQ(combo.Indice(), c.esperado) << c.dado;
    EXPECT_EQ(cambios, c.cambios) << c.dado;
  }
  combo.Indice(2);
  // A chosen row's text is its group header's text, the "›" sign, and then its own text.
  EXPECT_EQ(combo.Texto(), L"Grupo A \u203A a2");
  EXPECT_EQ(CLng(combo.ItemDato(2)), 2);
  // An index past the end gives an empty Variant rather than failing.
  EXPECT_TRUE(combo.ItemDato(9).IsEmpty());
}

// From no selection, Up stays at -1 and Down skips the header to row 1. The last Down, at row 3,
// changes nothing, so three moves give three events.
TEST_F(ComboTest, TeclasDelCuadro) {
  combo.Agregar(L"Cabecera", Variant(), 0, L"", false);
  Llenar(3);
  HWND h = f.picMoneda.hWnd();
  f.picMoneda.SetFocus();
  SendMessageW(h, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(combo.Indice(), -1);
  SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(combo.Indice(), 1);
  SendMessageW(h, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(combo.Indice(), 1);  // the header above cannot be chosen
  SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(combo.Indice(), 3);
  EXPECT_EQ(cambios, 3);
  SendMessageW(h, WM_KEYDOWN, VK_F4, 0);
  EXPECT_TRUE(Lista().Abierta());
}

// With 20 rows and 12 visible, the first visible row can be at most 20 − 12 = 8. Row 14 opens with
// first row 8, and row 5 opens with first row 0. The list's height is 12 rows plus 2 px. Two Page
// Downs from row 5 stop at 19, which brings the first row to 8 again. Enter then commits 19, after
// the earlier Escape reported -1.
TEST_F(ComboTest, VeinteElementosConElCatorceElegido) {
  Llenar(20);
  combo.Indice(14);
  Abrir(combo);
  ASSERT_TRUE(Lista().Abierta());
  EXPECT_EQ(Lista().PrimeraFila(), 8);
  EXPECT_EQ(Lista().FilaActiva(), 14);
  EXPECT_EQ(Lista().FilasVisibles(), 12);
  RECT r;
  GetWindowRect(Lista().hWnd(), &r);
  EXPECT_EQ(r.bottom - r.top, combo.AltoFila() * 12 + 2);
  TeclaEnLista(VK_ESCAPE);
  combo.Indice(5);
  Abrir(combo);
  EXPECT_EQ(Lista().PrimeraFila(), 0);
  TeclaEnLista(VK_NEXT);
  TeclaEnLista(VK_NEXT);
  EXPECT_EQ(Lista().FilaActiva(), 19);  // Page Down stops at the last item
  EXPECT_EQ(Lista().PrimeraFila(), 8);
  TeclaEnLista(VK_RETURN);
  EXPECT_EQ(combo.Indice(), 19);
  EXPECT_EQ(cierres, (std::vector<long>{-1, 19}));
}

// Escape, Tab, F4 and losing the foreground each close the list without a choice and report -1
// once. The index stays 2, and the only change event comes from Indice(2).
TEST_F(ComboTest, CadaCierreSinEleccionAvisaUnaVez) {
  Llenar(4);
  combo.Indice(2);
  for (UINT vk : {VK_ESCAPE, VK_TAB, VK_F4}) {
    Abrir(combo);
    ASSERT_TRUE(Lista().Abierta());
    TeclaEnLista(vk);
    EXPECT_FALSE(Lista().Abierta()) << vk;
  }
  Abrir(combo);
  ASSERT_TRUE(Lista().Abierta());
  SetForegroundWindow(f.hWnd());
  // Closing on foreground loss runs from tmrCerrar, which is stepped here by hand while messages
  // are pumped.
  EXPECT_TRUE(BombearHasta([&] {
    PasoTimer(Lista().tmrCerrar);
    return !Lista().Abierta();
  })) << "the list stays open after losing the foreground";
  EXPECT_EQ(cierres, (std::vector<long>{-1, -1, -1, -1}));
  EXPECT_EQ(combo.Indice(), 2);
  EXPECT_EQ(cambios, 1);
}

// The clock stays at ahora until the test moves it. The list closes at 1000000 ms. A click on the
// same box 299 ms later does not reopen it, while the other combo opens at once; at 300 ms the
// first combo opens again. The two -1 reports come from the first Escape and from the close done
// by Mostrar. The second combo's Escape goes to its own Cerrada, which has no handler.
TEST_F(ComboTest, ClicDeReaperturaDentroDeLaGuarda) {
  Llenar(3);
  uint64_t ahora = 1000000;
  Reloj::Establecer({.milisegundos = [&] { return ahora; }, .dormir = nullptr});
  auto clic = [](PictureBox& p) { SendMessageW(p.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10)); };
  clic(f.picMoneda);
  AsentarFocoX();
  ASSERT_TRUE(Lista().Abierta());
  TeclaEnLista(VK_ESCAPE);
  ahora += 299;
  clic(f.picMoneda);
  EXPECT_FALSE(Lista().Abierta());
  clic(f.picOtro);  // another combo opens at once
  AsentarFocoX();
  EXPECT_TRUE(Lista().Abierta());
  TeclaEnLista(VK_ESCAPE);
  ahora += 1;
  clic(f.picMoneda);
  AsentarFocoX();
  EXPECT_TRUE(Lista().Abierta());
  combo.Limpiar();
  combo.AbrirLista();  // a combo without items does not open
  EXPECT_TRUE(Lista().Abierta());
  Lista().Mostrar(combo, 0, 0, 100, 30);  // the open list closes all the same
  EXPECT_FALSE(Lista().Abierta());
  EXPECT_EQ(cierres, (std::vector<long>{-1, -1}));
}

// Traced against the 738 px high area. Below is yAbajo + 2 when alto fits (130 + 2 + 362 = 494).
// Otherwise the list goes above at yArriba − alto − 2 (600 − 362 − 2 = 236) if that is not
// negative; when neither fits, it goes below. 404 + 2 + 332 ends exactly at 738 and fits, while
// one more pixel flips it above, to 39. With ajustarX, x is clamped to 0 … 1024 − ancho (900 →
// 728, −50 → 0); without it, x is kept.
TEST(EmergenteTest, ColocacionEnLosBordesDelAreaDeTrabajo) {
  const RECT t{0, 0, 1024, 738};
  struct Caso {
    int x, yArriba, yAbajo, ancho, alto;
    bool ajustarX;
    POINT esperado;
  } casos[] = {
      {100, 100, 130, 200, 362, false, {100, 132}},  // below the box
      {100, 600, 630, 200, 362, false, {100, 236}},  // above: no room below
      {100, 300, 330, 200, 500, false, {100, 332}},  // no room on either side: below
      {100, 374, 404, 200, 332, false, {100, 406}},  // ends exactly at the bottom
      {100, 374, 404, 200, 333, false, {100, 39}},
      {900, 100, 130, 296, 352, true, {728, 132}},   // shifted left to fit
      {-50, 100, 130, 296, 352, true, {0, 132}},
      {900, 100, 130, 200, 100, false, {900, 132}},  // the list keeps the box's left edge
  };
  for (auto& c : casos) {
    const POINT p = Emergente::Colocar(t, c.x, c.yArriba, c.yAbajo, c.ancho, c.alto, c.ajustarX);
    EXPECT_EQ(p.x, c.esperado.x) << c.x << "," << c.yArriba;
    EXPECT_EQ(p.y, c.esperado.y) << c.x << "," << c.yArriba;
  }
}

}  // namespace
