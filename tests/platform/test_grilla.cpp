// The administration grid as a component: its operations, its edit events and its drawing.
#include <gtest/gtest.h>

#include "Grilla.h"
#include "PruebaVentanas.h"
#include "frmComboLista.h"

using namespace PruebaVentanas;

namespace {

// Column indexes in the order frmGrilla declares its six columns, so the tests name a cell as
// (row, column).
enum Col : long { cId, cNombre, cTipo, cExpira, cActivo, cValor };

class frmGrilla : public Form {
 public:
  frmGrilla() : Form({.nombre = L"frmGrilla", .caption = L"Grilla", .ancho = 640, .alto = 300, .colorFondo = 0xFFFFFF}) {}
  // The tests below show how each column behaves. ID_User is hidden and takes no room. Tipo keeps
  // a key such as 4 and shows its text from the "#key;text" list. Expira has an edit button at its
  // right edge. Activo is a check box that stores -1 or 0. Valor is shown through the "#,##0.##"
  // format.
  Grilla grl{this,
             {.nombre = L"grl", .x = 10, .y = 10, .ancho = 400, .alto = 200},
             {{L"ID_User", 615, true},
              {L"Nombre", 2200},
              {L"Tipo", 1350, false, flexAlignCenterCenter, false, L"#1;Aux|#2;User|#3;Lider|#4;Admin"},
              {L"Expira", 1650, false, flexAlignCenterCenter, false, L"|"},
              {L"Activo", 900, false, flexAlignCenterCenter, true},
              {L"Valor", 1500, false, flexAlignRightCenter, false, L"", L"#,##0.##"}},
             flexSelectionListBox};
};

class GrillaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parks the real pointer in the screen's far corner, off the form, so its position plays no
    // part in the clicks and moves the tests send.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    f.Show();
    // Show can return before the window is visible, and the tests need its coordinates right away,
    // so messages are pumped until it is.
    BombearHasta([&] { return f.Visible(); });
    // Keys go to whatever window has the focus, so the form must be in front before any test
    // types.
    SetForegroundWindow(f.hWnd());
    // Each edit request is recorded. The answer comes from cancelar, so a test that sets it to
    // true before acting refuses every edit.
    g().BeforeEdit.Conectar([this](long r, long c, bool& cancel) {
      antes.push_back({r, c});
      cancel = cancelar;
    });
    g().AfterEdit.Conectar([this](long r, long c) { despues.push_back({r, c}); });
    g().CellButtonClick.Conectar([this](long r, long c) { botones.push_back({r, c}); });
  }
  void TearDown() override {
    if (InstanciaExiste<frmComboLista>()) Instancia<frmComboLista>().Unload();
    f.Unload();
  }
  Grilla& g() { return f.grl; }
  // Row 0 is the header, so item i becomes row i. For i = 3 the text is "103\tUsuario
  // 3\t2\t\t1\t3": key 103, Tipo 2, an empty Expira, Activo on, Valor 3.
  void Llenar(int n) {
    for (int i = 1; i <= n; ++i)
      g().AddItem(std::to_wstring(100 + i) + L"\tUsuario " + std::to_wstring(i) + L"\t2\t\t1\t" + std::to_wstring(i));
  }
  // The middle of a cell in the grid's pixels.
  POINT Centro(long r, long c) {
    // Positions and sizes are in twips, and dividing by twips per pixel gives client pixels. At 15
    // twips per pixel, a column at 2200 and 1350 wide has its middle at (2200 + 675) / 15 = 191.
    const int tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
    return POINT{static_cast<int>((g().ColPos(c) + g().ColWidth(c) / 2) / tx),
                 static_cast<int>((g().RowPos(r) + g().RowHeight(r) / 2) / ty)};
  }
  void ClicCelda(long r, long c) {
    const POINT p = Centro(r, c);
    Clic(g().hWnd(), p.x, p.y);
  }
  // A click near the right edge of a cell, where an edit button sits.
  void ClicBoton(long r, long c) {
    // Five pixels left of the cell's right edge, inside the edit button rather than on the text.
    const int derecha = static_cast<int>((g().ColPos(c) + g().ColWidth(c)) / Screen::TwipsPerPixelX());
    Clic(g().hWnd(), derecha - 5, Centro(r, c).y);
  }
  // While editing, the focus is on the editor rather than the grid, so the key goes to GetFocus().
  // DoEvents then runs what the key posted before the test checks.
  void Teclas(UINT vk) {
    Tecla(GetFocus(), vk);
    DoEvents();
  }

  frmGrilla f;
  bool cancelar = false;
  // The (row, column) of each BeforeEdit, AfterEdit and CellButtonClick, in the order they were
  // raised.
  std::vector<std::pair<long, long>> antes, despues, botones;
};

