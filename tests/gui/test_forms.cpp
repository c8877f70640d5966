/*
 * Drives the forms layer through real Win32 windows. Each test builds a Form subclass whose member
 * controls carry their design-time layout, then loads or shows it. It then feeds the form keys,
 * clicks, WM_COMMAND and WM_CLOSE messages or direct calls, pumping messages until a condition
 * holds. The test forms count their Load, Activate and Unload events and record what handlers saw,
 * so tests check event order and counts as well as state read back with plain API calls. The list
 * of loaded forms and frmPrueba's static counters carry state between steps and between tests.
 */
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "Bombeo.h"
#include "Err.h"
#include "Forms.h"
#include "PruebaVentanas.h"

using namespace PruebaVentanas;

namespace {

// A test button hosted as a user control: it paints itself and raises Click.
class BotonPrueba : public UserControl {
 public:
  using UserControl::UserControl;
  // Raised from two paths: HacerClic, the override a test click goes through, and
  // UserControl_Click, so handlers connected here see either kind of click.
  Evento<> Click;
  std::wstring caption = L"Botón";
  // Both defaults, "Botón" and 9, must match the ones passed in ReadProperties and
  // WriteProperties, or a control left at its defaults would read back changed values.
  float tamano = 9;

  void HacerClic() override { Click(); }

 protected:
  // Each read falls back to the same default that WriteProperties omits. btnCancel has no stored
  // properties and so keeps "Botón" and 9.
  void UserControl_ReadProperties(const PropertyBag& b) override {
    caption = ComoTexto(b.ReadProperty(L"Caption", std::wstring(L"Botón")));
    tamano = ComoDecimal(b.ReadProperty(L"FontSize", 9.0f));
  }
  // Passing the default lets the bag skip values equal to it. The UserControl test relies on this:
  // btnCancel saves only its extent.
  void UserControl_WriteProperties(PropertyBag& b) override {
    b.WriteProperty(L"Caption", caption, std::wstring(L"Botón"));
    b.WriteProperty(L"FontSize", tamano, 9.0f);
  }
  // Paints the whole scaled area with the container's ambient back colour. On frmPrueba that is
  // 0xFFFFFF, as the UserControl test checks.
  void UserControl_Paint() override {
    RECT r{0, 0, ScaleWidth(), ScaleHeight()};
    RellenarRect(hDC(), r, TraducirColor(AmbientBackColor()));
  }
  void UserControl_Click() override { Click(); }
};

// The main test form: a login-like layout with a container, hidden label, text boxes, a check box,
// two user-control buttons and a disabled timer. It counts its lifecycle events so tests can check
// each one ran exactly as often as expected.
class frmPrueba : public Form {
 public:
  frmPrueba()
      : Form({.nombre = L"frmPrueba", .caption = L"Prueba", .ancho = 320, .alto = 220,
              .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoHerramienta}) {
    // creados and destruidos are static and count across all instances. The default-instance test
    // resets them first so earlier tests' forms don't skew its counts.
    ++creados;
  }
  ~frmPrueba() override { ++destruidos; }

  // Also the container of lblBienve. Persistente and SinBorde make its client area the full 200 x
  // 80 that the drawing test's pixel coordinates assume.
  PictureBox pnlCargando{this, {.nombre = L"pnlCargando", .x = 14, .y = 110, .ancho = 200, .alto = 80,
                                .colorFondo = 0xF0E0D0, .banderas = SinBorde | Persistente}};
  // Positioned relative to pnlCargando, not the form. That is why it is left out of the
  // screen-rectangle cases and checked through VentanaContenedor and Left instead.
  Label lblBienve{this, {.nombre = L"lblBienve", .contenedor = &pnlCargando, .x = 5, .y = 6, .ancho = 150, .alto = 30,
                         .texto = L"Iniciando Quenvaro ...", .fuente = {L"Arial", 10}}};
  Label lblError{this, {.nombre = L"lblError", .x = 1, .y = 196, .ancho = 300, .alto = 20, .texto = L"Error",
                        .banderas = Oculto}};
  TextBox txtUsuario{this, {.nombre = L"txtUsuario", .x = 75, .y = 10, .ancho = 160, .alto = 26,
                            .sugerencia = L"Usuario"}};
  TextBox txtPass{this, {.nombre = L"txtPass", .x = 75, .y = 40, .ancho = 160, .alto = 26,
                         .caracterClave = L'●', .sugerencia = L"Contraseña", .maxLongitud = 8}};
  CheckBox chkPass{this, {.nombre = L"chkPass", .x = 76, .y = 72, .ancho = 160, .alto = 18,
                          .texto = L"Guardar Contraseña", .valor = 1}};
  // The property names here are lower-case while ReadProperties asks for "Caption". The expected
  // "Aceptar" therefore shows that property lookup ignores case.
  BotonPrueba btnLogin{this, {.nombre = L"btnLogin", .x = 240, .y = 10, .ancho = 70, .alto = 30,
                              .banderas = Predeterminado,
                              .propiedades = {{L"caption", std::wstring(L"Aceptar")}, {L"FontSize", 15.0f}}}};
  BotonPrueba btnCancel{this, {.nombre = L"btnCancel", .x = 240, .y = 45, .ancho = 70, .alto = 30, .banderas = Cancelar}};
  // Created disabled, so loading the form starts no system timer. The timer test checks this
  // before enabling it.
  Timer tmrError{this, {.nombre = L"tmrError", .banderas = Deshabilitado, .intervalo = 1500}};

