/*
 * Tests the form library's controls on one borderless, topmost form: windowless label, image and
 * shape take clicks and paint through their container, the check box, text box and progress bar
 * keep their values and raise their events, the hourglass pointer covers the program's windows, a
 * startup error is reported and leaves no form loaded, and a subclassed form still works. Each
 * test builds and shows its own frmControles; input goes through the PruebaVentanas helpers as
 * window messages.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "Err.h"
#include "Forms.h"
#include "PruebaVentanas.h"

using namespace PruebaVentanas;

namespace {

// A user control that counts its paints and fills its whole scale area with the ambient back
// colour, so a test can see that it painted and which colour it inherited.
class ControlPintado : public UserControl {
 public:
  using UserControl::UserControl;
  int pintadas = 0;

 protected:
  void UserControl_Paint() override {
    ++pintadas;
    RECT r{0, 0, ScaleWidth(), ScaleHeight()};
    RellenarRect(hDC(), r, TraducirColor(AmbientBackColor()));
  }
};

class frmControles : public Form {
 public:
  frmControles()
      : Form({.nombre = L"frmControles", .ancho = 300, .alto = 200, .colorFondo = 0xFFFFFF,
              .borde = EstiloBorde::Ninguno, .banderas = SiempreEncima}) {}

  // As a COLORREF, 0x3A1E1E has red 0x1E, green 0x1E and blue 0x3A, so the screen pixel of this
  // background reads RGB(0x1E, 0x1E, 0x3A).
  PictureBox pnlLogo{this, {.nombre = L"pnlLogo", .x = 150, .y = 10, .ancho = 140, .alto = 120,
                            .colorFondo = 0x3A1E1E, .banderas = SinBorde}};
  Image imgLogo{this, {.nombre = L"imgLogo", .contenedor = &pnlLogo, .x = 4, .y = 4, .ancho = 64, .alto = 64,
                       .imagen = L"logo_galeria.png"}};
  ControlPintado ctlEnCaja{this, {.nombre = L"ctlEnCaja", .contenedor = &pnlLogo, .x = 4, .y = 80, .ancho = 60, .alto = 30}};
  Label lblEnlace{this, {.nombre = L"lblEnlace", .x = 10, .y = 10, .ancho = 120, .alto = 20, .texto = L"Olvidé mi clave"}};
  // 0x0000FF as a COLORREF is pure red, which the pixel at (30, 170) inside this square must show.
  Shape shpMarco{this, {.nombre = L"shpMarco", .x = 10, .y = 150, .ancho = 40, .alto = 40, .colorFondo = 0x0000FF,
                        .colorTexto = 0x0000FF}};
  // With a limit of 4, typing "202611" keeps "2026" and raises Change four times, once per
  // accepted character.
  TextBox txtAnio{this, {.nombre = L"txtAnio", .x = 10, .y = 40, .ancho = 60, .alto = 24, .maxLongitud = 4}};
  CheckBox chkAcceso{this, {.nombre = L"chkAcceso", .x = 10, .y = 70, .ancho = 130, .alto = 20, .texto = L"Acceso"}};
  ProgressBar prgAvance{this, {.nombre = L"prgAvance", .x = 10, .y = 100, .ancho = 130, .alto = 16}};
};

TEST(Controles, LosSinVentanaRecibenSuClicYSePintanEnSuContenedor) {
  frmControles f;
  f.Show();
  // Away from the middle of the display, where the other tests' windows open.
  f.Move(0, 700);
  // A borderless, topmost form: its client area is the whole window.
  EXPECT_FALSE(GetWindowLongPtrW(f.hWnd(), GWL_STYLE) & WS_CAPTION);
  EXPECT_TRUE(GetWindowLongPtrW(f.hWnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(f.Width(), 300);
  EXPECT_EQ(f.ScaleHeight(), 200);
  int clicsEtiqueta = 0, clicsImagen = 0;
  f.lblEnlace.Click.Conectar([&] { ++clicsEtiqueta; });
  f.imgLogo.Click.Conectar([&] { ++clicsImagen; });
  Clic(f.lblEnlace);
  Clic(f.imgLogo);
  ASSERT_TRUE(BombearHasta([&] { return clicsEtiqueta == 1 && clicsImagen == 1; }));

  // The PNG resource is drawn over the picture box; the shape fills its square.
  ASSERT_TRUE(f.imgLogo.Picture());
  EXPECT_EQ(f.imgLogo.Picture()->Ancho(), 64);
  f.Refresh();
  // (36, 54) lies inside the 64×64 image at (4, 4), so the drawn PNG must differ from the box's
  // background there.
  EXPECT_NE(PixelVentana(f.pnlLogo.hWnd(), 4 + 32, 4 + 50), RGB(0x1E, 0x1E, 0x3A));
  // (100, 60) lies right of the image (x 4 to 68) and above ctlEnCaja (y 80 to 110), so only the
  // box's background shows.
  EXPECT_EQ(PixelVentana(f.pnlLogo.hWnd(), 100, 60), RGB(0x1E, 0x1E, 0x3A));
  EXPECT_EQ(PixelVentana(f.hWnd(), 30, 170), RGB(255, 0, 0));
  f.shpMarco.Visible(false);
  UpdateWindow(f.hWnd());
  // With the shape hidden and the form repainted, the form's white background shows through.
  EXPECT_EQ(PixelVentana(f.hWnd(), 30, 170), RGB(255, 255, 255));

  // A user control inside a picture box takes the box's background colour.
  EXPECT_EQ(f.ctlEnCaja.AmbientBackColor(), 0x3A1E1Eu);
  EXPECT_GT(f.ctlEnCaja.pintadas, 0);
}

TEST(Controles, CasillaTextoYBarraDeProgreso) {
  frmControles f;
  f.Show();
  int clics = 0;
  f.chkAcceso.Click.Conectar([&] { ++clics; });
  Clic(f.chkAcceso);
  ASSERT_TRUE(BombearHasta([&] { return clics == 1; }));
  EXPECT_EQ(f.chkAcceso.Value(), 1);
  f.chkAcceso.Value(0);
  // Setting Value from code raises Click as a user click does, so the count reaches 2.
  EXPECT_EQ(clics, 2);
  EXPECT_EQ(SendMessageW(f.chkAcceso.hWnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  int cambios = 0;
  f.txtAnio.Change.Conectar([&] { ++cambios; });
  Escribir(f.txtAnio.hWnd(), L"202611");
  ASSERT_TRUE(BombearHasta([&] { return f.txtAnio.Text().size() == 4; }));
  // Lets the last two characters arrive, so the check below sees that the box refused them rather
  // than that they had not come yet.
  DoEvents();  // the characters after the fourth
  EXPECT_EQ(f.txtAnio.Text(), L"2026");
  EXPECT_EQ(cambios, 4);
  f.txtAnio.Text(L"");
  EXPECT_EQ(cambios, 5);

  f.prgAvance.Value(37);
  EXPECT_EQ(SendMessageW(f.prgAvance.hWnd(), PBM_GETPOS, 0, 0), 37);
  EXPECT_THROW(f.prgAvance.Value(101), ErrorVB);
}

TEST(Screen, ElRelojDeArenaCubreLasVentanasDelPrograma) {
  frmControles f;
  f.Show();
  Screen::MousePointer(Screen::vbHourglass);
  // Sent as a mouse move over the client area would send it; a true result means the handler set
  // the cursor itself.
  EXPECT_TRUE(SendMessageW(f.txtAnio.hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.txtAnio.hWnd()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  Screen::MousePointer(Screen::vbDefault);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // The form's own pointer covers only that form.
  f.MousePointer(Screen::vbHourglass);
  EXPECT_TRUE(SendMessageW(f.hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.hWnd()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  f.MousePointer(Screen::vbDefault);
}

TEST(EjecutarPrograma, UnErrorDelArranqueMuestraElMensajeYTerminaSinVentanas) {
  GuionMensajes guion;
  frmControles* cargado = nullptr;
  // The startup body shows the form and then raises error 53, so the report must come after a form
  // is loaded and the run must unload it.
  const int r = Formularios::EjecutarPrograma([&] {
    Instancia<frmControles>().Show();
    cargado = &Instancia<frmControles>();
    Err::Raise(Err::kArchivoNoEncontrado);
  });
  EXPECT_EQ(r, 0);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"Run-time error '53': File not found");
  EXPECT_TRUE(Formularios::Cargados().empty());
  EXPECT_FALSE(InstanciaExiste<frmControles>());
  EXPECT_NE(cargado, nullptr);
}

// The dock replaces its form's window procedure and hands the rest to the previous one.
WNDPROC procAnterior = nullptr;
// Answers WM_APP + 1 itself and passes every other message to the procedure it replaced, so the
// form's own handling keeps running underneath.
LRESULT CALLBACK ProcPropia(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 1) return 42;
  return CallWindowProcW(procAnterior, h, msg, wp, lp);
}

TEST(Ventana, UnFormularioSubclasificadoSigueFuncionando) {
  frmControles f;
  f.Show();
  procAnterior = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(f.hWnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProcPropia)));
  EXPECT_EQ(SendMessageW(f.hWnd(), WM_APP + 1, 0, 0), 42);
  int clics = 0;
  f.lblEnlace.Click.Conectar([&] { ++clics; });
  Clic(f.lblEnlace);
  // Checked without pumping: the label's handler has already run through the replaced procedure
  // when Clic returns.
  EXPECT_EQ(clics, 1);
  SendMessageW(f.hWnd(), WM_CLOSE, 0, 0);
  // WM_CLOSE reaches the form's procedure through ProcPropia, and the form unloads as usual.
  EXPECT_FALSE(f.Loaded());
}

}  // namespace
