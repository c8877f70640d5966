/*
 * Checks the Boton control on a test form: its default values, setter limits compared with values
 * loaded from a stored design, saving and reloading through the BolsaPropiedades writer and
 * reader, the GeometriaBoton radius, border and layout helpers, the colours painted in each state
 * with GDI+ and with forced GDI, and its click and hover events. Painting checks draw the button
 * into an off-screen 32-bit DIB (Superficie) and read pixels back. Pintado wraps that for a single
 * pixel, and Cerca compares colours with a tolerance. The BotonTest fixture shows frmBotones
 * before each test, unloads it afterwards, and sends mouse messages straight to a button's window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BolsaPropiedades.h"
#include "Boton.h"
#include "PruebaVentanas.h"

using namespace PruebaVentanas;

namespace {

// Fill of picCaja, which FueraDelBotonElColorDeSuCaja expects to find painted outside btnEnCaja's
// rounded corners.
constexpr DWORD kAzul = RGB(10, 20, 200);

class frmBotones : public Form {
 public:
  // The white form background is the colour btnUno's corners show when OutsideColor is -1.
  frmBotones() : Form({.nombre = L"frmBotones", .caption = L"Botones", .ancho = 400, .alto = 200, .colorFondo = 0xFFFFFF}) {}

  Boton btnUno{this, {.nombre = L"btnUno", .x = 10, .y = 10, .ancho = 100, .alto = 30}};
  Boton btnDos{this, {.nombre = L"btnDos", .x = 10, .y = 50, .ancho = 100, .alto = 30}};
  PictureBox picCaja{this, {.nombre = L"picCaja", .x = 200, .y = 10, .ancho = 150, .alto = 80, .colorFondo = kAzul,
                            .banderas = SinBorde | Persistente}};
  // contenedor places this button inside picCaja, so what it paints outside its outline comes from
  // the box and not from the form.
  Boton btnEnCaja{this, {.nombre = L"btnEnCaja", .contenedor = &picCaja, .x = 10, .y = 10, .ancho = 100, .alto = 30}};
};

// A DIB surface to paint a button on and read back.
class Superficie {
 public:
  // bits_ is declared before mapa_, so its nullptr default is set before CrearMapaBits32 writes
  // the pointer through &bits_. If the fields were reordered, the default would run afterwards and
  // wipe out the pointer.
  Superficie(int w, int h) : w_(w), h_(h), dc_(CreateCompatibleDC(nullptr)), mapa_(CrearMapaBits32(w, h, &bits_)) {
    // Selecting the bitmap into the memory DC makes drawing on dc() land in bits_; the previous
    // object is kept so it can be put back.
    anterior_ = SelectObject(dc_, mapa_);
  }
  ~Superficie() {
    // The bitmap is selected out before DeleteObject because GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(dc_, anterior_);
    DeleteObject(mapa_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF Pixel(int x, int y) const {
    // GdiFlush completes batched GDI drawing before the memory is read directly. Each row is w_ *
    // 4 bytes in B, G, R, X order, so pixel (3, 2) on a width of 100 starts at byte (2 * 100 + 3)
    // * 4 = 812.
    GdiFlush();
    const unsigned char* p = bits_ + (static_cast<size_t>(y) * w_ + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  std::vector<unsigned char> Copia() const {
    GdiFlush();
    // Copies all w_ * h_ * 4 bytes so that two whole paintings can be compared byte for byte.
    return std::vector<unsigned char>(bits_, bits_ + static_cast<size_t>(w_) * h_ * 4);
  }

 private:
  int w_, h_;
  HDC dc_;
  unsigned char* bits_ = nullptr;
  HBITMAP mapa_;
  HGDIOBJ anterior_;
};

// Paints a fresh surface at the button's own size on every call, so the returned pixel reflects
// the button's current state (hover, pressed, disabled).
COLORREF Pintado(const Boton& b, int x, int y) {
  Superficie s(b.Width(), b.Height());
  b.DibujarEn(s.dc(), b.Width(), b.Height());
  return s.Pixel(x, y);
}

// Each channel must be within tolerancia, and 0 means an exact match. For example,
// RGB(180,180,180) against RGB(200,170,180) with 40 gives differences of 20, 10 and 0, which
// passes.
bool Cerca(COLORREF a, COLORREF b, int tolerancia = 24) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerancia && std::abs(GetGValue(a) - GetGValue(b)) <= tolerancia &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerancia;
}

// A 16 × 16 picture with straight alpha: red, fading from opaque at the left to clear at the right.
std::shared_ptr<Picture> ImagenSuave() {
  unsigned char* bits = nullptr;
  HBITMAP m = CrearMapaBits32(16, 16, &bits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      unsigned char* p = bits + (y * 16 + x) * 4;
      // The bytes are stored as B=40, G=60, R=220, so Pixel reads RGB(220,60,40). Alpha falls by
      // 16 per column: 255 at x=0 and 15 at x=15.
      p[0] = 40, p[1] = 60, p[2] = 220, p[3] = static_cast<unsigned char>(255 - x * 16);
    }
  return Picture::DesdeMapaBits(m);
}

class BotonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.Show();
    // Pumps messages until the form reports Visible, so the button windows exist before any
    // message is sent to them.
    BombearHasta([&] { return f.Visible(); });
  }
  void TearDown() override { f.Unload(); }
  // SendMessageW runs the button's handler synchronously, so state such as IsHovering can be
  // checked on the very next line.
  void Mover(const Boton& b, int x, int y) { SendMessageW(b.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
  void Bajar(const Boton& b, int x, int y) { SendMessageW(b.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Subir(const Boton& b, int x, int y) {
    // Casting to WORD keeps only the low 16 bits, so an x of -4 is packed as 0xFFFC, the way a
    // release to the left of the window arrives.
    SendMessageW(b.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  frmBotones f;
};

TEST_F(BotonTest, NuevoTieneLosValoresPredeterminados) {
  const Boton& b = f.btnUno;
  EXPECT_EQ(b.Caption(), L"Botón");
  EXPECT_EQ(b.FontName(), L"Segoe UI");
  EXPECT_EQ(b.FontSize(), 9.0f);
  EXPECT_EQ(b.BorderWidth(), 1);
  EXPECT_EQ(b.CornerRadius(), 8);
  EXPECT_EQ(b.PictureSize(), 16);
  // -1 is the value under which the corners show the container's colour (the form's white, or
  // picCaja's kAzul), as the painting tests check.
  EXPECT_EQ(b.OutsideColor(), -1);
  EXPECT_EQ(b.BackColor(), RGB(255, 255, 255));
  EXPECT_EQ(b.BorderColor(), RGB(180, 180, 180));
  EXPECT_TRUE(b.Enabled());
  EXPECT_TRUE(b.GdiPlusActivo());
}

// The setters raise a value to its limit; a design that stores the same value loads it as is.
TEST_F(BotonTest, LimitesDeLosSettersNoDeLaCarga) {
  // Each case pairs a stored key and value with a setter and a getter. conSetter is what the
  // setter leaves, and cargado is what a load keeps. For example, picturesize 3 becomes 8 through
  // the setter but stays 3 when loaded.
  struct Caso {
    const wchar_t* clave;
    ValorPropiedad valor;
    std::function<void(Boton&)> poner;
    std::function<double(const Boton&)> leer;
    double conSetter;
    double cargado;
  } casos[] = {
      {L"picturesize", 3L, [](Boton& b) { b.PictureSize(3); }, [](const Boton& b) { return b.PictureSize(); }, 8, 3},
      {L"fontsize", 2.5f, [](Boton& b) { b.FontSize(2.5f); }, [](const Boton& b) { return b.FontSize(); }, 4, 2.5},
      {L"borderwidth", -2L, [](Boton& b) { b.BorderWidth(-2); }, [](const Boton& b) { return b.BorderWidth(); }, 0, -2},
      {L"cornerradius", -1L, [](Boton& b) { b.CornerRadius(-1); }, [](const Boton& b) { return b.CornerRadius(); }, 0, -1},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.clave);
    c.poner(f.btnUno);
    EXPECT_EQ(c.leer(f.btnUno), c.conSetter);
    // A fresh button per case carries only the one stored property, and CrearEnCarga builds it
    // from that design rather than through the setters.
    Boton cargado(&f, {.nombre = L"btnCargado", .x = 0, .y = 100, .ancho = 80, .alto = 30,
                       .propiedades = {{c.clave, c.valor}}});
    cargado.CrearEnCarga();
    EXPECT_EQ(c.leer(cargado), c.cargado);
  }
}

std::vector<std::wstring> Claves(const PropertyBag& b) {
  std::vector<std::wstring> r;
  // Names come out in the bag's order, so comparing with a vector also checks that order.
  for (auto& p : b.Propiedades()) r.push_back(p.nombre);
  return r;
}

TEST_F(BotonTest, GuardarPredeterminadosGuardaSoloLosTreceSiempreGuardados) {
  // A button left at its defaults is written to a byte image and read back.
  const auto imagen = BolsaPropiedades::Escribir(f.btnUno.GuardarPropiedades());
  const auto leida = BolsaPropiedades::Leer(imagen);
  ASSERT_TRUE(leida);
  const std::vector<std::wstring> esperadas = {
      L"backcolor", L"forecolor", L"bordercolor", L"borderwidth", L"backcolorhover", L"forecolorhover",
      L"bordercolorhover", L"backcolorpressed", L"forecolorpressed", L"bordercolorpressed", L"backcolordisabled",
      L"forecolordisabled", L"bordercolordisabled", L"_extentx", L"_extenty"};
  EXPECT_EQ(Claves(*leida), esperadas);
  // 2540/96 converts pixels at 96 DPI into hundredths of a millimetre. A width of 100 gives
  // 2645.83, which rounds to 2646.
  EXPECT_EQ(ComoEntero(leida->ReadProperty(L"_extentx")), Redondear(f.btnUno.Width() * 2540 / 96.0));
  uint32_t magia = 0, total = 0;
  std::memcpy(&magia, imagen.data(), 4);
  std::memcpy(&total, imagen.data() + 8, 4);
  // The first four bytes hold the magic value, and bytes 8 to 11 hold a total equal to the image's
  // size less 4.
  EXPECT_EQ(magia, 0xEAEAEAEAu);
  EXPECT_EQ(total, imagen.size() - 4);
}

TEST_F(BotonTest, IdaYVueltaDeUnBotonCompleto) {
  Boton& b = f.btnUno;
  b.Caption(L"Aceptar");
  b.IconChar(L"✓");
  b.SetPicture(ImagenSuave());
  b.PictureOnRight(true);
  b.PictureSize(24);
  b.Rounded(true);
  b.CornerRadius(12);
  b.Enabled(false);
  b.IsDefault(true);
  b.IsCancel(true);
  b.FontName(L"Arial");
  b.FontSize(15);
  b.FontBold(true);
  using Poner = void (Boton::*)(long);
  const Poner colores[] = {&Boton::BackColorHover,   &Boton::ForeColorHover,   &Boton::BorderColorHover,
                           &Boton::BackColorPressed, &Boton::ForeColorPressed, &Boton::BorderColorPressed,
                           &Boton::BackColorDisabled, &Boton::ForeColorDisabled, &Boton::BorderColorDisabled};
  long color = 1;
  // The nine state colours receive 1 * 0x010203 through 9 * 0x010203 in array order, so hover back
  // colour reads 0x010203 and disabled border colour reads 9 * 0x010203.
  for (Poner poner : colores) (b.*poner)(color++ * 0x010203);
  b.BackColor(RGB(1, 2, 3));
  b.ForeColor(RGB(4, 5, 6));
  // A value with the high bit set must come back from the load unchanged.
  b.BorderColor(0x8000000F);
  b.BorderWidth(3);
  b.OutsideColor(RGB(9, 9, 9));

  const auto leida = BolsaPropiedades::Leer(BolsaPropiedades::Escribir(b.GuardarPropiedades()));
  ASSERT_TRUE(leida);
  // Every property changed here is stored, for 28 entries in total.
  EXPECT_EQ(leida->Propiedades().size(), 28u);
  // The copy is built only from what the reader returned, so each expectation below checks a value
  // that passed through the byte image.
  Boton c(&f, {.nombre = L"btnCopia", .x = 0, .y = 100, .ancho = 100, .alto = 30, .propiedades = leida->Propiedades()});
  c.CrearEnCarga();
  EXPECT_EQ(c.Caption(), L"Aceptar");
  EXPECT_EQ(c.IconChar(), L"✓");
  ASSERT_TRUE(c.GetPicture());
  // The picture's bytes must match exactly, including its per-pixel alpha.
  EXPECT_EQ(c.GetPicture()->Bytes(), b.GetPicture()->Bytes());
  EXPECT_EQ(c.GetPicture()->Type(), Picture::vbPicTypeBitmap);
  EXPECT_TRUE(c.PictureOnRight());
  EXPECT_EQ(c.PictureSize(), 24);
  EXPECT_TRUE(c.Rounded());
  EXPECT_EQ(c.CornerRadius(), 12);
  EXPECT_FALSE(c.Enabled());
  EXPECT_TRUE(c.IsDefault());
  EXPECT_TRUE(c.IsCancel());
  EXPECT_EQ(c.FontName(), L"Arial");
  EXPECT_EQ(c.FontSize(), 15.0f);
  EXPECT_TRUE(c.FontBold());
  EXPECT_EQ(c.BackColor(), RGB(1, 2, 3));
  EXPECT_EQ(c.ForeColor(), RGB(4, 5, 6));
  EXPECT_EQ(c.BorderColor(), 0x8000000F);
  EXPECT_EQ(c.BorderWidth(), 3);
  EXPECT_EQ(c.BackColorHover(), 0x010203);
  EXPECT_EQ(c.BorderColorDisabled(), 9 * 0x010203);
  EXPECT_EQ(c.OutsideColor(), -1);  // not persisted
}

// Every cut-short image and every broken length or link is refused, never read past its end.
TEST(BolsaPropiedadesTest, ElLectorCompruebaCadaLongitud) {
  // Several value types are written: string, boolean, float, picture and long. This way the cuts
  // below fall inside each kind of stored value.
  PropertyBag b;
  b.WriteProperty(L"Caption", std::wstring(L"Guardar"));
  b.WriteProperty(L"FontBold", true);
  b.WriteProperty(L"FontSize", 12.0f);
  b.WriteProperty(L"Picture", ImagenSuave());
  b.WriteProperty(L"_ExtentX", 2117L);
  b.WriteProperty(L"_ExtentY", 794L);
  const auto imagen = BolsaPropiedades::Escribir(b);
  ASSERT_TRUE(BolsaPropiedades::Leer(imagen));
  for (size_t n = 0; n < imagen.size(); ++n) {
    std::vector<unsigned char> corta(imagen.begin(), imagen.begin() + n);
    // From 12 bytes on, the total at offset 8 is patched to n - 4, so the header agrees with the
    // cut. The reader must then find the shortfall inside the body. For example, n = 20 stores a
    // total of 16.
    if (n >= 12) {
      const uint32_t total = static_cast<uint32_t>(n - 4);
      std::memcpy(corta.data() + 8, &total, 4);
    }
    EXPECT_FALSE(BolsaPropiedades::Leer(corta)) << n;
  }
  // One field at a time made wrong: the total, the first name length, the first link, the string count.
  struct Cambio {
    size_t pos;
    uint32_t valor;
    size_t ancho;
  } cambios[] = {{8, 0x7FFFFFFF, 4}, {14, 0xFFFF, 2}, {20, 4, 4}, {12 + 12 + 14, 0x40000000, 4}};
  for (auto& c : cambios) {
    auto mala = imagen;
    std::memcpy(mala.data() + c.pos, &c.valor, c.ancho);
    EXPECT_FALSE(BolsaPropiedades::Leer(mala)) << c.pos;
  }
}

TEST(GeometriaBotonTest, RadioYBordeSegunTamanoYEscala) {
  struct Caso {
    int W, H;
    bool rounded;
    long radio;
    float s;
    int esperado;
  } radios[] = {
      {100, 30, true, 8, 1.0f, 15}, {100, 30, false, 40, 1.0f, 15}, {20, 60, false, 40, 1.0f, 10},
      {100, 30, false, 0, 1.0f, 0}, {100, 30, false, 8, 1.5f, 12},  {100, 30, false, 8, 1.25f, 10},
      {100, 31, true, 8, 1.0f, 15}, {100, 30, false, 9, 1.25f, 11},
  };
  // The expected radius never exceeds half the smaller side. On 100x30, rounded or a radio of 40
  // gives 15; on 20x60, 40 gives 10; on 100x31, it gives 15. Otherwise the radio is scaled: 8 at
  // 1.5 gives 12, 8 at 1.25 gives 10, and 9 at 1.25 (11.25) gives 11.
  for (auto& c : radios)
    EXPECT_EQ(GeometriaBoton::Radio(c.W, c.H, c.rounded, c.radio, c.s), c.esperado) << c.W << "x" << c.H << " " << c.s;
  struct Borde {
    long ancho;
    float s;
    int esperado;
  } bordes[] = {{1, 1.0f, 1}, {1, 1.5f, 2}, {1, 1.25f, 1}, {0, 2.0f, 0}, {3, 1.5f, 4}, {1, 0.4f, 1}};
  // A width of 0 stays 0, and a nonzero width never drops below 1 (1 at 0.4 gives 1). 1 at 1.5 is
  // expected as 2, while 3 at 1.5 (4.5) is expected as 4.
  for (auto& c : bordes) EXPECT_EQ(GeometriaBoton::AnchoBorde(c.ancho, c.s), c.esperado) << c.ancho << " " << c.s;
}

TEST(GeometriaBotonTest, ImagenYTextoEnSuSitio) {
  const int W = 120, H = 40;
  // The 20-pixel picture sits 10 from the left edge and is centred vertically at (40 - 20) / 2 =
  // 10. The text starts at 36, 6 pixels after the picture ends.
  auto d = GeometriaBoton::Disponer(W, H, 1.0f, 20, true, true, false);
  EXPECT_EQ(d.picX, 10);
  EXPECT_EQ(d.texto.left, 36);
  EXPECT_EQ(d.picY, 10);
  d = GeometriaBoton::Disponer(W, H, 1.0f, 20, true, true, true);
  // With the last flag set, the picture mirrors to 10 from the right edge (120 - 30 = 90) and the
  // text loses 44 pixels of width.
  EXPECT_EQ(d.picX, W - 30);
  EXPECT_EQ(d.texto.right - d.texto.left, W - 44);
  d = GeometriaBoton::Disponer(W, H, 1.0f, 20, true, false, false);
  // With the sixth flag false, the picture is centred horizontally at (120 - 20) / 2 = 50.
  EXPECT_EQ(d.picX, (W - 20) / 2);
}

TEST_F(BotonTest, ColoresSegunEstadoConGdiPlusYSinEl) {
  // The GDI+ pass runs first because ForzarGdi is only called on the second pass, on the same
  // button.
  for (bool gdi : {false, true}) {
    SCOPED_TRACE(gdi ? "GDI" : "GDI+");
    Boton& b = f.btnUno;
    if (gdi) b.ForzarGdi();
    // A blank caption keeps text from covering the middle pixel that is sampled.
    b.Caption(L" ");
    const int H = b.Height();
    // GDI+ draws the border on the button's outermost pixels, GDI one pixel inside them.
    const int borde = gdi ? 1 : 0;
    EXPECT_TRUE(Cerca(Pintado(b, b.Width() / 2, H / 2), RGB(255, 255, 255), 0));
    EXPECT_TRUE(Cerca(Pintado(b, borde, H / 2), RGB(180, 180, 180), 40));
    EXPECT_EQ(Pintado(b, 0, 0), RGB(255, 255, 255));  // outside the corner: the form's white
    Mover(b, 20, 10);
    EXPECT_TRUE(b.IsHovering());
    EXPECT_EQ(Pintado(b, b.Width() / 2, H / 2), RGB(229, 241, 251));
    EXPECT_TRUE(Cerca(Pintado(b, borde, H / 2), RGB(0, 84, 166), 40));
    Bajar(b, 20, 10);
    EXPECT_EQ(Pintado(b, b.Width() / 2, H / 2), RGB(198, 221, 244));
    Subir(b, 20, 10);
    // Disabling clears the hover, and a later move restores it. Even so, the disabled colours take
    // precedence when painting.
    b.Enabled(false);
    EXPECT_FALSE(b.IsHovering());
    Mover(b, 20, 10);
    EXPECT_TRUE(b.IsHovering());
    EXPECT_EQ(Pintado(b, b.Width() / 2, H / 2), RGB(242, 242, 242));
    EXPECT_TRUE(Cerca(Pintado(b, borde, H / 2), RGB(210, 210, 210), 40));
    b.Enabled(true);
    b.OutsideColor(RGB(1, 99, 7));
    EXPECT_EQ(Pintado(b, 0, 0), RGB(1, 99, 7));
    // Resetting to -1 leaves the button as the second pass expects it.
    b.OutsideColor(-1);
  }
}

// The rounded outline of the sign-in's buttons lies whole inside the button at the sizes the
// sign-in gives them at 96, 120 and 144 DPI: the middle of each side, on the button's outermost
// pixels, has the border's colour, and the pixel inside the border the fill's.
TEST_F(BotonTest, ElContornoEnteroDentroDelBotonACadaEscala) {
  constexpr COLORREF kBorde = RGB(200, 0, 0), kFondo = RGB(0, 0, 200);
  const struct Caso {
    int dpi, W, H;
  } casos[] = {{96, 143, 37}, {120, 179, 46}, {144, 214, 55}};
  Boton& b = f.btnUno;
  b.Rounded(true);
  b.Caption(L" ");
  b.BorderColor(kBorde);
  b.BackColor(kFondo);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.dpi) + " DPI");
    // s is 1.25 at 120 DPI and 1.5 at 144. With a border width of 1, bw is 1, 1 and 2, so the
    // inside sample lies bw pixels in from each edge.
    const float s = c.dpi / 96.0f;
    const int bw = GeometriaBoton::AnchoBorde(b.BorderWidth(), s);
    Superficie sup(c.W, c.H);
    // Drawing at the sign-in's size and scale, rather than the window's own size, checks the
    // outline at sizes the button window does not have.
    b.DibujarEn(sup.dc(), c.W, c.H, s);
    const struct Lado {
      const char* nombre;
      int x, y, dx, dy;  // its outermost pixel, and the way in
    } lados[] = {{"top", c.W / 2, 0, 0, 1},
                 {"bottom", c.W / 2, c.H - 1, 0, -1},
                 {"left", 0, c.H / 2, 1, 0},
                 {"right", c.W - 1, c.H / 2, -1, 0}};
    for (const Lado& l : lados) {
      EXPECT_TRUE(Cerca(sup.Pixel(l.x, l.y), kBorde, 40)) << l.nombre << " edge: " << std::hex << sup.Pixel(l.x, l.y);
      const COLORREF dentro = sup.Pixel(l.x + l.dx * bw, l.y + l.dy * bw);
      EXPECT_TRUE(Cerca(dentro, kFondo, 40)) << l.nombre << ", inside the border: " << std::hex << dentro;
    }
  }
}

TEST_F(BotonTest, FueraDelBotonElColorDeSuCaja) {
  // Both left corners, top and bottom, lie outside the rounded outline.
  EXPECT_EQ(Pintado(f.btnEnCaja, 0, 0), kAzul);
  EXPECT_EQ(Pintado(f.btnEnCaja, 0, f.btnEnCaja.Height() - 1), kAzul);
}

TEST_F(BotonTest, ImagenDe32BitsIgualTrasRepintarMuchasVeces) {
  Boton& b = f.btnUno;
  b.Caption(L" ");
  b.SetPicture(ImagenSuave());
  const auto antes = b.GetPicture()->Bytes();
  Superficie s(b.Width(), b.Height());
  b.DibujarEn(s.dc(), b.Width(), b.Height());
  const auto primera = s.Copia();
  // The picture is centred, so its left column, the fully opaque one, lies at (Width - 16) / 2.
  const COLORREF opaco = s.Pixel((b.Width() - 16) / 2, b.Height() / 2);
  EXPECT_TRUE(Cerca(opaco, RGB(220, 60, 40), 20));
  // Six enter and leave cycles repaint the button; the redraw afterwards must equal the first one
  // byte for byte.
  for (int i = 0; i < 6; ++i) {
    Mover(b, 5, 5);
    SendMessageW(b.hWnd(), WM_MOUSELEAVE, 0, 0);
  }
  b.DibujarEn(s.dc(), b.Width(), b.Height());
  EXPECT_EQ(s.Copia(), primera);
  EXPECT_EQ(Picture::DesdeMapaBits(nullptr), nullptr);
  Superficie otra(16, 16);
  {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ viejo = SelectObject(mem, b.GetPicture()->Bitmap());
    // SRCCOPY copies without blending. Even column 15, with alpha 15, therefore reads red 220,
    // showing the stored pixels are not premultiplied.
    BitBlt(otra.dc(), 0, 0, 16, 16, mem, 0, 0, SRCCOPY);
    SelectObject(mem, viejo);
    DeleteDC(mem);
  }
  EXPECT_EQ(otra.Pixel(0, 0), RGB(220, 60, 40));  // the picture keeps its straight pixels
  EXPECT_EQ(otra.Pixel(15, 0), RGB(220, 60, 40));
  // Disabled: the opaque column shows at about a third of its strength over the grey fill.
  b.Enabled(false);
  const COLORREF tenue = Pintado(b, (b.Width() - 16) / 2, b.Height() / 2);
  // Each channel is 242 + (channel - 242) * 80 / 255 in integer arithmetic, which gives
  // RGB(236,185,179), within 6 per channel.
  EXPECT_TRUE(Cerca(tenue, RGB(242 + (220 - 242) * 80 / 255, 242 + (60 - 242) * 80 / 255, 242 + (40 - 242) * 80 / 255), 6));
}

TEST_F(BotonTest, ClickSoloConPulsacionYLiberacionDentro) {
  Boton& b = f.btnUno;
  int clics = 0, entradas = 0, salidas = 0;
  // Counters are shared by all cases. clics is reset per case, while entradas and salidas build up
  // over the whole test.
  b.Click.Conectar([&] { ++clics; });
  b.HoverStart.Conectar([&] { ++entradas; });
  b.HoverEnd.Conectar([&] { ++salidas; });
  struct Caso {
    const char* nombre;
    bool bajar;
    int xSubir, ySubir;
    bool activo;
    int clics;
  } casos[] = {
      {"dentro", true, 30, 10, true, 1},
      {"solo la liberacion", false, 30, 10, true, 0},
      {"liberado fuera", true, 150, 10, true, 0},
      {"liberado a la izquierda", true, -4, 10, true, 0},
      {"deshabilitado", true, 30, 10, false, 0},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    clics = 0;
    b.Enabled(c.activo);
    Mover(b, 30, 10);
    if (c.bajar) {
      Bajar(b, 30, 10);
      if (c.activo) {
        EXPECT_TRUE(b.IsPressed());
        // A press on an enabled button takes the mouse capture, so a release outside the window
        // still reaches it.
        EXPECT_EQ(GetCapture(), b.hWnd());
      }
    }
    // The button is 100 wide, so releases at x=150 and x=-4 fall outside it and must not click.
    Subir(b, c.xSubir, c.ySubir);
    EXPECT_EQ(clics, c.clics);
    EXPECT_FALSE(b.IsPressed());
    EXPECT_NE(GetCapture(), b.hWnd());
    // Ending the hover in every case is what keeps entradas equal to salidas at the end.
    SendMessageW(b.hWnd(), WM_MOUSELEAVE, 0, 0);
  }
  EXPECT_GT(entradas, 0);
  EXPECT_EQ(entradas, salidas);
  clics = 0;
  b.Enabled(true);
  // DoClick raises Click only while the button is enabled.
  b.DoClick();
  EXPECT_EQ(clics, 1);
  b.Enabled(false);
  b.DoClick();
  EXPECT_EQ(clics, 1);
}

TEST_F(BotonTest, ElClicDeOtraVentanaNoPulsaEsteBoton) {
  int clics = 0;
  f.btnDos.Click.Conectar([&] { ++clics; });
  // btnDos receives a release without ever having seen a press, so it must not click.
  Bajar(f.btnUno, 10, 10);
  Subir(f.btnDos, 10, 10);
  EXPECT_EQ(clics, 0);
}

}  // namespace
