/*
 * Shows a second gallery page with the custom controls: buttons in several colour sets, a tab
 * strip, two combos, and the combo's pop-up list and calendar forms. The form only declares the
 * controls and their hosts; Form_Load styles the buttons and fills the tab strip and combos. With
 * `captura`, MostrarGaleriaControles forces each state by sending mouse messages and keys, then
 * saves four screenshots. `ok` turns false if any save fails, but every capture is still
 * attempted.
 */
#include "GaleriaControles.h"

#include "Boton.h"
#include "PruebaVentanas.h"
#include "cCombo.h"
#include "cPestanas.h"
#include "frmCalendario.h"
#include "frmComboLista.h"

namespace {

// Shared by the form, the tab strip's host and both combos, so the helpers paint on the same
// background as the form.
constexpr DWORD kFondo = 0xFAF7F4;

// Sets the accept colours for normal, hover and pressed states, and gives each of the four top
// buttons the same resource bitmap.
void ConjuntoAceptar(Boton& b) {
  b.ForeColor(RGB(56, 118, 29));
  b.BackColorHover(RGB(182, 215, 168));
  b.ForeColorHover(RGB(56, 118, 29));
  b.BorderColorHover(RGB(147, 196, 125));
  b.BackColorPressed(RGB(217, 234, 211));
  b.ForeColorPressed(RGB(39, 78, 19));
  b.BorderColorPressed(RGB(106, 168, 79));
  b.SetPicture(Picture::DesdeRecurso(L"BTN_ACEPTAR.BMP", L"BMP"));
}

// Same colour set as above for the cancel button, but with no picture.
void ConjuntoCancelar(Boton& b) {
  b.ForeColor(RGB(153, 0, 0));
  b.BackColorHover(RGB(244, 204, 204));
  b.ForeColorHover(RGB(224, 102, 102));
  b.BorderColorHover(RGB(224, 102, 102));
  b.BackColorPressed(RGB(234, 153, 153));
  b.ForeColorPressed(RGB(204, 0, 0));
  b.BorderColorPressed(RGB(153, 0, 0));
}

// The layout shared by the top row: y 40, 150×44, with a 24-unit picture. The callers pass x 14,
// 174, 334 and 494, 160 apart.
Diseno Aceptar(const wchar_t* nombre, int x, const wchar_t* texto) {
  return {.nombre = nombre, .x = x, .y = 40, .ancho = 150, .alto = 44,
          .propiedades = {{L"Caption", std::wstring(texto)}, {L"FontName", std::wstring(L"Arial")},
                          {L"FontSize", 15.0f}, {L"FontBold", true}, {L"PictureSize", 24L}}};
}

class frmGaleriaControles : public Form {
 public:
  frmGaleriaControles()
      : Form({.nombre = L"frmGaleriaControles", .caption = L"Galería de controles propios", .ancho = 660, .alto = 330,
              .colorFondo = kFondo, .borde = EstiloBorde::FijoSimple}) {}