TEST_F(GrillaTest, FilasCeldasYBanderas) {
  Llenar(5);
  EXPECT_EQ(g().Rows(), 6);
  EXPECT_EQ(g().TextMatrix(0, cNombre), L"Nombre");
  EXPECT_EQ(g().TextMatrix(3, cNombre), L"Usuario 3");
  g().RowHidden(2, true);
  g().RowSelected(4, true);
  // Before the removal row 2 is hidden and row 4 is selected. After it they are rows 1 and 3.
  g().RemoveItem(1);  // the flags move up with their rows
  EXPECT_TRUE(g().RowHidden(1));
  EXPECT_FALSE(g().RowHidden(2));
  EXPECT_TRUE(g().RowSelected(3));
  EXPECT_EQ(g().TextMatrix(1, cNombre), L"Usuario 2");
  g().AddItem(L"900\tPrimero", 1);  // inserted before row 1: the flags move down
  EXPECT_TRUE(g().RowHidden(2));
  EXPECT_TRUE(g().RowSelected(4));
  // Rows 1 to 5 now hold keys 900, 102, 103, 104 and 105, so 104 is found in row 4. A search from
  // row 5 misses it, and the name search only matches the same case.
  EXPECT_EQ(g().FindRow(L"104"), 4);
  EXPECT_EQ(g().FindRow(104L, 5), -1);
  EXPECT_EQ(g().FindRow(L"Usuario 5", 1, cNombre), 5);
  EXPECT_EQ(g().FindRow(L"usuario 5", 1, cNombre), -1);
  // Only the header row is left, and the current row falls back to 0.
  g().Rows(1);
  EXPECT_EQ(g().Rows(), 1);
  EXPECT_EQ(g().Row(), 0);
  EXPECT_EQ(g().TextMatrix(0, cActivo), L"Activo");
}

TEST_F(GrillaTest, CasillasListasYFormatos) {
  Llenar(1);
  struct Caso {
    std::wstring texto;
    std::wstring guardado;
    double valor;
  } casos[] = {{L"1", L"-1", -1}, {L"-1", L"-1", -1}, {L"True", L"-1", -1}, {L"true", L"-1", -1},
               {L"0", L"0", 0},   {L"", L"0", 0},     {L"False", L"0", 0}};
  for (auto& c : casos) {
    g().TextMatrix(1, cActivo, c.texto);
    EXPECT_EQ(g().TextMatrix(1, cActivo), c.guardado) << c.texto;
    EXPECT_EQ(g().ValueMatrix(1, cActivo), c.valor) << c.texto;
  }
  g().TextMatrix(1, cTipo, L"4");
  EXPECT_EQ(g().TextMatrix(1, cTipo), L"4");
  EXPECT_EQ(g().TextoMostrado(1, cTipo), L"Admin");
  EXPECT_EQ(g().ValueMatrix(1, cTipo), 4);
  g().ColComboList(cTipo, L"#1;Aux|#2;User|#3;Lider");
  EXPECT_EQ(g().TextoMostrado(1, cTipo), L"4");  // a key the list lacks shows as it is
  g().ValueMatrix(1, cValor, 1234.5);
  // With the separators the test expects, 1234.5 shows as 1.234,5. Unused decimals are dropped, so
  // 12 shows as 12.
  EXPECT_EQ(g().TextoMostrado(1, cValor), L"1.234,5");
  EXPECT_EQ(g().ValueMatrix(1, cValor), 1234.5);
  g().ValueMatrix(1, cValor, 12);
  EXPECT_EQ(g().TextoMostrado(1, cValor), L"12");
}