  int cargas = 0;
  int activaciones = 0;
  int descargas = 0;
  // Copied into Unload's Cancel out-parameter. Any nonzero value refuses the unload, whether
  // Unload() or WM_CLOSE started it.
  int cancelarDescarga = 0;

  static inline int creados = 0;
  static inline int destruidos = 0;

 protected:
  void Form_Load() override { ++cargas; }
  void Form_Activate() override { ++activaciones; }
  // Counts every attempt, including refused ones. The cancel test expects 3: one refused Unload,
  // one refused WM_CLOSE and the accepted close.
  void Form_Unload(int& Cancel) override {
    ++descargas;
    Cancel = cancelarDescarga;
  }
};

// Worked layout check: each expected rectangle is {x, y, x+ancho, y+alto}. For txtUsuario that is
// 75, 10, 75+160=235, 10+26=36, in the parent's client coordinates.
TEST(Form, CargaDesdeSuDisenoConPosicionesYTextos) {
  frmPrueba f;
  f.Load();
  ASSERT_TRUE(f.Loaded());
  RECT cliente;
  GetClientRect(f.hWnd(), &cliente);
  EXPECT_EQ(cliente.right, 320);
  EXPECT_EQ(cliente.bottom, 220);
  // EstiloBorde::FijoHerramienta must show up as the tool-window extended style.
  EXPECT_TRUE(GetWindowLongPtrW(f.hWnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  struct Caso {
    const Control& control;
    RECT esperado;
    HWND padre;
  } casos[] = {
      {f.txtUsuario, {75, 10, 235, 36}, f.hWnd()},
      {f.txtPass, {75, 40, 235, 66}, f.hWnd()},
      {f.chkPass, {76, 72, 236, 90}, f.hWnd()},
      {f.pnlCargando, {14, 110, 214, 190}, f.hWnd()},
      {f.btnLogin, {240, 10, 310, 40}, f.hWnd()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << std::string(c.control.Name().begin(), c.control.Name().end()));
    RECT r;
    GetWindowRect(c.control.hWnd(), &r);
    // GetWindowRect gives screen coordinates. Mapping both corners from the desktop (nullptr) into
    // the parent turns them into the client coordinates the design uses.
    MapWindowPoints(nullptr, c.padre, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.esperado.left);
    EXPECT_EQ(r.top, c.esperado.top);
    EXPECT_EQ(r.right, c.esperado.right);
    EXPECT_EQ(r.bottom, c.esperado.bottom);
    EXPECT_EQ(GetParent(c.control.hWnd()), c.padre);
  }
  EXPECT_EQ(f.lblBienve.VentanaContenedor(), f.pnlCargando.hWnd());
  EXPECT_EQ(f.lblBienve.Left(), 5);
  EXPECT_EQ(f.lblBienve.Caption(), L"Iniciando Quenvaro ...");
  EXPECT_FALSE(f.lblError.Visible());
  EXPECT_EQ(f.txtUsuario.Text(), L"");
  EXPECT_EQ(f.txtUsuario.Hint(), L"Usuario");
  EXPECT_EQ(f.txtPass.PasswordChar(), L'●');
  EXPECT_EQ(SendMessageW(f.txtPass.hWnd(), EM_GETPASSWORDCHAR, 0, 0), L'●');
  EXPECT_EQ(f.chkPass.Value(), 1);
  EXPECT_EQ(SendMessageW(f.chkPass.hWnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  wchar_t texto[64];
  GetWindowTextW(f.chkPass.hWnd(), texto, 64);
  EXPECT_STREQ(texto, L"Guardar Contraseña");
  EXPECT_EQ(f.btnLogin.caption, L"Aceptar");
  EXPECT_FLOAT_EQ(f.btnLogin.tamano, 15.0f);
  EXPECT_EQ(f.btnCancel.caption, L"Botón");
  // Looking up the upper-case name finds txtUsuario, so Controls matches names without regard to
  // case.
  EXPECT_EQ(f.Controls(L"TXTUSUARIO"), &f.txtUsuario);
}

TEST(Form, CargarSinMostrarSoloEjecutaFormLoad) {
  frmPrueba f;
  f.Load();
  // A second Load of an already loaded form must not run Form_Load again; the count stays 1.
  f.Load();
  DoEvents();
  EXPECT_EQ(f.cargas, 1);
  EXPECT_EQ(f.activaciones, 0);
  // Load alone never shows the window, so Form_Activate has not run.
  EXPECT_FALSE(IsWindowVisible(f.hWnd()));
  auto cargados = Formularios::Cargados();
  ASSERT_EQ(cargados.size(), 1u);
  EXPECT_EQ(cargados[0]->Name(), L"frmPrueba");
  // Unload returns true when not cancelled and removes the form from Formularios::Cargados.
  EXPECT_TRUE(f.Unload());
  EXPECT_TRUE(Formularios::Cargados().empty());
}

TEST(Form, UnloadCanceladoDejaElFormularioCargado) {
  frmPrueba f;
  f.Show();
  f.cancelarDescarga = 1;
  EXPECT_FALSE(f.Unload());
  EXPECT_TRUE(f.Loaded());
  EXPECT_TRUE(IsWindow(f.hWnd()));
  // The title-bar close goes the same way.
  SendMessageW(f.hWnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.Loaded());
  f.cancelarDescarga = 0;
  SendMessageW(f.hWnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.descargas, 3);
}

// A dialog whose timer ends its own modal loop 30 ms after showing. On its first tick it records
// whether the owner was disabled, then either hides or unloads depending on descargar.
class frmDialogo : public Form {
 public:
  frmDialogo() : Form({.nombre = L"frmDialogo", .caption = L"Diálogo", .borde = EstiloBorde::FijoDialogo}) {
    tmrCerrar.Tick.Conectar([this] {
      propietarioDeshabilitado = propietario && !IsWindowEnabled(propietario);
      // Disabled before hiding or unloading so the tick runs only once, even while the modal loop
      // keeps pumping.
      tmrCerrar.Enabled(false);
      if (descargar)
        Unload();
      else
        Hide();
    });
  }
  Timer tmrCerrar{this, {.nombre = L"tmrCerrar", .intervalo = 30}};
  HWND propietario = nullptr;
  bool propietarioDeshabilitado = false;
  bool descargar = false;
};

// Runs once with Hide and once with Unload. Show(vbModal) must return in both cases, and the owner
// must be enabled again afterwards.
TEST(Form, ShowModalVuelveCuandoElDialogoSeOcultaOSeDescarga) {
  for (bool descargar : {false, true}) {
    frmPrueba duenio;
    duenio.Show();
    frmDialogo d;
    d.propietario = duenio.hWnd();
    d.descargar = descargar;
    d.Show(vbModal, &duenio);
    // Captured inside the tick, which runs during the modal loop. It proves the owner was disabled
    // while the dialog was modal.
    EXPECT_TRUE(d.propietarioDeshabilitado);
    EXPECT_TRUE(IsWindowEnabled(duenio.hWnd()));
    EXPECT_EQ(d.Loaded(), !descargar);
    if (!descargar) {
      EXPECT_FALSE(d.Visible());
    }
    // A hidden dialog keeps its owner. An unloaded one yields no owner, so the expected value is
    // nullptr.
    EXPECT_EQ(GetWindow(d.hWnd(), GW_OWNER), descargar ? nullptr : duenio.hWnd());
  }
}

TEST(Form, DescargarseEnSuPropioClicEsSeguroYLaInstanciaVuelveNueva) {
  // Reset here because the counters are static and other tests in this program also create
  // frmPrueba instances.
  frmPrueba::creados = frmPrueba::destruidos = 0;
  {
    // The per-type default instance. It is created on first use and, once unloaded, must be gone
    // so the next call builds a new one.
    frmPrueba& f = Instancia<frmPrueba>();
    f.txtUsuario.Text(L"ana");
    f.Show();
    bool tocadoTrasUnload = false;
    f.btnLogin.Click.Conectar([&f, &tocadoTrasUnload] {
      f.Unload();
      // The object stays until the handler has returned.
      tocadoTrasUnload = frmPrueba::destruidos == 0 && !f.Loaded();
      f.cargas = -1;
    });
    Clic(f.btnLogin);
    // Destruction happens only once messages are pumped after the handler returns, so the test
    // pumps until the destructor has run.
    ASSERT_TRUE(BombearHasta([] { return frmPrueba::destruidos == 1; }));
    EXPECT_TRUE(tocadoTrasUnload);
  }
  EXPECT_FALSE(InstanciaExiste<frmPrueba>());
  frmPrueba& nueva = Instancia<frmPrueba>();
  // creados is 2 and the text is empty again: the new instance is a fresh object, not the old one
  // with "ana" kept.
  EXPECT_EQ(frmPrueba::creados, 2);
  EXPECT_EQ(nueva.txtUsuario.Text(), L"");
  nueva.Load();
  EXPECT_EQ(nueva.cargas, 1);
  EXPECT_EQ(nueva.txtUsuario.Text(), L"");
  nueva.Unload();
  DoEvents();
  // Destruction is again deferred until messages run, which is why DoEvents comes before the count
  // reaches 2.
  EXPECT_EQ(frmPrueba::destruidos, 2);
}

// A form whose Form_Load unloads it, used to check that Show on such a form never leaves it
// visible or registered.
class frmSinPerfil : public Form {
 public:
  frmSinPerfil() : Form({.nombre = L"frmSinPerfil"}) {}

 protected:
  // A window that finds nothing to show unloads itself while it loads.
  void Form_Load() override { Unload(); }
};

TEST(Form, UnFormularioQueSeDescargaAlCargarNuncaSeMuestra) {
  Instancia<frmSinPerfil>().Show();
  // Unloading during Form_Load aborts the Show: nothing is loaded and the default instance is
  // dropped.
  EXPECT_TRUE(Formularios::Cargados().empty());
  EXPECT_FALSE(InstanciaExiste<frmSinPerfil>());
  DoEvents();
}

// A form whose loading waits, as one reading a list from the network does; meanwhile a timer,
// standing for a second click on what opens it, asks for it to be shown again.
class frmCargaConEspera : public Form {
 public:
  // The size is given so a window exists to test visibility on. The form's Form_Load pumps
  // messages until a timer asks for it again.
  frmCargaConEspera() : Form({.nombre = L"frmCargaConEspera", .ancho = 200, .alto = 120}) {}
  bool segundaPeticion = false;
  bool visibleDuranteLaCarga = false;

 protected:
  void Form_Load() override {
    // The thread timer's callback receives no context, so the static pointer is how PedirOtraVez
    // finds this form.
    actual = this;
    // A thread timer with no window: its WM_TIMER goes to the thread queue and reaches the
    // callback when DoEvents dispatches it.
    const UINT_PTR temporizador = SetTimer(nullptr, 0, 10, &PedirOtraVez);
    const ULONGLONG fin = GetTickCount64() + 10000;
    // Waits at most 10 seconds. Each pass sleeps up to 50 ms until input arrives, then dispatches
    // it, so the 10 ms timer fires a few passes in.
    while (!segundaPeticion && GetTickCount64() < fin) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      DoEvents();
    }
    KillTimer(nullptr, temporizador);
    // Read at the very end of loading. Any window shown while Form_Load was still running would
    // make this true.
    visibleDuranteLaCarga = IsWindowVisible(hWnd());
  }

 private:
  static void CALLBACK PedirOtraVez(HWND, UINT, UINT_PTR, DWORD) {
    // The timer may fire again before KillTimer, and this guard makes only the first tick issue
    // the second Show.
    if (actual->segundaPeticion) return;
    actual->segundaPeticion = true;
    actual->Show();
  }
  inline static frmCargaConEspera* actual = nullptr;
};

// Shown half loaded, the window would take keys meant for lists it has not read yet; the second
// request is kept and the window shows once its loading is over, whether a Show or a Load began it.
TEST(Form, PedirloDeNuevoMientrasCargaLoMuestraAlTerminarLaCarga) {
  // With Show, the second request repeats the pending Show. With Load, it is the only Show, and it
  // must still take effect once loading ends.
  for (const bool conShow : {true, false}) {
    SCOPED_TRACE(conShow ? "Show" : "Load");
    frmCargaConEspera f;
    if (conShow)
      f.Show();
    else
      f.Load();
    ASSERT_TRUE(f.segundaPeticion) << "the second request came during the load";
    EXPECT_FALSE(f.visibleDuranteLaCarga) << "shown before its loading was over";
    EXPECT_TRUE(f.Visible()) << "the second request was dropped";
    f.Unload();
  }
}

// Records, in order, which handler saw each key. With vistaPrevia the form previews keys first;
// with conBotones false there are no default or cancel buttons, so Enter and Esc reach the text
// box.
class frmTeclas : public Form {
 public:
  frmTeclas(bool vistaPrevia, bool conBotones)
      : Form({.nombre = L"frmTeclas", .banderas = vistaPrevia ? unsigned(VistaPreviaTeclas) : 0u}) {
    txtUsuario.KeyDown.Conectar([this](int& tecla, int) { orden.push_back(L"txt:" + std::to_wstring(tecla)); });
    // Codes below 32 are control characters such as backspace and pass through. Any other
    // non-digit is set to 0, which drops it.
    txtSoloNumeros.KeyPress.Conectar([](int& c) {
      if (c >= 32 && (c < '0' || c > '9')) c = 0;
    });
    btnLogin.Click.Conectar([this] { orden.push_back(L"aceptar"); });
    btnCancel.Click.Conectar([this] { orden.push_back(L"cancelar"); });
    // Clearing both pointers removes the Enter and Esc routing to btnLogin and btnCancel that
    // their Predeterminado and Cancelar flags set up.
    if (!conBotones) BotonPredeterminado = BotonCancelar = nullptr;
  }
  TextBox txtUsuario{this, {.nombre = L"txtUsuario", .x = 10, .y = 10, .ancho = 100, .alto = 24}};
  TextBox txtSoloNumeros{this, {.nombre = L"txtSoloNumeros", .x = 10, .y = 40, .ancho = 100, .alto = 24}};
  BotonPrueba btnLogin{this, {.nombre = L"btnLogin", .x = 120, .y = 10, .ancho = 60, .alto = 24, .banderas = Predeterminado}};
  BotonPrueba btnCancel{this, {.nombre = L"btnCancel", .x = 120, .y = 40, .ancho = 60, .alto = 24, .banderas = Cancelar}};
  std::vector<std::wstring> orden;
  bool consumirEscape = false;

 protected:
  void Form_KeyDown(int& KeyCode, int) override {
    orden.push_back(L"form:" + std::to_wstring(KeyCode));
    // Setting KeyCode to 0 in the preview is what keeps Escape from the text box, as the second
    // half of the KeyPreview test shows.
    if (KeyCode == VK_ESCAPE && consumirEscape) KeyCode = 0;
  }
};

TEST(Form, KeyPreviewVeEnterYEscAntesQueElControl) {
  frmTeclas f(true, false);
  f.Show();
  Tecla(f.txtUsuario.hWnd(), VK_RETURN);
  Tecla(f.txtUsuario.hWnd(), VK_ESCAPE);
  ASSERT_TRUE(BombearHasta([&] { return f.orden.size() >= 4; }));
  // 13 and 27 are the virtual-key codes of Enter and Escape: the form logs each key before the
  // text box does.
  std::vector<std::wstring> esperado{L"form:13", L"txt:13", L"form:27", L"txt:27"};
  EXPECT_EQ(f.orden, esperado);

  // A handler that clears KeyCode keeps the key from the control.
  f.orden.clear();
  f.consumirEscape = true;
  Tecla(f.txtUsuario.hWnd(), VK_ESCAPE);
  Tecla(f.txtUsuario.hWnd(), 'A');
  ASSERT_TRUE(BombearHasta([&] { return f.orden.size() >= 3; }));
  DoEvents();
  // Escape, consumed by the form, never reaches the text box, while 'A' (65) still goes to both.
  // DoEvents gives any late txt:27 a chance to show up.
  EXPECT_EQ(f.orden, (std::vector<std::wstring>{L"form:27", L"form:65", L"txt:65"}));
}

TEST(Form, EnterYEscVanALosBotonesPredeterminadoYCancelar) {
  for (bool vistaPrevia : {false, true}) {
    frmTeclas f(vistaPrevia, true);
    f.Show();
    Tecla(f.txtUsuario.hWnd(), VK_ESCAPE);
    Tecla(f.txtUsuario.hWnd(), VK_RETURN);
    ASSERT_TRUE(BombearHasta([&] { return f.orden.size() >= 2; }));
    DoEvents();
    // Neither the form's preview nor the control sees the keys the buttons took.
    EXPECT_EQ(f.orden, (std::vector<std::wstring>{L"cancelar", L"aceptar"}));
  }
}

TEST(TextBox, KeyPressRechazaTeclas) {
  frmTeclas f(false, false);
  f.Show();
  // Of "1a2-3" the filter drops 'a' and '-', leaving three characters, "123", which is the size
  // the wait looks for.
  Escribir(f.txtSoloNumeros.hWnd(), L"1a2-3");
  ASSERT_TRUE(BombearHasta([&] { return f.txtSoloNumeros.Text().size() == 3; }));
  DoEvents();
  EXPECT_EQ(f.txtSoloNumeros.Text(), L"123");
}

TEST(Form, TabRecorreLosControlesEnOrdenDeDiseno) {
  frmTeclas f(false, false);
  f.Show();
  // The last entry repeats the first, so the final step checks that Tab wraps from btnCancel back
  // to txtUsuario.
  Control* orden[] = {&f.txtUsuario, &f.txtSoloNumeros, &f.btnLogin, &f.btnCancel, &f.txtUsuario};
  for (size_t i = 0; i + 1 < std::size(orden); ++i) {
    Control* desde = orden[i];
    Control* hacia = orden[i + 1];
    // Windows of other tests on the same display may take the activation (and the focus with
    // it) at any moment, so each step starts from the focus it needs and is tried again.
    bool llego = false;
    for (int intento = 0; intento < 5 && !llego; ++intento) {
      SetForegroundWindow(f.hWnd());
      desde->SetFocus();
      // If another window stole the focus, this attempt is skipped rather than sending Tab to the
      // wrong place.
      if (f.ActiveControl() != desde) continue;
      Tecla(desde->hWnd(), VK_TAB);
      llego = BombearHasta([&] { return f.ActiveControl() == hacia; }, 500);
    }
    EXPECT_TRUE(llego) << std::string(hacia->Name().begin(), hacia->Name().end());
  }
}

// Removes the system timer behind a Timer; whether there was one. A timer without one cannot
// tick, which shows at once where waiting could only show that it had not ticked yet.
bool QuitarTemporizador(const Timer& t) { return KillTimer(Timer::VentanaTemporizadores(), t.Id()) != 0; }

TEST(Timer, TicaYSeDetiene) {
  frmPrueba f;
  int tics = 0;
  f.tmrError.Tick.Conectar([&] { ++tics; });
  f.tmrError.Interval(20);
  f.Load();
  // A true result here would mean loading started the timer despite its Deshabilitado flag.
  EXPECT_FALSE(QuitarTemporizador(f.tmrError)) << "a disabled timer holds a system timer";
  EXPECT_EQ(tics, 0);
  f.tmrError.Enabled(true);
  ASSERT_TRUE(BombearHasta([&] { return tics >= 3; }, 3000));
  f.tmrError.Enabled(false);
  const int detenido = tics;
  // Disabling must release the system timer, not just ignore its ticks.
  EXPECT_FALSE(QuitarTemporizador(f.tmrError)) << "a stopped timer holds its system timer";

  // Tests step a timer by hand, whatever its interval; a disabled timer stays still.
  f.tmrError.Interval(600000);
  f.tmrError.Enabled(true);
  // Expected true: an enabled timer does hold one. Removing it means the ticks that follow can
  // come only from PasoTimer.
  EXPECT_TRUE(QuitarTemporizador(f.tmrError)) << "an enabled timer holds no system timer";
  PasoTimer(f.tmrError);
  EXPECT_EQ(tics, detenido + 1);
  f.tmrError.Enabled(false);
  // Stepping a disabled timer raises no Tick, so the count stays at detenido + 1.
  PasoTimer(f.tmrError);
  EXPECT_EQ(tics, detenido + 1);

  // Unloading the form stops its timers.
  f.tmrError.Interval(20);
  f.tmrError.Enabled(true);
  f.Unload();
  // Unload must release the system timer of a timer that was still enabled.
  EXPECT_FALSE(QuitarTemporizador(f.tmrError)) << "an unloaded form's timer holds its system timer";
  EXPECT_EQ(tics, detenido + 1);
}

class frmMenu : public Form {
 public:
  frmMenu() : Form({.nombre = L"frmMenu"}) {
    mnuActualizar.Click.Conectar([this] { elegidos.push_back(L"actualizar"); });
    mnuExit.Click.Conectar([this] { elegidos.push_back(L"salir"); });
    mnuMon.Click.Conectar([this](int i) { elegidos.push_back(L"monitor " + std::to_wstring(i)); });
  }
  // The hidden top-level menu is used only as a popup. Under it are a submenu holding a menu
  // array, a pictured entry, a "-" separator and the exit entry.
  Menu mnuPopUP{this, {.nombre = L"mnuPopUP", .texto = L"PopUp", .banderas = Oculto}};
  Menu mnuSelMon{this, {.nombre = L"mnuSelMon", .contenedor = &mnuPopUP, .texto = L"Seleccionar Monitor"}};
  MenuArray mnuMon{this, {.nombre = L"mnuMon", .contenedor = &mnuSelMon, .texto = L"Monitor 1"}};
  Menu mnuActualizar{this, {.nombre = L"mnuActualizarPermisos", .contenedor = &mnuPopUP, .texto = L"Actualizar Permisos",
                            .imagen = L"logo_galeria.png"}};
  Menu mnuSep{this, {.nombre = L"Menu", .contenedor = &mnuPopUP, .texto = L"-"}};
  Menu mnuExit{this, {.nombre = L"mnuExit", .contenedor = &mnuPopUP, .texto = L"Salir completamente"}};
  std::vector<std::wstring> elegidos;
};

TEST(Menu, UnComandoDelMenuEmergenteLlegaASuManejador) {
  frmMenu f;
  f.Show();
  // Down 3 times: the submenu, "Actualizar Permisos", (separator skipped) "Salir completamente".
  ElegirEnMenu(f.hWnd(), 3);
  // PopupMenu returns only after the choice has been made, because elegidos is checked right after
  // it returns.
  f.PopupMenu(f.mnuPopUP);
  EXPECT_EQ(f.elegidos, std::vector<std::wstring>{L"salir"});

  // A control array grows at run time; its entries keep caption, tag and check mark.
  f.mnuMon.Load(1);
  // Index 1 exists only after Load(1). UBound then reports 1 for the two entries, 0 and 1.
  f.mnuMon(1).Caption(L"Monitor 2");
  f.mnuMon(1).Tag = L"1";
  f.mnuMon(0).Checked(true);
  EXPECT_EQ(f.mnuMon.UBound(), 1);
  std::vector<Menu*> porId;
  // Builds a fresh HMENU from the menu tree. The caller owns it and must destroy it, as done
  // below.
  HMENU m = f.mnuPopUP.CrearSubmenu(porId);
  HMENU sub = GetSubMenu(m, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  // Entry 0 is "Monitor 1", checked through the array element, and its check mark must carry into
  // the built menu.
  EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  wchar_t texto[64];
  GetMenuStringW(sub, 1, texto, 64, MF_BYPOSITION);
  EXPECT_STREQ(texto, L"Monitor 2");
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_BITMAP;
  // Position 1 of the popup is "Actualizar Permisos"; its image must become the item bitmap.
  ASSERT_TRUE(GetMenuItemInfoW(m, 1, TRUE, &mi));
  EXPECT_NE(mi.hbmpItem, nullptr) << "the entry's picture";
  DestroyMenu(m);

  f.elegidos.clear();
  // Down opens the submenu's owner entry, Right enters it, Down picks the second monitor.
  Tecla(f.hWnd(), VK_DOWN);
  Tecla(f.hWnd(), VK_RIGHT);
  Tecla(f.hWnd(), VK_DOWN);
  Tecla(f.hWnd(), VK_RETURN);
  f.PopupMenu(f.mnuPopUP);
  // The handler gets the array index, so choosing the second entry, "Monitor 2", reports 1.
  EXPECT_EQ(f.elegidos, std::vector<std::wstring>{L"monitor 1"});
}

TEST(Menu, UnWMCommandConElIdDeUnaEntradaLaElige) {
  frmMenu f;
  f.Show();
  f.mnuMon.Load(1);
  const UINT salir = f.mnuExit.Id();
  const UINT monitor = f.mnuMon(1).Id();
  EXPECT_NE(salir, monitor);
  // WM_COMMAND's low word is the id, so sending an entry's Id as wParam picks it just as the menu
  // would.
  SendMessageW(f.hWnd(), WM_COMMAND, salir, 0);
  SendMessageW(f.hWnd(), WM_COMMAND, monitor, 0);
  EXPECT_EQ(f.elegidos, (std::vector<std::wstring>{L"salir", L"monitor 1"}));

  // The ids stay put when the menu is shown, and a removed entry's id clicks nothing.
  std::vector<Menu*> porId;
  HMENU m = f.mnuPopUP.CrearSubmenu(porId);
  // The exit entry is the last item of the built popup, and it keeps the Id read before the menu
  // was built.
  EXPECT_EQ(GetMenuItemID(m, GetMenuItemCount(m) - 1), salir);
  DestroyMenu(m);
  f.mnuMon.Unload(1);
  f.elegidos.clear();
  // After Unload(1), the id that belonged to the removed entry maps to no handler.
  SendMessageW(f.hWnd(), WM_COMMAND, monitor, 0);
  EXPECT_TRUE(f.elegidos.empty());
}

TEST(PictureBox, LaCajaNotXorInvierteLoQueHayDebajo) {
  frmPrueba f;
  f.Show();
  PictureBox& p = f.pnlCargando;
  p.BackColor(0xFFFFFF);
  // With 100 scale units over 200 pixels, each unit is 2 pixels: pixel 10 is unit 5, pixel 110 is
  // unit 55 and pixel 180 is unit 90.
  p.ScaleWidth(100);
  p.Cls();
  // A red band across the right half, then the progress bar over the left 60 units.
  p.DrawMode(PictureBox::vbCopyPen);
  // 0x0000FF is red as a COLORREF, whose low byte is red; the band covers units 50 to 100.
  p.Line(50, 0, 100, p.ScaleHeight(), 0x0000FF, PictureBox::CajaRellena);
  p.DrawMode(PictureBox::vbNotXorPen);
  // Not-XOR with a black pen gives ~(0 ^ dest), which is the inverse of what is below. White
  // becomes black (0,0,0) and red (255,0,0) becomes (0,255,255).
  p.Line(0, 0, 60, p.ScaleHeight(), 0, PictureBox::CajaRellena);
  const int alto = p.Buffer().Alto();
  EXPECT_EQ(PixelBuffer(p, 10, alto / 2), RGB(0, 0, 0));        // white inverted
  EXPECT_EQ(PixelBuffer(p, 110, alto / 2), RGB(0, 255, 255));   // red inverted (unit 55)
  // Unit 90 lies in the red band but beyond the box's right edge at 60, so it stays red.
  EXPECT_EQ(PixelBuffer(p, 180, alto / 2), RGB(255, 0, 0));     // outside the box
  // The same box again gives back what was there.
  p.Line(0, 0, 60, p.ScaleHeight(), 0, PictureBox::CajaRellena);
  EXPECT_EQ(PixelBuffer(p, 10, alto / 2), RGB(255, 255, 255));
  EXPECT_EQ(PixelBuffer(p, 110, alto / 2), RGB(255, 0, 0));

  // Text is placed in the user scale and measured in it.
  EXPECT_GT(p.TextWidth(L"50 %"), 0.0f);
  EXPECT_LT(p.TextWidth(L"50 %"), 100.0f);
  p.CurrentX = 10;
  p.CurrentY = 5;
  p.Print(L"x");
  // Print ends with a new line: CurrentX goes back to 0 and CurrentY moves down by a line.
  EXPECT_FLOAT_EQ(p.CurrentX, 0.0f);
  EXPECT_GT(p.CurrentY, 5.0f);

  // What the buffer holds is what the window shows after Refresh.
  p.Cls();
  p.Line(0, 0, 60, p.ScaleHeight(), 0, PictureBox::CajaRellena);
  p.Refresh();
  // Away from the middle of the display, where the other tests' windows open.
  SetWindowPos(f.hWnd(), HWND_TOPMOST, 1400, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(f.hWnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // After Cls the red band is gone. The box still turns the white background black, and pixel 180,
  // outside it, stays white on screen.
  EXPECT_EQ(PixelVentana(p.hWnd(), 10, alto / 2), RGB(0, 0, 0));
  EXPECT_EQ(PixelVentana(p.hWnd(), 180, alto - 2), RGB(255, 255, 255));
}

class frmConError : public Form {
 public:
  // The button's Click runs the given function, which throws in one of the ways each case tests.
  explicit frmConError(std::function<void()> fallar) : Form({.nombre = L"frmConError"}) {
    btnFallar.Click.Conectar(std::move(fallar));
  }
  BotonPrueba btnFallar{this, {.nombre = L"btnFallar", .x = 10, .y = 10, .ancho = 80, .alto = 30}};
};

TEST(ErrorNoControlado, MuestraElMensajeYCierraTodasLasVentanas) {
  struct Caso {
    const char* que;
    std::function<void()> fallar;
    std::wstring texto;
  } casos[] = {
      {"error de ejecución", [] { Err::Raise(Err::kLlamadaNoValida); },
       L"Run-time error '5': Invalid procedure call or argument"},
      {"sin memoria", [] { throw std::bad_alloc(); }, L"Run-time error '7': Out of memory"},
      {"otra excepción de C++", [] { throw std::runtime_error("x"); }, L"Run-time error '51': Internal error"},
      {"algo que no es excepción", [] { throw 3; }, L"Run-time error '51': Internal error"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    // Scripts a single OK answer, so exactly one message box is expected.
    GuionMensajes guion({vbOK});
    frmPrueba otra;
    otra.Show();
    frmConError f(caso.fallar);
    f.Show();
    Clic(f.btnFallar);
    ASSERT_TRUE(BombearHasta([] { return Formularios::Cargados().empty(); }));
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, caso.texto);
    EXPECT_EQ(guion.Mostrados()[0].botones & vbExclamation, vbExclamation);
    // The error closes every loaded form, including this unrelated one, and each is unloaded once.
    EXPECT_EQ(otra.descargas, 1);
    EXPECT_FALSE(IsWindow(f.hWnd()));
  }
}

// Code below the forms layer pumps through DoEvents: the queued message runs and a request to
// quit stays for the program's loop.
TEST(Bombeo, DebajoDeLosFormulariosSeBombeaConDoEvents) {
  frmPrueba f;
  f.Show();
  PostMessageW(f.hWnd(), WM_APP + 7, 0, 0);
  // Dispatches the posted WM_APP + 7, so the peek below must find it gone from the queue.
  DejarCorrerMensajes();
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, f.hWnd(), WM_APP + 7, WM_APP + 7, PM_NOREMOVE)) << "the queued message did not run";
  PostQuitMessage(3);
  DejarCorrerMensajes();
  // WM_QUIT must still be queued with its exit code 3, not consumed by the pump.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was swallowed";
  EXPECT_EQ(m.wParam, 3u);
}

TEST(UserControl, GuardaSusPropiedadesYTomaElFondoDeSuContenedor) {
  frmPrueba f;
  f.Load();
  PropertyBag b = f.btnLogin.GuardarPropiedades();
  EXPECT_EQ(ComoTexto(b.ReadProperty(L"CAPTION")), L"Aceptar");
  // Both keys differ in case from the stored names and still match.
  EXPECT_FLOAT_EQ(ComoDecimal(b.ReadProperty(L"fontsize")), 15.0f);
  // Values at their defaults are not stored.
  PropertyBag porDefecto = f.btnCancel.GuardarPropiedades();
  EXPECT_FALSE(porDefecto.Contiene(L"Caption"));
  // The host's extent (70 x 30 pixels at 96 DPI in HIMETRIC) comes last.
  const auto& p = porDefecto.Propiedades();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].nombre, L"_ExtentX");
  // HIMETRIC is 0.01 mm. 70 px at 96 DPI is 70 / 96 × 2540 = 1852.08, which rounds to 1852. 30 px
  // gives 793.75, which rounds to 794.
  EXPECT_EQ(ComoEntero(p[0].valor), 1852);
  EXPECT_EQ(p[1].nombre, L"_ExtentY");
  EXPECT_EQ(ComoEntero(p[1].valor), 794);
  EXPECT_EQ(f.btnLogin.AmbientBackColor(), 0xFFFFFFu);
}

TEST(Esperar, UsaElRelojInyectado) {
  uint64_t ahora = 1000;
  int siestas = 0;
  // The fake clock advances by exactly what each sleep asks for. Waiting 1000 ms therefore ends at
  // 2000 after 50 sleep calls, which together total 1000 ms.
  Reloj::Establecer({[&] { return ahora; }, [&](DWORD ms) {
                       ahora += ms;
                       ++siestas;
                     }});
  Esperar(1000);
  // Restored before checking, so the lambdas that refer to this test's locals are not left
  // installed after the test returns.
  Reloj::Establecer({});
  EXPECT_EQ(ahora, 2000u);
  EXPECT_EQ(siestas, 50);
}

}  // namespace

namespace {

class frmAyudas : public Form {
 public:
  frmAyudas() : Form({.nombre = L"frmAyudas", .caption = L"Ayudas", .ancho = 200, .alto = 100}) {}
  // Only txtAnio has a design-time tip, so loading registers exactly one tool.
  TextBox txtAnio{this, {.nombre = L"txtAnio", .x = 10, .y = 10, .ancho = 80, .alto = 24, .ayuda = L"Elegir el ano"}};
  TextBox txtMes{this, {.nombre = L"txtMes", .x = 100, .y = 10, .ancho = 80, .alto = 24}};
};

// Reads a tool's text from a tooltip window, where the tool is identified by its owner window and
// the control's handle as uId. The buffer of 80 characters matches the size passed in wParam.
std::wstring TextoDeAyuda(HWND ayudas, HWND duena, HWND control) {
  wchar_t texto[80] = L"";
  TOOLINFOW herramienta{};
  herramienta.cbSize = TTTOOLINFOW_V2_SIZE;
  herramienta.hwnd = duena;
  herramienta.uId = reinterpret_cast<UINT_PTR>(control);
  herramienta.lpszText = texto;
  SendMessageW(ayudas, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&herramienta));
  return texto;
}

TEST(Form, ToolTipTextRegistraLasAyudasDelFormulario) {
  frmAyudas f;
  f.Load();
  HWND ayudas = f.VentanaAyudas(false);
  ASSERT_NE(ayudas, nullptr);
  EXPECT_EQ(SendMessageW(ayudas, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TextoDeAyuda(ayudas, f.hWnd(), f.txtAnio.hWnd()), L"Elegir el ano");

  f.txtMes.ToolTipText(L"Elegir el mes");
  f.txtAnio.ToolTipText(L"");
  // Giving txtMes a tip adds a tool, and clearing txtAnio's text removes one, so the count is
  // still 1.
  EXPECT_EQ(SendMessageW(ayudas, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TextoDeAyuda(ayudas, f.hWnd(), f.txtMes.hWnd()), L"Elegir el mes");
  f.Unload();
}

}  // namespace