  Label lblBotones{this, {.nombre = L"lblBotones", .x = 14, .y = 12, .ancho = 620, .alto = 20,
                          .texto = L"Boton: normal, bajo el puntero, pulsado, deshabilitado; píldora, solo imagen, glifo"}};
  Boton btnNormal{this, Aceptar(L"btnNormal", 14, L"Aceptar")};
  Boton btnHover{this, Aceptar(L"btnHover", 174, L"Guardar")};
  Boton btnPulsado{this, Aceptar(L"btnPulsado", 334, L"Agregar")};
  Boton btnDeshabilitado{this, Aceptar(L"btnDeshabilitado", 494, L"Cambiar")};
  Boton btnCancelar{this, {.nombre = L"btnCancelar", .x = 14, .y = 94, .ancho = 150, .alto = 40,
                           .propiedades = {{L"Caption", std::wstring(L"Cancelar")}, {L"FontName", std::wstring(L"Arial")},
                                           {L"FontSize", 15.0f}, {L"FontBold", true}, {L"Rounded", true}}}};
  // An icon-only button: the caption is a single space and there is no border. Its picture is
  // assigned in Form_Load.
  Boton btnOjo{this, {.nombre = L"btnOjo", .x = 174, .y = 94, .ancho = 40, .alto = 40,
                      .propiedades = {{L"Caption", std::wstring(L" ")}, {L"BorderWidth", 0L}, {L"PictureSize", 24L}}}};
  Boton btnGlifo{this, {.nombre = L"btnGlifo", .x = 224, .y = 94, .ancho = 150, .alto = 40,
                        .propiedades = {{L"Caption", std::wstring(L"Siguiente")}, {L"IconChar", std::wstring(L"\u25BA")},
                                        {L"FontName", std::wstring(L"Arial")}, {L"PictureOnRight", true},
                                        {L"FontSize", 12.0f}}}};
  Boton btnBuscar{this, {.nombre = L"btnBuscar", .x = 384, .y = 94, .ancho = 130, .alto = 40,
                         .propiedades = {{L"Caption", std::wstring(L"Buscar")}, {L"ForeColor", long{RGB(22, 83, 126)}},
                                         {L"FontSize", 12.0f}, {L"FontBold", true}, {L"CornerRadius", 4L}}}};
  Label lblPestanas{this, {.nombre = L"lblPestanas", .x = 14, .y = 148, .ancho = 620, .alto = 20,
                           .texto = L"cPestanas: elegida, bajo el puntero, en reposo (PNG en gris), icono .ico"}};
  // Host surface for `pestanas`. The tab strip draws into it once AsignarContenedor is called.
  PictureBox picPestanas{this, {.nombre = L"picPestanas", .x = 14, .y = 172, .ancho = 632, .alto = 44, .colorFondo = kFondo}};

  Label lblCombos{this, {.nombre = L"lblCombos", .x = 14, .y = 228, .ancho = 620, .alto = 20,
                         .texto = L"cCombo: con elección y descripción, vacío con su texto gris; debajo la lista y el calendario"}};
  PictureBox picMoneda{this, {.nombre = L"picMoneda", .x = 14, .y = 252, .ancho = 200, .alto = 36}};
  PictureBox picModulo{this, {.nombre = L"picModulo", .x = 230, .y = 252, .ancho = 260, .alto = 36}};
  // Holds the date text handed to the calendar when it is shown.
  TextBox txtFecha{this, {.nombre = L"txtFecha", .x = 506, .y = 256, .ancho = 140, .alto = 28, .texto = L"2024-02-29",
                          .fuente = {L"Arial", 11}}};

  // These are plain members, not controls built with `this`. They do nothing until Form_Load
  // attaches them to their hosts.
  cPestanas pestanas;
  cCombo cboMoneda;
  cCombo cboModulo;

 protected:
  void Form_Load() override {
    // Styling comes before disabling, so the disabled button shows how the accept set looks when
    // disabled.
    for (Boton* b : {&btnNormal, &btnHover, &btnPulsado, &btnDeshabilitado}) ConjuntoAceptar(*b);
    btnDeshabilitado.Enabled(false);
    ConjuntoCancelar(btnCancelar);
    btnOjo.SetPicture(Picture::DesdeRecurso(L"BTN_ACEPTAR.BMP", L"BMP"));
    pestanas.AsignarContenedor(picPestanas);
    pestanas.AgregarPestana(L"Clave", L"tab_llave.png");
    pestanas.AgregarPestana(L"Usuarios", L"tab_grupo.png");
    pestanas.AgregarPestana(L"Grupos", L"tab_grupo.png");
    pestanas.AgregarPestana(L"Textos", L"tab_icono.png");
    // Each combo is started on its host with the page background and 12 as the third argument,
    // before any item is added.
    cboMoneda.Iniciar(picMoneda, kFondo, 12);
    cboMoneda.Agregar(L"COP", 1L, 0, L"Peso colombiano");
    cboMoneda.Agregar(L"USD", 2L, 0, L"Dólar");
    cboMoneda.Agregar(L"EUR", 3L, 0, L"Euro");
    cboMoneda.Indice(1);
    cboModulo.Iniciar(picModulo, kFondo, 12);
    cboModulo.TextoVacio(L"Elija un módulo");
    // Unlike the others, this item has an empty Variant as its value and false as its last
    // argument. The three after it pass 1 as the third argument.
    cboModulo.Agregar(L"Aduanas", Variant(), 0, L"", false);
    cboModulo.Agregar(L"Declaraciones", 1L, 1);
    cboModulo.Agregar(L"Manifiestos", 2L, 1, L"nuevo");
    cboModulo.Agregar(L"Levantes", 3L, 1);
    cboModulo.Agregar(L"Tarifas", 4L);
    cboModulo.Agregar(L"Clientes", 5L);
    cboModulo.Agregar(L"Proveedores", 6L);
  }
};

}  // namespace

