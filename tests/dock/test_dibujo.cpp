// The drawing helpers on a memory bitmap, read back pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include "DibujoGDI.h"
#include "Gdi.h"
#include "ModuloDock.h"

using namespace DibujoGDI;

namespace {

// A white 200 x 100 memory bitmap.
class Lienzo {
 public:
  // A screen DC serves only as the model for the buffer. The buffer starts filled with white,
  // which matches the default background that Tinta compares against.
  Lienzo() {
    DcVentana pantalla(nullptr);
    buffer_.Crear(pantalla.get(), 200, 100, RGB(255, 255, 255));
  }
  HDC dc() const { return buffer_.dc(); }
  COLORREF Pixel(int x, int y) const { return GetPixel(buffer_.dc(), x, y); }
  // The bounds of every pixel that is not the background (white unless given).
  RECT Tinta(COLORREF fondo = RGB(255, 255, 255)) const {
    // The bounds start inverted, with left 200 past right -1, so a canvas with no ink returns left
    // > right; the emoji test reads that as "nothing drawn". Right and bottom are exclusive, so
    // one ink pixel at (5, 7) gives {5, 7, 6, 8}.
    RECT r{200, 100, -1, -1};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (Pixel(x, y) != fondo) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }

 private:
  BufferDibujo buffer_;
};

::testing::AssertionResult Igual(const RECT& a, const RECT& b) {
  if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
    return ::testing::AssertionSuccess();
  // Only the first rectangle is printed, so callers pass the measured ink first and the expected
  // bounds second.
  return ::testing::AssertionFailure() << "ink at (" << a.left << ", " << a.top << ")-(" << a.right << ", " << a.bottom
                                       << ")";
}

}  // namespace

