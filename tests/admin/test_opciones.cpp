// The administration window's frame against the local cloud's "Perfil": tabs by role,
// unloading, dialog placement and the number reader.
#include <gtest/gtest.h>

#include "ApoyoOpciones.h"
#include "modOpciones.h"

using namespace PruebaVentanas;

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void TearDown() override { CerrarOpciones(); }
};

TEST_F(FrameTest, PestanasSegunNivelInternoYAgencia44) {
  struct Caso {
    int32_t usuario;
    int16_t empresa;
    std::vector<long> paginas;
    bool clavesVisibles;
  } casos[] = {
      {40, 44, {0, 4, 5}, false},           // level 2 in agency 44
      {41, 44, {0, 1, 2, 4, 5}, false},     // level 3 in agency 44: no groups
      {42, 45, {0, 1, 2, 3, 4, 5}, false},  // level 3 elsewhere
      {5, 44, {0, 1, 2, 3, 4, 5}, true},    // internal, level 2, agency 44
  };
  for (const Caso& c : casos) {
    Sesion(c.usuario, c.empresa, L"9301");
    frmOptions& f = Instancia<frmOptions>();
    f.Show();
    ASSERT_TRUE(f.Loaded()) << c.usuario;
    ASSERT_EQ(f.CantidadPestanas(), static_cast<long>(c.paginas.size())) << c.usuario;
    for (size_t i = 0; i < c.paginas.size(); ++i) EXPECT_EQ(f.PaginasPestana()[i], c.paginas[i]) << c.usuario;
    EXPECT_EQ(f.PaginaActual(), 0);
    f.Unload();
  }
}

TEST_F(FrameTest, CambiarDePestanaMuestraSoloSuPaginaYSusBotones) {
  Sesion(46, 45, L"9302");
  frmOptions& f = Instancia<frmOptions>();
  f.Show();
  ASSERT_TRUE(f.Loaded());
  BombearHasta([&] { return f.Visible(); });
  const wchar_t* nombres[6] = {L"clave", L"usuarios", L"permisos", L"grupos", L"textos", L"tarifas"};
  for (long t = 0; t < 6; ++t) {
    f.Pestanas()->Seleccionada(t);
    EXPECT_EQ(f.PaginaActual(), t);
    for (long i = 0; i < 6; ++i) EXPECT_EQ(f.Pagina(i)->Visible(), i == t) << t << " " << i;
    EXPECT_EQ(f.btnAddUser.Visible(), t == 1);
    EXPECT_EQ(f.btnADDGrupo.Visible(), t == 3);
    EXPECT_EQ(f.btnDELGrupo.Visible(), t == 3);
    GuardarCaptura(f.hWnd(), std::wstring(L"opciones_") + nombres[t]);
  }
  Clic(f.btnOKOptions);
  EXPECT_FALSE(InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded());
}

TEST_F(FrameTest, DesdeElLanzadorAbajoALaIzquierdaSinModal) {
  CargarMonitores();
  Sesion(42, 45, L"9304");
  frmOptions::MostrarDesdeLanzador();  // modeless: returns with the window shown
  frmOptions& f = Instancia<frmOptions>();
  ASSERT_TRUE(f.Loaded());
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(f.CantidadPestanas(), 6);
  const InfoMonitor& m = MonitorElegido();
  RECT r;
  GetWindowRect(f.hWnd(), &r);
  EXPECT_EQ(r.left, m.TrabajoLeft + 10);
  EXPECT_EQ(r.bottom, m.TrabajoTop + m.TrabajoHeight - 10);
}