bool MostrarGaleriaControles(bool captura) {
  auto& f = Instancia<frmGaleriaControles>();
  f.Show();
  // Without capture the form is just shown and left to wiiMain's message loop.
  if (!captura) return true;
  // Placed at y 400, a spot of its own on the display.
  f.Move(40, 400);
  PruebaVentanas::Bombear(200);
  // A single mouse move is enough to put this button in its hover state for the screenshot.
  SendMessageW(f.btnHover.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  // The pressed button takes the capture last: taking it from the strip would end the press.
  const int x = f.pestanas.IzquierdaPestana(1) + 5;
  SendMessageW(f.picPestanas.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
  SendMessageW(f.btnPulsado.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  // A press with no release keeps the button pressed until the capture is released after the
  // screenshot.
  SendMessageW(f.btnPulsado.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PruebaVentanas::Bombear(100);
  // The first screenshot sets `ok`. The later ones call GuardarCaptura before `&& ok`, so each is
  // taken even after an earlier failure.
  bool ok = !PruebaVentanas::GuardarCaptura(f.hWnd(), L"controls").empty();
  ReleaseCapture();

  // The open list, with the chosen item and the row under the keyboard cursor.
  f.cboModulo.Indice(2);
  // Opens the list form, which is then fetched as its single instance to drive and capture it.
  f.cboModulo.AbrirLista();
  auto& lista = Instancia<frmComboLista>();
  PruebaVentanas::Bombear(200);
  // The key is posted, so the pumping after it is what makes the list handle it.
  PruebaVentanas::Tecla(lista.picLista.hWnd(), VK_DOWN);
  PruebaVentanas::Bombear(100);
  ok = !PruebaVentanas::GuardarCaptura(lista.hWnd(), L"combo_lista").empty() && ok;
  lista.Unload();

  // The calendar in its day view (today framed, the selected day filled, a cell under the
  // pointer) and its month view.
  auto& cal = Instancia<frmCalendario>();
  RECT r{};
  GetWindowRect(f.txtFecha.hWnd(), &r);
  // The text box's window rectangle in screen coordinates is passed so the calendar places itself
  // against the box. It also receives the box's date text.
  cal.Mostrar(r.left, r.top, r.bottom, f.txtFecha.Text(), true);
  PruebaVentanas::Bombear(200);
  // Works out to (148, 171) in the calendar's picture, the point the comment above uses for the
  // cell under the pointer.
  SendMessageW(cal.picCal.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(8 + 40 * 3 + 20, 76 + 38 * 2 + 19));
  PruebaVentanas::Bombear(100);
  ok = !PruebaVentanas::GuardarCaptura(cal.hWnd(), L"calendario").empty() && ok;
  // Switches the calendar to its month view for the last screenshot.
  cal.btnMes.DoClick();
  PruebaVentanas::Bombear(100);
  ok = !PruebaVentanas::GuardarCaptura(cal.hWnd(), L"calendario_meses").empty() && ok;
  cal.Unload();
  // Both pop-up forms are already unloaded. Closing the page here means the program can end once
  // wWinMain returns.
  f.Unload();
  return ok;
}