TEST(ColorDeHex, CambiaElPrimerYElTercerByte) {
  // The swap moves 0xRRGGBB into COLORREF's 0x00BBGGRR layout, so a web colour #112233 becomes
  // RGB(0x11, 0x22, 0x33).
  EXPECT_EQ(ColorDeHex(0x112233), 0x332211u);
  EXPECT_EQ(ColorDeHex(0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(ColorDeHex(0xE8600A), RGB(232, 96, 10));
  EXPECT_EQ(ColorDeHex(0x7F112233), 0x332211u) << "bits above the third byte are dropped";
}

TEST(RectanguloRedondeado, ConRadioCeroLlenaExactamenteElRectangulo) {
  Lienzo l;
  RectanguloRedondeado(l.dc(), 10, 20, 30, 15, 0, 0x0000FF);
  // A 30 x 15 rectangle at (10, 20) covers x 10 to 39 and y 20 to 34, so its exclusive bounds are
  // {10, 20, 40, 35}.
  EXPECT_TRUE(Igual(l.Tinta(), RECT{10, 20, 40, 35}));
  EXPECT_EQ(l.Pixel(10, 20), RGB(0, 0, 255));
  EXPECT_EQ(l.Pixel(39, 34), RGB(0, 0, 255));
}

TEST(LineaHorizontal, UnPixelDeAlto) {
  Lienzo l;
  LineaHorizontal(l.dc(), 0, 5, 20, 0xFF0000);
  // A length of 20 from x 0 inks x 0 to 19, so the end point is excluded.
  EXPECT_TRUE(Igual(l.Tinta(), RECT{0, 5, 20, 6}));
  EXPECT_EQ(l.Pixel(19, 5), RGB(255, 0, 0));
}

TEST(DibujarEtiqueta, LaInsigniaBetaSobresaleDelCuadro) {
  Lienzo l;
  DibujarEtiqueta(l.dc(), 100, 50, 40);
  // 48 x 16 at (92, 42): a fifth of the square to the left, half its height above.
  EXPECT_TRUE(Igual(l.Tinta(), RECT{92, 42, 140, 58}));
  // The pixel (116, 43) lies inside the badge, one row below its top edge, in the colour
  // ColorDeHex(0xE8600A) gives.
  EXPECT_EQ(l.Pixel(116, 43), RGB(232, 96, 10));
}

TEST(EscribirTexto, UnAmpersandSeDibujaComoTal) {
  // Names from the gateway may carry "&": drawn as a prefix marker it would vanish.
  Lienzo l;
  EscribirTexto(l.dc(), L"&", 0, 0, 200, 100, 0x000000, 30, true, L"Tahoma");
  const RECT t = l.Tinta();
  // Ink wider than 5 and taller than 10 pixels shows that a real glyph was drawn.
  EXPECT_GT(t.right - t.left, 5);
  EXPECT_GT(t.bottom - t.top, 10);
}

TEST(EscribirTexto, CentraUnaLineaSinRecortarla) {
  Lienzo l;
  // The 20 x 20 box at (90, 40) has its centre at x 100, and ten M's are wider than 20 pixels.
  EscribirTexto(l.dc(), L"MMMMMMMMMM", 90, 40, 20, 20, 0x000000, 12, false, L"Tahoma");
  const RECT t = l.Tinta();
  EXPECT_LT(t.left, 90) << "a text wider than its box spills out on both sides";
  EXPECT_GT(t.right, 110);
  EXPECT_NEAR((t.left + t.right) / 2.0, 100, 2);
}

// The dock's glyphs, in the basic plane and beyond it (a surrogate pair), draw in white,
// centred in their box.
TEST(DibujarEmoji, DibujaElGlifoCentradoEnSuCaja) {
  // The middle glyph is a surrogate pair, so glifo[0] in the trace shows only its high half.
  for (const wchar_t* glifo : {L"\u2699", L"\U0001F30E", L"\U0001F465"}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(glifo[0]));
    Lienzo l;
    // The canvas is painted black so that Tinta, given black as the background, measures the white
    // glyph.
    RellenarRectangulo(l.dc(), 0, 0, 200, 100, 0x000000);
    // The box at (60, 20) of 80 x 60 has its centre at (100, 50), which the checks below expect
    // within a few pixels.
    DibujarEmoji(l.dc(), glifo, 60, 20, 80, 60, 30);
    const RECT t = l.Tinta(RGB(0, 0, 0));
    ASSERT_LT(t.left, t.right) << "nothing drawn";
    EXPECT_GE(t.left, 60);
    EXPECT_LE(t.right, 140);
    EXPECT_NEAR((t.left + t.right) / 2.0, 100, 3);
    EXPECT_GT(t.right - t.left, 10) << "a glyph, not a sliver";
    EXPECT_NEAR((t.top + t.bottom) / 2.0, 50, 8);
    bool blanco = false;
    for (int y = t.top; y < t.bottom && !blanco; ++y)
      for (int x = t.left; x < t.right && !blanco; ++x) blanco = l.Pixel(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(blanco) << "the glyph is white";
  }
}

TEST(ModuloListo, SoloParaElModuloDeUnItemQueSeAnuncio) {
  // These calls reset the shared global item and module tables. They are repeated at the end so
  // that later tests start from the same state.
  CargarHerramientas();
  Modulos.clear();
  TablasItemsListas = false;
  EXPECT_FALSE(ModuloListo(0)) << "tables not ready";
  // Item 0 is a module, and item 1 below is a built-in item; only item 0 can become ready.
  AgregarItemModulo(L"Aduana", L"x", L"", L"QNVAduana", 20, 1);
  AgregarItemFijo(kItemNormal, L"y", L"Ayuda", L"2", L"");
  EXPECT_FALSE(ModuloListo(0));
  Modulos[0].Listo = true;
  EXPECT_TRUE(ModuloListo(0));
  EXPECT_FALSE(ModuloListo(1)) << "a built-in item";
  EXPECT_FALSE(ModuloListo(100)) << "beyond the table";
  CargarHerramientas();
  Modulos.clear();
  TablasItemsListas = false;
}