// "Admin" read as a whole number of the role list (1 to 4): a failed profile, an empty or zero
// level keep the window closed silently; any other level keeps it closed with one message,
// never a run-time error.
TEST_F(FrameTest, SeDescargaCuandoPerfilFallaONoEsAdministrador) {
  const std::wstring kNivelNoValido =
      L"No se pudo abrir la configuración: el servidor devolvió un nivel de perfil no válido.";
  const auto perfil = [](const std::wstring& admin) {
    return Cuerpo(L"\\\"Admin~Correo~Pass~Expira<|>" + admin + L"~a@b.c~x~\\\"");
  };
  struct Caso {
    const char* nombre;
    int32_t usuario;
    std::wstring falla;
    size_t mensajes;
    std::wstring aviso = L"";  // the one message's text, when it is the window's own
  } casos[] = {
      {"nivel cero", 43, L"", 0},
      {"usuario sin fila", 999, L"", 0},
      {"estado 500", 46, L"\"tipo\":\"estado\",\"estado\":500", 0},
      {"error de la base", 46, L"\"tipo\":\"error-bd\",\"mensaje\":\"Deadlock victim.\"", 1},
      {"sin filas", 46, Cuerpo(L"\\\"Admin~Correo~Pass~Expira<|>\\\""), 0},
      {"admin nulo", 46, perfil(L""), 0},
      {"nivel 40000", 46, perfil(L"40000"), 1, kNivelNoValido},
      {"nivel 3.6", 46, perfil(L"3.6"), 1, kNivelNoValido},
      {"nivel 5", 46, perfil(L"5"), 1, kNivelNoValido},
      {"nivel negativo", 46, perfil(L"-1"), 1, kNivelNoValido},
      {"nivel no numérico", 46, perfil(L"Admin"), 1, kNivelNoValido},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::wstring ruta = L"9303";
    if (!c.falla.empty()) NubeLocal::ArmarFalla(L"/" + ruta, c.falla);
    Sesion(c.usuario, 45, ruta);
    GuionMensajes guion;
    Instancia<frmOptions>().Show();
    EXPECT_FALSE(Instancia<frmOptions>().Loaded());
    ASSERT_EQ(guion.Mostrados().size(), c.mensajes);
    for (const MensajeMostrado& m : guion.Mostrados()) EXPECT_EQ(m.texto.find(L"Run-time error"), std::wstring::npos);
    if (!c.aviso.empty()) {
      EXPECT_EQ(guion.Mostrados()[0].texto, c.aviso);
    }
    NubeLocal::QuitarFalla(L"/" + ruta);
    CerrarOpciones();
  }
}

TEST(PosicionDialogoTest, CentradoEsquinasYLimites) {
  const RECT trabajo{0, 0, 1024, 738};
  const int dock = 60;
  struct Caso {
    long posicion;
    RECT referencia;
    POINT esperado;
  } casos[] = {
      {0, {200, 100, 700, 500}, {350, 200}},    // centred on the owner
      {0, {-300, 600, 100, 900}, {60, 538}},    // owner off the left and bottom: back inside, right of the dock
      {0, {900, -200, 1400, 100}, {824, 0}},    // off the right and the top
      {1, {60, 0, 1024, 738}, {70, 10}},
      {4, {60, 0, 1024, 738}, {814, 528}},
      {6, {60, 0, 1024, 738}, {442, 528}},
      {8, {60, 0, 1024, 738}, {814, 269}},
      {9, {60, 0, 1024, 738}, {60, 0}},         // unknown position: the corner, then the limits
  };
  for (const Caso& c : casos) {
    const POINT p = PosicionDialogo(200, 200, c.posicion, c.referencia, trabajo, dock);
    EXPECT_EQ(p.x, c.esperado.x) << c.posicion << " " << c.referencia.left;
    EXPECT_EQ(p.y, c.esperado.y) << c.posicion << " " << c.referencia.left;
  }
}

class frmDialogoPrueba : public Form {
 public:
  frmDialogoPrueba() : Form({.nombre = L"frmDialogoPrueba", .caption = L"Prueba", .ancho = 300, .alto = 200}) {}
  RECT donde{};

 protected:
  void Form_Activate() override {
    GetWindowRect(hWnd(), &donde);
    Unload();
  }
};

class frmDuenoPrueba : public Form {
 public:
  frmDuenoPrueba() : Form({.nombre = L"frmDuenoPrueba", .caption = L"Dueño", .ancho = 400, .alto = 300}) {}
};

TEST(MostrarDialogoTest, SobreUnDuenoJuntoAlBordeVuelveAlAreaDeTrabajo) {
  CargarMonitores();
  const InfoMonitor& m = MonitorElegido();
  const RECT trabajo{m.TrabajoLeft, m.TrabajoTop, m.TrabajoLeft + m.TrabajoWidth, m.TrabajoTop + m.TrabajoHeight};
  frmDuenoPrueba dueno;
  dueno.Show();
  RECT r;
  GetWindowRect(dueno.hWnd(), &r);
  dueno.Move(trabajo.left - (r.right - r.left) / 2, trabajo.bottom - (r.bottom - r.top) / 3);
  frmDialogoPrueba dialogo;
  MostrarDialogo(dialogo, 0, &dueno);  // returns when the dialog unloads itself
  EXPECT_EQ(dialogo.donde.left, trabajo.left);
  EXPECT_EQ(dialogo.donde.bottom, trabajo.bottom);
  dueno.Unload();
}

}  // namespace
