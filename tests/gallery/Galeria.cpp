// The gallery: one form with every control of the forms layer, for screenshots. Run with
// "/captura" it saves <program folder>\screenshots\gallery.png and ends.
#include <windows.h>

#include <string>

#include "Forms.h"
#include "GaleriaControles.h"
#include "PruebaVentanas.h"

namespace {

// A user control that paints itself on its container's background.
class MuestraControl : public UserControl {
 public:
  using UserControl::UserControl;
  // Text drawn in the middle of the control. It starts empty and is filled only when the
  // properties are read; `ctlMuestra` supplies "Control de usuario", so the default "Control"
  // shows only when the bag has no Caption.
  std::wstring caption;

 protected:
  // Reads the Caption through `ComoTexto`, so whatever type the bag holds ends up as text.
  void UserControl_ReadProperties(const PropertyBag& b) override {
    caption = ComoTexto(b.ReadProperty(L"Caption", std::wstring(L"Control")));
  }
  // Fills the whole client area with the container's ambient back colour first. The corners
  // outside the rounded rectangle then match the form behind it, not a default fill. Next it draws
  // the 16×16-cornered rectangle with the brush and pen, then the caption centred on one line with
  // no background box.
  void UserControl_Paint() override {
    HDC dc = hDC();
    RECT r{0, 0, ScaleWidth(), ScaleHeight()};
    RellenarRect(dc, r, TraducirColor(AmbientBackColor()));
    // The brush and pen are declared before the `Seleccion` guards. In reverse destruction order
    // they outlive the selections that hold them in the DC.
    Pincel relleno(CreateSolidBrush(RGB(229, 241, 251)));
    Pluma borde(CreatePen(PS_SOLID, 1, RGB(0, 84, 166)));
    Seleccion sb(dc, relleno.get());
    Seleccion sp(dc, borde.get());
    RoundRect(dc, 0, 0, r.right, r.bottom, 16, 16);
    Seleccion sf(dc, FuenteGdi());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 84, 166));
    DrawTextW(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

class frmGaleria : public Form {
 public:
  frmGaleria()
      : Form({.nombre = L"frmGaleria", .caption = L"Galería de controles", .ancho = 520, .alto = 330,
              .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoSimple}) {
    // Each tick adds 5 to the bar's current value, wrapping at 105. From 95 the next value is 100.
    // From 100 it is (100 + 5) % 105 = 0, so the bar restarts.
    tmrAvance.Tick.Conectar([this] { MostrarProgreso((prgDescarga.Value() + 5) % 105); });
  }

  // Keeps the bar and the drawn box in step. The bar value is capped at 100, but the text shows
  // the value as passed. The box is wiped, the text is printed centred, and the filled box is
  // drawn over it with the draw mode Form_Load sets.
  void MostrarProgreso(int porcentaje) {
    prgDescarga.Value(porcentaje > 100 ? 100 : porcentaje);
    const std::wstring t = L" " + std::to_wstring(porcentaje) + L"%";
    picProgreso.Cls();
    // In the 100-unit scale set in Form_Load, 50 is the middle. Text 20 units wide starts at x 40.
    picProgreso.CurrentX = 50 - picProgreso.TextWidth(t) / 2;
    picProgreso.CurrentY = (picProgreso.ScaleHeight() - picProgreso.TextHeight(t)) / 2;
    picProgreso.Print(t);
    // The box spans from x 0 to the percentage, full height, in colour 0. At 60 it covers 60 of
    // the 100 scale units.
    picProgreso.Line(0, 0, static_cast<float>(porcentaje), picProgreso.ScaleHeight(), 0, PictureBox::CajaRellena);
    picProgreso.Refresh();
  }

  Label lblTitulo{this, {.nombre = L"lblTitulo", .x = 90, .y = 14, .ancho = 400, .alto = 30,
                         .texto = L"Iniciar sesión en Quenvaro", .fuente = {L"Segoe UI", 14, true},
                         .colorTexto = 0x94530B}};
  Image imgLogo{this, {.nombre = L"imgLogo", .x = 14, .y = 10, .ancho = 64, .alto = 64, .imagen = L"logo_galeria.png"}};
  Label lblVarias{this, {.nombre = L"lblVarias", .x = 90, .y = 46, .ancho = 200, .alto = 34,
                         .texto = L"Una etiqueta de varias líneas que se ajusta al ancho."}};
  TextBox txtUsuario{this, {.nombre = L"txtUsuario", .x = 14, .y = 90, .ancho = 218, .alto = 28, .fuente = {L"Arial", 11},
                            .sugerencia = L"Usuario"}};
  TextBox txtPass{this, {.nombre = L"txtPass", .x = 14, .y = 124, .ancho = 218, .alto = 28, .texto = L"secreto",
                         .fuente = {L"Arial", 11}, .caracterClave = L'●'}};
  TextBox txtNotas{this, {.nombre = L"txtNotas", .x = 14, .y = 158, .ancho = 218, .alto = 28, .texto = L"Texto escrito",
                          .fuente = {L"Arial", 11}}};
  CheckBox chkPass{this, {.nombre = L"chkPass", .x = 14, .y = 194, .ancho = 200, .alto = 18,
                          .texto = L"Guardar Contraseña", .fuente = {L"Arial", 9}, .valor = 1}};
  CheckBox chkAcceso{this, {.nombre = L"chkAcceso", .x = 14, .y = 216, .ancho = 232, .alto = 18,
                            .texto = L"Agregar acceso directo al escritorio", .fuente = {L"Segoe UI", 8}}};
  Shape shpFondo{this, {.nombre = L"shpFondo", .x = 250, .y = 90, .ancho = 256, .alto = 150,
                        .colorFondo = 0xFBF1E5, .colorTexto = 0xA65400, .forma = Shape::vbShapeRoundedRectangle}};
  Shape shpCirculo{this, {.nombre = L"shpCirculo", .x = 470, .y = 14, .ancho = 36, .alto = 36,
                          .colorFondo = 0x40CC2E, .colorTexto = 0x40CC2E, .forma = Shape::vbShapeCircle}};
  PictureBox pnlCargando{this, {.nombre = L"pnlCargando", .x = 262, .y = 100, .ancho = 232, .alto = 80,
                                .colorFondo = 0x3A1E1E, .banderas = Persistente}};
  // `contenedor` makes x and y relative to `pnlCargando`, so this label sits 8 and 6 units inside
  // the panel, not the form.
  Label lblBienve{this, {.nombre = L"lblBienve", .contenedor = &pnlCargando, .x = 8, .y = 6, .ancho = 216, .alto = 30,
                         .texto = L"Etiqueta transparente sobre una caja de dibujo", .colorTexto = 0xFFE8E8,
                         .banderas = Transparente}};
  PictureBox picProgreso{this, {.nombre = L"picProgreso", .contenedor = &pnlCargando, .x = 8, .y = 44, .ancho = 216,
                                .alto = 24, .colorFondo = 0xFFFFFF, .banderas = Persistente}};
  MuestraControl ctlMuestra{this, {.nombre = L"ctlMuestra", .x = 262, .y = 192, .ancho = 232, .alto = 36,
                                   .fuente = {L"Segoe UI", 10, true},
                                   .propiedades = {{L"Caption", std::wstring(L"Control de usuario")}}}};
  ProgressBar prgDescarga{this, {.nombre = L"prgDescarga", .x = 14, .y = 252, .ancho = 492, .alto = 22, .valor = 60}};
  Label lblPie{this, {.nombre = L"lblPie", .x = 14, .y = 290, .ancho = 492, .alto = 20,
                      .texto = L"Quenvaro — capa de formularios y controles", .colorTexto = 0x808080,
                      .banderas = Centrado}};
  // Ticks every 200 ms. It is stopped before a capture so the picture keeps one progress value.
  Timer tmrAvance{this, {.nombre = L"tmrAvance", .intervalo = 200}};
  // A hidden top-level menu: it never shows in a menu bar and is reached only through PopupMenu on
  // a right click.
  Menu mnuPopUP{this, {.nombre = L"mnuPopUP", .texto = L"PopUp", .banderas = Oculto}};
  Menu mnuSalir{this, {.nombre = L"mnuSalir", .contenedor = &mnuPopUP, .texto = L"Salir"}};

 protected:
  // The scale and draw mode are set before the first MostrarProgreso, because it positions the
  // text and box in those units. 60 matches the bar's initial value.
  void Form_Load() override {
    picProgreso.ScaleWidth(100);
    picProgreso.DrawMode(PictureBox::vbNotXorPen);
    MostrarProgreso(60);
    mnuSalir.Click.Conectar([this] { Unload(); });
  }
  void Form_MouseDown(int Button, int, float, float) override {
    if (Button == vbRightButton) PopupMenu(mnuPopUP);
  }
};

}  // namespace

// Without "/captura" (found anywhere in the command line) both gallery pages stay open under the
// form layer's message loop. With it, the page is fixed in place and painted, then saved. Next the
// controls page is captured, and the result is 1 if either screenshot failed.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR linea, int) {
  const bool captura = linea && std::wstring(linea).find(L"/captura") != std::wstring::npos;
  frmGaleria& f = Instancia<frmGaleria>();
  f.Show();
  if (!captura) {
    MostrarGaleriaControles(false);
    return Formularios::Ejecutar();
  }
  f.tmrAvance.Enabled(false);
  f.Move(40, 40);
  // 300 ms of pumping lets the form and its children paint before the capture reads their pixels.
  PruebaVentanas::Bombear(300);
  const std::wstring ruta = PruebaVentanas::GuardarCaptura(f.hWnd(), L"gallery");
  f.Unload();
  // Processes the unload before the second form is shown.
  DoEvents();
  const bool controles = MostrarGaleriaControles(true);
  return ruta.empty() || !controles ? 1 : 0;
}
