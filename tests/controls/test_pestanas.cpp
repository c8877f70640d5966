/*
 * Tests the cPestanas tab strip drawn in a picture box of a real form. It covers tab geometry
 * measured against the strip's font, image loading, hit testing, selection events, and pixel
 * colours in each state. The fixture attaches the strip to its box and adds four tabs; the last
 * names an image file that does not exist. Each Cambio is recorded as the previous selection
 * paired with the selection read at that moment.
 */
#include <gtest/gtest.h>

#include <utility>

#include "PruebaVentanas.h"
#include "cPestanas.h"

using namespace PruebaVentanas;

namespace {

// The strip's background, checked where an unselected tab leaves the box unpainted.
constexpr DWORD kFondo = RGB(250, 250, 250);

class frmPestanas : public Form {
 public:
  frmPestanas() : Form({.nombre = L"frmPestanas", .caption = L"Pestañas", .ancho = 600, .alto = 120, .colorFondo = 0xFFFFFF}) {}
  PictureBox picPestanas{this, {.nombre = L"picPestanas", .x = 0, .y = 10, .ancho = 600, .alto = 44, .colorFondo = kFondo}};
};

class PestanasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.Show();
    BombearHasta([&] { return f.Visible(); });
    tabs.AsignarContenedor(f.picPestanas);
    // The handler reads Seleccionada() itself, so each pair shows the selection already stored
    // when the event fires.
    tabs.Cambio.Conectar([this](long previo) { cambios.emplace_back(previo, tabs.Seleccionada()); });
    tabs.AgregarPestana(L"Clave", L"tab_llave.png");
    tabs.AgregarPestana(L"Usuarios", L"tab_icono.png");
    tabs.AgregarPestana(L"Grupos", L"tab_grupo.png");
    tabs.AgregarPestana(L"Textos", L"no_existe.png");
  }
  void TearDown() override { f.Unload(); }
  void Mover(int x, int y) { SendMessageW(f.picPestanas.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

  frmPestanas f;
  cPestanas tabs;
  std::vector<std::pair<long, long>> cambios;
};

// The expected widths assume a 96 DPI screen, where the 11 pt bold font is −(96 × 11 / 72) = −14
// px high. Each tab spans 14 + 24 + 8 px, then the title's measured width, then 14 px. The next
// tab starts 3 px after the previous right edge, and the first starts at 0.
TEST_F(PestanasTest, AnchosDeLosTitulosMedidos) {
  ASSERT_TRUE(f.picPestanas.hDC());
  const int dpi = GetDeviceCaps(f.picPestanas.hDC(), LOGPIXELSX);
  ASSERT_EQ(dpi, 96);
  ObjetoFuente fuente(CreateFontW(-(dpi * 11 / 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
  DcVentana pantalla(nullptr);
  Seleccion s(pantalla.get(), fuente.get());
  long izquierda = 0;
  const wchar_t* titulos[] = {L"Clave", L"Usuarios", L"Grupos", L"Textos"};
  for (long i = 0; i < 4; ++i) {
    SIZE t{};
    GetTextExtentPoint32W(pantalla.get(), titulos[i], lstrlenW(titulos[i]), &t);
    EXPECT_EQ(tabs.IzquierdaPestana(i), izquierda) << i;
    EXPECT_EQ(tabs.DerechaPestana(i) - tabs.IzquierdaPestana(i), 14 + 24 + 8 + t.cx + 14) << i;
    izquierda = tabs.DerechaPestana(i) + 3;
  }
}

// Tab 0's image loads. Tab 1 has no image but has an icon. Tab 3, whose file is missing, has
// neither.
TEST_F(PestanasTest, IconosPngConRespaldoIco) {
  EXPECT_TRUE(tabs.TieneImagen(0));
  EXPECT_FALSE(tabs.TieneImagen(1));
  EXPECT_TRUE(tabs.TieneIcono(1));
  EXPECT_FALSE(tabs.TieneImagen(3));
  EXPECT_FALSE(tabs.TieneIcono(3));
}

// The right edge is exclusive, so DerechaPestana(0) and the 3 px gap after it hit nothing. y from
// 0 up to and including the strip's height hits; −1, height + 1 and anything past the last tab
// miss.
TEST_F(PestanasTest, PruebaDeImpacto) {
  const float alto = f.picPestanas.ScaleHeight();
  struct Caso {
    float x, y;
    long esperado;
  } casos[] = {
      {0, 5, 0},
      {static_cast<float>(tabs.DerechaPestana(0) - 1), 5, 0},
      {static_cast<float>(tabs.DerechaPestana(0)), 5, -1},  // the gap between tabs
      {static_cast<float>(tabs.DerechaPestana(0) + 2), 5, -1},
      {static_cast<float>(tabs.IzquierdaPestana(1)), 5, 1},
      {static_cast<float>(tabs.IzquierdaPestana(3) + 5), alto, 3},
      {static_cast<float>(tabs.IzquierdaPestana(1) + 5), -1, -1},
      {static_cast<float>(tabs.IzquierdaPestana(1) + 5), alto + 1, -1},
      {static_cast<float>(tabs.DerechaPestana(3) + 10), 5, -1},
  };
  for (auto& c : casos) EXPECT_EQ(tabs.PestanaEn(c.x, c.y), c.esperado) << c.x << "," << c.y;
}

TEST_F(PestanasTest, CambioDespuesDeRepintarConElIndicePrevio) {
  EXPECT_TRUE(cambios.empty());  // the first tab was selected without an event
  // Re-selecting the current tab and the out-of-range values −1 and 4 raise no event.
  for (long v : {0L, -1L, 4L}) tabs.Seleccionada(v);
  EXPECT_TRUE(cambios.empty());
  tabs.Seleccionada(2);
  // Left button down on tab 1 selects it. The button up, the right button down on tab 3 and the
  // click in the gap after tab 0 raise nothing, which leaves the pairs (0,2) and (2,1).
  SendMessageW(f.picPestanas.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tabs.IzquierdaPestana(1) + 4, 20));
  SendMessageW(f.picPestanas.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(tabs.IzquierdaPestana(1) + 4, 20));
  SendMessageW(f.picPestanas.hWnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(tabs.IzquierdaPestana(3) + 4, 20));
  SendMessageW(f.picPestanas.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tabs.DerechaPestana(0) + 1, 20));
  const std::vector<std::pair<long, long>> esperados = {{0, 2}, {2, 1}};
  EXPECT_EQ(cambios, esperados);
}

// Selected tab 0 has the same colour at its bottom and at y 12, while unselected tab 2 is grey at
// its bottom. Moving over tab 2 makes it the hover tab, captures the pointer for the box, and
// repaints it. Moving past the last tab clears hover, releases capture and restores the grey.
TEST_F(PestanasTest, ColoresDeCadaEstadoYCapturaDelPuntero) {
  const int H = static_cast<int>(f.picPestanas.ScaleHeight());
  auto pixel = [&](long tab, int y) { return PixelBuffer(f.picPestanas, tabs.IzquierdaPestana(tab) + 4, y); };
  EXPECT_EQ(pixel(0, H - 3), RGB(11, 83, 148));
  EXPECT_EQ(pixel(0, 12), RGB(11, 83, 148));
  EXPECT_EQ(pixel(2, H - 3), RGB(138, 138, 138));
  EXPECT_EQ(pixel(2, 1), kFondo);  // unselected tabs start lower
  Mover(tabs.IzquierdaPestana(2) + 4, 20);
  EXPECT_EQ(tabs.IndiceHover(), 2);
  EXPECT_EQ(GetCapture(), f.picPestanas.hWnd());
  EXPECT_EQ(pixel(2, H - 3), RGB(67, 122, 252));
  Mover(tabs.DerechaPestana(3) + 30, 20);
  EXPECT_EQ(tabs.IndiceHover(), -1);
  EXPECT_NE(GetCapture(), f.picPestanas.hWnd());
  EXPECT_EQ(pixel(2, H - 3), RGB(138, 138, 138));
}

}  // namespace
