// What the user closes or types while a window's handler waits (EsperarOcupado), with real
// windows of this process: a read ends with its window, a change keeps its window until it has
// told its outcome, and keys typed during a wait arrive once, as typed, in whatever loop takes
// them back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Bombeo.h"
#include "CambioEnCurso.h"
#include "Err.h"
#include "Forms.h"
#include "Manija.h"
#include "PruebaVentanas.h"
#include "Texto.h"

using namespace PruebaVentanas;

namespace {

constexpr wchar_t kGuardando[] = L"(guardando cambios...)";

// A window whose click waits on an event, as a page waits on the gateway: a read, or a change
// the user made; what comes after the wait (a failure's box, an error) is the case's.
class frmEspera : public Form {
 public:
  explicit frmEspera(bool cambio)
      : Form({.nombre = L"frmEspera", .caption = L"Espera", .ancho = 260, .alto = 130, .borde = EstiloBorde::FijoSimple}),
        cambio_(cambio) {}

  TextBox txtNotas{this, {.nombre = L"txtNotas", .x = 10, .y = 10, .ancho = 200, .alto = 50, .banderas = Multilinea}};
  TextBox txtNombre{this, {.nombre = L"txtNombre", .x = 10, .y = 70, .ancho = 200, .alto = 24}};

  Manija listo{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::function<void()> trasLaEspera;
  std::optional<DWORD> resultado;

  // Starts the wait as a click on the window does; returns once the handler has.
  void Pulsar() { Clic(hWnd(), 250, 120); }

  // The key messages the form's own window got, and whether its wait had ended by then.
  struct TeclaVista {
    UINT mensaje;
    WPARAM tecla;
    bool trasLaEspera;
  };
  std::vector<TeclaVista> teclasVistas;

 protected:
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR) teclasVistas.push_back({msg, wp, resultado.has_value()});
    return Form::ProcMensaje(msg, wp, lp);
  }

  void Form_Click() override {
    std::optional<Formularios::CambioEnCurso> cambio;
    if (cambio_) cambio.emplace();
    resultado = EsperarBombeando(listo.Get(), 20000);
    if (trasLaEspera) trasLaEspera();
  }

 private:
  bool cambio_;
};

// Steps run in turn, one at each tick of a thread timer, while the handlers under test wait: the
// timer runs wherever messages are pumped, in our waits as in a message box's loop. A step that
// returns false is tried again at the next tick.
class Pasos {
 public:
  explicit Pasos(std::vector<std::function<bool()>> pasos) : pasos_(std::move(pasos)) {
    actual_ = this;
    temporizador_ = SetTimer(nullptr, 0, 20, &Tic);
  }
  ~Pasos() {
    KillTimer(nullptr, temporizador_);
    actual_ = nullptr;
  }
  Pasos(const Pasos&) = delete;
  Pasos& operator=(const Pasos&) = delete;

  bool Hechos() const { return siguiente_ >= pasos_.size(); }

 private:
  // A step may itself wait, and this timer ticks inside that wait: the ticks there run the
  // steps after it.
  static void CALLBACK Tic(HWND, UINT, UINT_PTR, DWORD) {
    Pasos* p = actual_;
    if (!p || p->Hechos()) return;
    const size_t i = p->siguiente_++;
    if (!p->pasos_[i]() && actual_ == p && p->siguiente_ == i + 1) p->siguiente_ = i;
  }

  std::vector<std::function<bool()>> pasos_;
  size_t siguiente_ = 0;
  UINT_PTR temporizador_ = 0;
  inline static Pasos* actual_ = nullptr;
};

// A step that runs an action once and goes on.
std::function<bool()> Hacer(std::function<void()> accion) {
  return [accion = std::move(accion)] {
    accion();
    return true;
  };
}

void Teclear(HWND caja, const std::wstring& teclas) {
  for (wchar_t c : teclas) Tecla(caja, static_cast<UINT>(c));
}

struct Cierre {
  const char* nombre;
  bool cambio;
  bool sigueDuranteLaEspera;  // the window stays, saying it saves
  DWORD resultado;
  bool cuadroOculto;          // the failure's box, held back
};

void PrintTo(const Cierre& c, std::ostream* os) { *os << c.nombre; }

class CerrarDuranteLaEspera : public testing::TestWithParam<Cierre> {};