TEST_F(GrillaTest, SeleccionEnOrdenConFilasOcultas) {
  Llenar(6);
  ClicCelda(5, cNombre);
  const POINT p2 = Centro(2, cNombre), p4 = Centro(4, cNombre);
  // Ctrl is sent both as a key press and in each button message's MK_CONTROL flag. This makes rows
  // 2 and 4 join row 5 in the selection instead of replacing it.
  SendMessageW(g().hWnd(), WM_KEYDOWN, VK_CONTROL, 0);
  for (POINT p : {p2, p4}) {
    SendMessageW(g().hWnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
    SendMessageW(g().hWnd(), WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
  }
  SendMessageW(g().hWnd(), WM_KEYUP, VK_CONTROL, 0);
  g().RowHidden(4, true);  // a search filter hides a selected row; it stays selected
  ASSERT_EQ(g().SelectedRows(), 3);
  // Selected rows are listed by row number (2, 4, 5), not in click order (5, 2, 4). An index past
  // the end gives -1.
  EXPECT_EQ(g().SelectedRow(0), 2);
  EXPECT_EQ(g().SelectedRow(1), 4);
  EXPECT_EQ(g().SelectedRow(2), 5);
  EXPECT_EQ(g().SelectedRow(3), -1);
  // Removing row 2 moves old rows 4 and 5 up to 3 and 4.
  g().RemoveItem(2);
  EXPECT_EQ(g().SelectedRows(), 2);
  EXPECT_EQ(g().SelectedRow(0), 3);
}

TEST_F(GrillaTest, RatonFueraDeLasCeldasYPosicionesTrasDesplazar) {
  Llenar(30);
  const POINT p = Centro(3, cNombre);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(g().MouseRow(), 3);
  EXPECT_EQ(g().MouseCol(), cNombre);
  g().ColHidden(cActivo, true);
  g().ColHidden(cValor, true);
  RECT r;
  GetClientRect(g().hWnd(), &r);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(r.right - 2, p.y));  // right of the last column
  EXPECT_EQ(g().MouseRow(), 3);
  EXPECT_EQ(g().MouseCol(), -1);
  g().Rows(3);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, r.bottom - 2));  // below the last row
  EXPECT_EQ(g().MouseRow(), -1);
  EXPECT_EQ(g().MouseCol(), cNombre);
  Llenar(30);
  g().ColHidden(cActivo, false);
  g().ColHidden(cValor, false);

  const long alto = g().RowHeight(1);
  EXPECT_EQ(g().RowPos(0), 0);
  EXPECT_EQ(g().RowPos(4), 4 * alto);
  EXPECT_EQ(g().ColPos(cId), 0);
  EXPECT_EQ(g().ColPos(cNombre), 0);  // the hidden key column takes no room
  // Column edges fall on whole pixels. At 15 twips per pixel, 2200 / 15 = 146, so Tipo starts at
  // 146 × 15 = 2190.
  EXPECT_EQ(g().ColPos(cTipo), 2200 / Screen::TwipsPerPixelX() * Screen::TwipsPerPixelX());
  // Two lines down take the top row from 1 to 3. The header stays at 0 and row 4 comes right below
  // row 3.
  SendMessageW(g().hWnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageW(g().hWnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(g().TopRow(), 3);
  EXPECT_EQ(g().RowPos(4), 2 * alto);
  EXPECT_EQ(g().RowPos(1), -alto);
  g().RowHidden(3, true);
  // With row 3 hidden, row 4 follows the header directly.
  EXPECT_EQ(g().RowPos(4), alto);
  SendMessageW(g().hWnd(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_LT(g().ColPos(cNombre), 0);
  // The pointer over the scrolled grid names the row now shown there.
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  // p was the middle of row 3 when nothing was scrolled, at 3.5 rows down. Now the header is
  // followed by rows 4, 5 and 6, so that height falls on row 6.
  EXPECT_EQ(g().MouseRow(), 6);
}

TEST_F(GrillaTest, NavegarNoEmpiezaEdicion) {
  Llenar(5);
  std::vector<std::pair<long, long>> actuales;
  g().RowColChange.Conectar([&] { actuales.push_back({g().Row(), g().Col()}); });
  // The first click lands on the cell that is already current, so RowColChange is not raised for
  // it.
  ClicCelda(1, cNombre);
  ClicCelda(2, cTipo);
  ClicCelda(2, cExpira);  // on the text, not on the button
  g().SetFocus();
  // Page Down stops at the last row, 5. Home and End move to the first and last rows and keep the
  // column.
  for (UINT vk : {VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_NEXT, VK_HOME, VK_END}) Teclas(vk);
  EXPECT_TRUE(antes.empty());
  EXPECT_TRUE(despues.empty());
  EXPECT_EQ(g().Row(), 5);
  EXPECT_FALSE(g().Editando());
  // Every move of the current cell is told once; the first click stays on the current cell.
  const std::vector<std::pair<long, long>> esperado{{2, cTipo}, {2, cExpira}, {3, cExpira}, {3, cActivo},
                                                    {3, cExpira}, {2, cExpira}, {5, cExpira}, {1, cExpira},
                                                    {5, cExpira}};
  EXPECT_EQ(actuales, esperado);
}

TEST_F(GrillaTest, EscribirYF2EditanElTexto) {
  Llenar(3);
  ClicCelda(2, cNombre);
  g().SetFocus();
  // A printable key on an idle grid starts an edit holding that key. The editor opens after a
  // pump, so the test waits for it.
  Escribir(g().hWnd(), L"Z");
  ASSERT_TRUE(BombearHasta([&] { return g().Editando(); }));
  Escribir(GetFocus(), L"oe");
  DoEvents();
  Teclas(VK_RETURN);
  EXPECT_EQ(g().TextMatrix(2, cNombre), L"Zoe");
  EXPECT_EQ(antes, (std::vector<std::pair<long, long>>{{2, cNombre}}));
  EXPECT_EQ(despues, antes);

  Teclas(VK_F2);
  ASSERT_TRUE(g().Editando());
  Escribir(GetFocus(), L"!");
  DoEvents();
  // Escape still counts as one BeforeEdit, but it raises no AfterEdit.
  Teclas(VK_ESCAPE);  // cancelled: the text stays
  EXPECT_FALSE(g().Editando());
  EXPECT_EQ(g().TextMatrix(2, cNombre), L"Zoe");
  EXPECT_EQ(antes.size(), 2u);
  EXPECT_EQ(despues.size(), 1u);
}

TEST_F(GrillaTest, CasillaBotonYListaPidenEdicion) {
  Llenar(3);
  // Clicking a check box asks BeforeEdit, turns the stored -1 into 0, and raises AfterEdit.
  ClicCelda(1, cActivo);
  EXPECT_EQ(g().ValueMatrix(1, cActivo), 0);
  ClicCelda(1, cExpira);  // on the text: no edit
  // The button raises BeforeEdit, then CellButtonClick, and no AfterEdit.
  ClicBoton(1, cExpira);
  EXPECT_EQ(botones, (std::vector<std::pair<long, long>>{{1, cExpira}}));

  ClicCelda(3, cTipo);
  g().SetFocus();
  Teclas(VK_F2);
  // F2 on a list column opens the shared frmComboLista window, and the wait runs until it is open.
  ASSERT_TRUE(BombearHasta([] { return Instancia<frmComboLista>().Abierta(); }));
  AsentarFocoX();
  // From User (key 2), one step down selects Lider (key 3), and Enter takes it.
  Tecla(Instancia<frmComboLista>().picLista.hWnd(), VK_DOWN);
  Tecla(Instancia<frmComboLista>().picLista.hWnd(), VK_RETURN);
  ASSERT_TRUE(BombearHasta([&] { return !g().Editando(); }));
  EXPECT_EQ(g().TextMatrix(3, cTipo), L"3");
  EXPECT_EQ(g().TextoMostrado(3, cTipo), L"Lider");
  const std::vector<std::pair<long, long>> esperado{{1, cActivo}, {1, cExpira}, {3, cTipo}};
  EXPECT_EQ(antes, esperado);
  EXPECT_EQ(despues, (std::vector<std::pair<long, long>>{{1, cActivo}, {3, cTipo}}));
}

TEST_F(GrillaTest, CancelarEnBeforeEditSeRespeta) {
  Llenar(2);
  cancelar = true;
  // Cancelled requests come from the check-box click, the button, F2, the typed x and the double
  // click: five BeforeEdit calls, no other event, and no change.
  ClicCelda(1, cActivo);
  ClicCelda(1, cExpira);
  ClicBoton(1, cExpira);
  ClicCelda(2, cNombre);
  g().SetFocus();
  Teclas(VK_F2);
  Escribir(g().hWnd(), L"x");
  SendMessageW(g().hWnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(Centro(2, cNombre).x, Centro(2, cNombre).y));
  DoEvents();  // the keys and what they posted have run
  EXPECT_EQ(antes.size(), 5u);
  EXPECT_TRUE(despues.empty());
  EXPECT_TRUE(botones.empty());
  EXPECT_FALSE(g().Editando());
  EXPECT_EQ(g().ValueMatrix(1, cActivo), -1);
  EXPECT_EQ(g().TextMatrix(2, cNombre), L"Usuario 2");
}

TEST_F(GrillaTest, PixelesDeCasillaYFilaSeleccionada) {
  Llenar(3);
  g().TextMatrix(2, cActivo, L"0");
  // Row 3 becomes current, and the test expects it painted with the selection background. Row 1 is
  // not.
  g().Row(3);
  // Paints now, so the pixels read below are the ones just drawn.
  UpdateWindow(g().hWnd());
  auto esquinaCasilla = [&](long r) {
    const POINT c = Centro(r, cActivo);
    // The check box is 13 pixels at the form's scale, rounded. Going back half of it and then 2
    // pixels in lands just inside its top-left corner. At scale 1.5, int(20) / 2 = 10, so the
    // sample is 8 pixels up and left of the middle.
    const int medio = static_cast<int>(13 * f.Escala() + 0.5) / 2;
    return PixelVentana(g().hWnd(), c.x - medio + 2, c.y - medio + 2);
  };
  EXPECT_EQ(esquinaCasilla(1), RGB(11, 83, 148));
  EXPECT_EQ(esquinaCasilla(2), RGB(255, 255, 255));
  const POINT s = Centro(3, cNombre), n = Centro(1, cNombre);
  EXPECT_EQ(PixelVentana(g().hWnd(), s.x + 40, s.y - 6), RGB(204, 228, 247));
  EXPECT_EQ(PixelVentana(g().hWnd(), n.x + 40, n.y - 6), RGB(255, 255, 255));
  GuardarCaptura(f.hWnd(), L"grilla");
}

}  // namespace