// The user closes the window while it waits, and the wait then fails with a box.
TEST_P(CerrarDuranteLaEspera, UnaLecturaTerminaConSuVentanaYUnCambioAntesDice) {
  const Cierre& c = GetParam();
  GuionMensajes guion({vbOK});
  frmEspera f(c.cambio);
  f.trasLaEspera = [] { MsgBox(L"No se pudo guardar", vbExclamation, L"Error al guardar"); };
  f.Show();
  bool cargadaDuranteLaEspera = false;
  std::wstring titulo;
  const Pasos pasos({Hacer([&] { PostMessageW(f.hWnd(), WM_CLOSE, 0, 0); }), Hacer([&] {
                       cargadaDuranteLaEspera = f.Loaded();
                       titulo = f.Caption();
                       SetEvent(f.listo.Get());
                     })});
  f.Pulsar();
  ASSERT_TRUE(f.resultado.has_value());
  EXPECT_EQ(*f.resultado, c.resultado);
  if (c.sigueDuranteLaEspera) {
    EXPECT_TRUE(cargadaDuranteLaEspera) << "the close waited for the change";
    EXPECT_NE(titulo.find(kGuardando), std::wstring::npos) << "the window said it saves: " << TextoAUtf8(titulo);
  }
  ASSERT_EQ(guion.Mostrados().size(), 1u) << "the failure's box was asked for";
  EXPECT_EQ(guion.Mostrados()[0].oculto, c.cuadroOculto);
  EXPECT_TRUE(BombearHasta([&] { return !f.Loaded(); })) << "the window closed in the end";
}

const Cierre kCierres[] = {
    {"Lectura", false, false, WAIT_ABANDONED, true},
    {"Cambio", true, true, WAIT_OBJECT_0, false},
};

INSTANTIATE_TEST_SUITE_P(Casos, CerrarDuranteLaEspera, testing::ValuesIn(kCierres),
                         [](const testing::TestParamInfo<Cierre>& i) { return std::string(i.param.nombre); });

// A run-time error left unhandled under a window that closed during its read is reported all
// the same; the program's other windows stay.
// Under the handler of a window that closed during its read, a handler of another window runs (a
// message the program gets from elsewhere): its box shows; the closed window's own does not.
TEST(Esperas, BajoUnaVentanaCerradaLosCuadrosDeOtraSeMuestran) {
  GuionMensajes guion({vbOK, vbOK});
  frmEspera otra(false);
  otra.Show();
  frmEspera f(false);
  f.trasLaEspera = [&] {
    Clic(otra.hWnd(), 250, 120);
    MsgBox(L"No se pudo leer", vbExclamation, L"Error");
  };
  otra.trasLaEspera = [] { MsgBox(L"Hay Actualizaciones pendientes", vbYesNo, L"Otra"); };
  SetEvent(otra.listo.Get());
  f.Show();
  const Pasos pasos({Hacer([&] { PostMessageW(f.hWnd(), WM_CLOSE, 0, 0); })});
  f.Pulsar();
  ASSERT_EQ(guion.Mostrados().size(), 2u);
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Otra");
  EXPECT_FALSE(guion.Mostrados()[0].oculto) << "the other window's box shows";
  EXPECT_TRUE(guion.Mostrados()[1].oculto) << "the closed window's read shows none";
}

TEST(Esperas, UnErrorTrasCerrarseSuVentanaSeInformaYLasDemasSiguen) {
  GuionMensajes guion({vbOK});
  frmEspera otra(false);
  otra.Show();
  frmEspera f(false);
  f.trasLaEspera = [] { Err::Raise(Err::kLlamadaNoValida); };
  f.Show();
  const Pasos pasos({Hacer([&] { PostMessageW(f.hWnd(), WM_CLOSE, 0, 0); })});
  f.Pulsar();
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"Run-time error '5': Invalid procedure call or argument");
  EXPECT_FALSE(guion.Mostrados()[0].oculto) << "the report shows";
  DoEvents();
  EXPECT_TRUE(otra.Loaded()) << "the other window stays";
  EXPECT_FALSE(f.Loaded());
}

struct Tecleo {
  const char* nombre;
  bool enNotas;            // typed with the focus in the multi-line box (else in the name's)
  const wchar_t* teclas;
  bool cuadroReal;         // the wait ends in a message box shown for real
  const wchar_t* notas;    // what each box holds in the end
  const wchar_t* nombreFinal;
};

void PrintTo(const Tecleo& t, std::ostream* os) { *os << t.nombre; }

class TeclearDuranteLaEspera : public testing::TestWithParam<Tecleo> {};

// Keys typed into a window while it waits come back once the wait ends, once each and where
// they would have gone had the window not been busy.
TEST_P(TeclearDuranteLaEspera, LlegaCadaTeclaUnaVez) {
  const Tecleo& t = GetParam();
  std::optional<CuadrosReales> reales;
  std::optional<GuionMensajes> guion;
  if (t.cuadroReal) {
    reales.emplace();
  } else {
    guion.emplace(std::vector<long>{vbOK});
  }
  frmEspera f(false);
  f.trasLaEspera = [] { MsgBox(L"No se pudo leer", vbExclamation, L"Error"); };
  f.Show();
  TextBox& caja = t.enNotas ? f.txtNotas : f.txtNombre;
  SetForegroundWindow(f.hWnd());
  caja.SetFocus();
  ASSERT_EQ(f.ActiveControl(), &caja);
  bool cuadroVisto = false;
  const Pasos pasos({
      Hacer([&] { Teclear(caja.hWnd(), t.teclas); }),
      Hacer([&] { SetEvent(f.listo.Get()); }),
      // Only with a real box, which takes the input meanwhile: the keys come back once it is
      // answered.
      [&] {
        if (!t.cuadroReal) return true;
        const std::vector<HWND> cuadros = CuadrosDe(GetCurrentProcessId());
        if (cuadros.empty()) return false;
        const HWND cuadro = cuadros.front();
        cuadroVisto = true;
        PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  f.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  const size_t esperadas = std::wstring(t.notas).size() + std::wstring(t.nombreFinal).size();
  EXPECT_TRUE(BombearHasta([&] { return f.txtNotas.Text().size() + f.txtNombre.Text().size() >= esperadas; }))
      << "the keys came back";
  // Whatever more would come (a key translated a second time) is in the queue by now.
  DoEvents();
  EXPECT_EQ(f.resultado, WAIT_OBJECT_0);
  EXPECT_EQ(cuadroVisto, t.cuadroReal);
  EXPECT_EQ(f.txtNotas.Text(), t.notas);
  EXPECT_EQ(f.txtNombre.Text(), t.nombreFinal);
  f.Unload();
}

const Tecleo kTecleos[] = {
    // Tab moves the focus, as it would have; no tab character is left in the box.
    {"TabEnUnaCajaDeVariasLineas", true, L"\tA", false, L"", L"a"},
    {"HastaUnCuadroReal", false, L"YZ", true, L"", L"yz"},
};

INSTANTIATE_TEST_SUITE_P(Casos, TeclearDuranteLaEspera, testing::ValuesIn(kTecleos),
                         [](const testing::TestParamInfo<Tecleo>& i) { return std::string(i.param.nombre); });

// A default button of the window, counting its presses.
class BotonAceptar : public UserControl {
 public:
  using UserControl::UserControl;
  int pulsado = 0;
  void HacerClic() override { ++pulsado; }
};

// Keys typed during a wait that ended in a box wait for the box to be answered; an Enter typed
// the moment it is gone comes behind them and presses the window's default button, as the user
// typed it for the window as it is now.
TEST(Esperas, UnEnterTrasResponderElCuadroPulsaElBotonPredeterminado) {
  const CuadrosReales reales;
  frmEspera f(false);
  BotonAceptar aceptar(&f, {.nombre = L"cmdAceptar", .x = 220, .y = 70, .ancho = 30, .alto = 24, .banderas = Predeterminado});
  f.trasLaEspera = [] { MsgBox(L"No se pudo leer", vbExclamation, L"Error"); };
  f.Show();
  SetForegroundWindow(f.hWnd());
  f.txtNombre.SetFocus();
  const Pasos pasos({
      Hacer([&] { Teclear(f.txtNombre.hWnd(), L"YZ"); }),
      Hacer([&] { SetEvent(f.listo.Get()); }),
      [&] {
        const std::vector<HWND> cuadros = CuadrosDe(GetCurrentProcessId());
        if (cuadros.empty()) return false;
        // The box's loop ends with the answer; the Enter is the next thing the program reads.
        PostMessageW(cuadros.front(), WM_COMMAND, IDOK, 0);
        Tecla(f.txtNombre.hWnd(), VK_RETURN);
        return true;
      },
  });
  f.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  EXPECT_TRUE(BombearHasta([&] { return aceptar.pulsado > 0; })) << "the Enter pressed the default button";
  DoEvents();
  EXPECT_EQ(aceptar.pulsado, 1);
  EXPECT_EQ(f.txtNombre.Text(), L"yz");
  f.Unload();
}

// Keys typed into a window whose wait runs inside another window's longer one come back when
// their own window's wait ends, not when the outer one does.
TEST(Esperas, LasTeclasVuelvenAlTerminarLaEsperaDeSuVentana) {
  GuionMensajes guion;
  frmEspera afuera(false), adentro(false);
  afuera.Show();
  adentro.Show();
  SetForegroundWindow(adentro.hWnd());
  adentro.txtNombre.SetFocus();
  ASSERT_EQ(adentro.ActiveControl(), &adentro.txtNombre);
  std::wstring alTerminarLaDeAdentro;
  bool afueraEsperaba = false;
  const Pasos pasos({
      Hacer([&] { adentro.Pulsar(); }),
      Hacer([&] { Teclear(adentro.txtNombre.hWnd(), L"AB"); }),
      Hacer([&] { SetEvent(adentro.listo.Get()); }),
      [&] {
        if (!adentro.resultado) return false;
        alTerminarLaDeAdentro = adentro.txtNombre.Text();
        afueraEsperaba = !afuera.resultado.has_value();
        SetEvent(afuera.listo.Get());
        return true;
      },
  });
  afuera.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  EXPECT_TRUE(afueraEsperaba);
  EXPECT_EQ(alTerminarLaDeAdentro, L"ab");
  EXPECT_EQ(adentro.txtNombre.Text(), L"ab");
}

// A window whose loading waits, asked meanwhile to show as a dialog of another window: it shows
// once loaded, as that dialog.
class frmDialogoQueCarga : public Form {
 public:
  frmDialogoQueCarga() : Form({.nombre = L"frmDialogoQueCarga", .ancho = 200, .alto = 100}) {}
  Manija listo{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

 protected:
  void Form_Load() override { EsperarBombeando(listo.Get(), 20000); }
};

TEST(Form, MostrarloComoDialogoMientrasCargaLoMuestraComoDialogoDeSuDueno) {
  frmEspera dueno(false);
  dueno.Show();
  frmDialogoQueCarga d;
  bool visible = false, deSuDueno = false, duenoInhabilitado = false;
  const Pasos pasos({
      Hacer([&] { d.Show(vbModal, &dueno); }),
      Hacer([&] { SetEvent(d.listo.Get()); }),
      [&] {
        if (!IsWindowVisible(d.hWnd())) return false;
        visible = true;
        deSuDueno = GetWindow(d.hWnd(), GW_OWNER) == dueno.hWnd();
        duenoInhabilitado = !IsWindowEnabled(dueno.hWnd());
        d.Unload();
        return true;
      },
  });
  d.Load();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(deSuDueno) << "owned by the window it was asked for";
  EXPECT_TRUE(duenoInhabilitado) << "shown as a dialog";
}

// Keys of a wait that are not text: an Alt combination goes whole, after the wait; Esc, the
// wait's way out, leaves no character behind; and an Enter typed into another window while a
// given-back key's handler waits in turn presses that window's default button.
constexpr LPARAM kConAlt = 0x20000000;
constexpr LPARAM kSoltada = static_cast<LPARAM>(0xC0000000);

// Alt, X pressed and let go with Alt down, then Alt let go, as the keyboard gives them.
void AltX(HWND ventana) {
  PostMessageW(ventana, WM_SYSKEYDOWN, VK_MENU, 1 | kConAlt);
  PostMessageW(ventana, WM_SYSKEYDOWN, 'X', 1 | kConAlt);
  PostMessageW(ventana, WM_SYSKEYUP, 'X', 1 | kConAlt | kSoltada);
  PostMessageW(ventana, WM_KEYUP, VK_MENU, 1 | kSoltada);
}

TEST(Esperas, UnaCombinacionConAltLlegaEnteraTrasLaEspera) {
  GuionMensajes guion;
  frmEspera f(false);
  f.Show();
  SetForegroundWindow(f.hWnd());
  SetFocus(f.hWnd());
  const Pasos pasos({Hacer([&] { AltX(f.hWnd()); }), Hacer([&] { SetEvent(f.listo.Get()); })});
  f.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  EXPECT_TRUE(BombearHasta([&] {
    return std::any_of(f.teclasVistas.begin(), f.teclasVistas.end(),
                       [](const frmEspera::TeclaVista& t) { return t.mensaje == WM_KEYUP && t.tecla == VK_MENU; });
  })) << "the combination came back";
  DoEvents();
  std::vector<UINT> mensajes;
  for (const frmEspera::TeclaVista& t : f.teclasVistas) {
    EXPECT_TRUE(t.trasLaEspera) << "message " << t.mensaje << " of key " << t.tecla << " came during the wait";
    mensajes.push_back(t.mensaje);
  }
  EXPECT_EQ(mensajes, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP}))
      << "whole, in order, once";
  f.Unload();
}

TEST(Esperas, EscEnUnaFormaSinBotonCancelarNoVuelveComoCaracter) {
  GuionMensajes guion;
  frmEspera f(false);
  int escapes = 0, pulsadas = 0;
  const auto caracter = f.txtNombre.KeyPress.Conectar([&](int& c) { escapes += c == VK_ESCAPE; });
  const auto bajada = f.txtNombre.KeyDown.Conectar([&](int& k, int) { pulsadas += k == VK_ESCAPE; });
  f.Show();
  SetForegroundWindow(f.hWnd());
  f.txtNombre.SetFocus();
  const Pasos pasos({Hacer([&] { Tecla(f.txtNombre.hWnd(), VK_ESCAPE); }),
                     [&] { return pulsadas > 0; },
                     Hacer([&] { Teclear(f.txtNombre.hWnd(), L"A"); }),
                     Hacer([&] { SetEvent(f.listo.Get()); })});
  f.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  EXPECT_TRUE(BombearHasta([&] { return f.txtNombre.Text() == L"a"; })) << "the key typed after it came back";
  DoEvents();
  EXPECT_EQ(pulsadas, 1) << "Esc acted during the wait";
  EXPECT_EQ(escapes, 0) << "and its character does not come back";
  f.Unload();
}

TEST(Esperas, UnEnterEnOtraVentanaMientrasEsperaUnaTeclaDevueltaPulsaSuBoton) {
  GuionMensajes guion;
  frmEspera a(false), b(false);
  BotonAceptar aceptar(&b, {.nombre = L"cmdAceptar", .x = 220, .y = 70, .ancho = 30, .alto = 24, .banderas = Predeterminado});
  Manija segunda{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  bool esperaLaTecla = false, enterEnLaCaja = false;
  // The key typed during A's wait, given back, makes its handler wait in turn.
  const auto caracter = a.txtNombre.KeyPress.Conectar([&](int& c) {
    if (c != 'a') return;
    esperaLaTecla = true;
    EsperarBombeando(segunda.Get(), 20000);
  });
  const auto bajada = b.txtNombre.KeyDown.Conectar([&](int& k, int) { enterEnLaCaja |= k == VK_RETURN; });
  b.Show();
  a.Show();
  SetForegroundWindow(a.hWnd());
  a.txtNombre.SetFocus();
  const Pasos pasos({
      Hacer([&] { Teclear(a.txtNombre.hWnd(), L"A"); }),
      Hacer([&] { SetEvent(a.listo.Get()); }),
      [&] { return esperaLaTecla; },
      Hacer([&] { Tecla(b.txtNombre.hWnd(), VK_RETURN); }),
      [&] { return aceptar.pulsado > 0 || enterEnLaCaja; },
      Hacer([&] { SetEvent(segunda.Get()); }),
  });
  a.Pulsar();
  ASSERT_TRUE(BombearHasta([&] { return pasos.Hechos(); }));
  DoEvents();
  EXPECT_EQ(aceptar.pulsado, 1) << "the Enter typed into the other window pressed its default button";
  a.Unload();
  b.Unload();
}

}  // namespace
