// The launcher self-check on a catalogue of three entries, served on the launcher's own
// catalogue path "/1/l" (this program runs alone: every sign-in reads that path).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ActualizacionFallida.h"
#include "Apoyo.h"
#include "App.h"
#include "Archivos.h"
#include "BaseConfig.h"
#include "NubeLocal.h"
#include "PruebaLogin.h"
#include "PruebaVentanas.h"
#include "frmLanzador.h"
#include "frmLogin.h"
#include "modInicio.h"

namespace {

class Catalogo : public PruebaLogin::Entorno {
 protected:
  void SetUp() override {
    PruebaLogin::Entorno::SetUp();
    OlvidarActualizacionDelLanzador();
  }
  void TearDown() override {
    OlvidarActualizacionDelLanzador();
    NubeLocal::QuitarFalla(L"/1/l");
    PruebaLogin::CerrarDock();
    PruebaLogin::Entorno::TearDown();
  }
};

// The sign-in window, shown with ana's name and password typed.
frmLogin& ComoAna() {
  frmLogin& f = Instancia<frmLogin>();
  f.Show();
  f.txtUsuario.Text(L"ana");
  f.txtPass.Text(L"ana123");
  return f;
}

// "Aceptar"; true when the dock shows.
bool Aceptar(frmLogin& f) {
  f.btnLogin.DoClick();
  return InstanciaExiste<frmLanzador>() && Instancia<frmLanzador>().Visible();
}

// Signs in as ana through the sign-in window; true when the dock shows.
bool EntrarComoAna() { return Aceptar(ComoAna()); }

// "/1/l" names the launcher at version.
void LanzadorEn(int32_t version) {
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":1,\"v\":)" +
                                     std::to_wstring(version) + LR"(}],\"e\":1}")");
}

TEST_F(Catalogo, ShowsTheBarAfterEachEntryAndTracesAComponentThatIsMissing) {
  // 1 (the launcher, at the version the fixture records) and 2 are current; 4 is a component to
  // register that is neither installed nor installable.
  PruebaLogin::RegistrarApp(2, L"Quenvaro.exe", 1);
  const std::wstring lanzador = std::to_wstring(NubeLocal::kVersionPrograma);
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"Tres\",\"c\":[{\"i\":1,\"v\":)" + lanzador +
                                     LR"(},{\"i\":2,\"v\":1},{\"i\":4,\"v\":1,\"r\":1}],\"e\":1}")");
  TrazaCapturada traza;
  ASSERT_TRUE(EntrarComoAna());
  const std::wstring t = traza.Texto();
  const size_t a = t.find(L"RevisarAPP — Entrada 1 de 3 —  33%");
  const size_t b = t.find(L"RevisarAPP — Entrada 2 de 3 —  67%");
  const size_t falta = t.find(L"RevisarAPP — Archivo vacío — no se puede registrar ID=4");
  const size_t c = t.find(L"RevisarAPP — Entrada 3 de 3 —  100%");
  ASSERT_NE(a, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(b, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(falta, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(c, std::wstring::npos) << Estrecho(t);
  EXPECT_TRUE(a < b && b < falta && falta < c);
  EXPECT_EQ(TotalElementos, 3);
}

// The launcher's catalogue in each shape that does not read: the check is skipped, the dock
// shows and nothing is installed or stopped.
TEST_F(Catalogo, ACatalogueThatDoesNotReadIsSkippedAndTheDockShows) {
  struct Caso {
    const char* nombre;
    const wchar_t* falla;
    const wchar_t* traza;
  } casos[] = {
      {"status 404", LR"("tipo":"estado","estado":404,"cuerpo":"Not Found")", L"RevisarAPP — Sin catálogo"},
      {"status 500", LR"("tipo":"estado","estado":500)", L"RevisarAPP — Sin catálogo"},
      {"HTML page", LR"("tipo":"sin-marca")", L"RevisarAPP — Sin catálogo"},
      {"not JSON", LR"("tipo":"cuerpo","cuerpo":"c m")", L"RevisarAPP — Sin catálogo"},
      {"reset connection", LR"("tipo":"reinicio")", L"RevisarAPP — Sin catálogo"},
      {"no c", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\"}")", L"RevisarAPP — Sin catálogo"},
      {"c not a list", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":5}")", L"RevisarAPP — Catálogo no válido"},
      {"entry without v", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":1}]}")",
       L"RevisarAPP — Catálogo no válido"},
      {"non-numeric id", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":\"uno\",\"v\":1}]}")",
       L"RevisarAPP — Catálogo no válido"},
      {"entry not an object", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[7]}")",
       L"RevisarAPP — Catálogo no válido"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    NubeLocal::ArmarFalla(L"/1/l", c.falla);
    TrazaCapturada traza;
    EXPECT_TRUE(EntrarComoAna()) << "the dock shows";
    EXPECT_NE(traza.Texto().find(c.traza), std::wstring::npos) << Estrecho(traza.Texto());
    EXPECT_EQ(traza.Texto().find(L"RevisarAPP — Entrada"), std::wstring::npos) << "no entry is processed";
    PruebaLogin::CerrarDock();
  }
}

// Started by the installer with its switch after an update that left the launcher as it was:
// a catalogue that names a newer launcher is not handed over again in that run; the dock shows.
// The hand-over that brought the installer stays remembered: the switch is the installer's word,
// and only the launcher at that version ends it.
TEST_F(Catalogo, AnOutdatedLauncherStartedWithTheInstallersSwitchGoesOnToTheDock) {
  const int32_t nueva = NubeLocal::kVersionPrograma + 1;
  LanzadorEn(nueva);
  RecordarEntregaAlInstalador(1, nueva);
  SinEntregaAlInstalador = true;
  TrazaCapturada traza;
  const bool dock = EntrarComoAna();
  SinEntregaAlInstalador = false;
  EXPECT_TRUE(dock) << "the dock shows; " << Estrecho(traza.Texto());
  EXPECT_TRUE(traza.Incluye(L"RevisarAPP — Sin entregar al instalador: iniciado con /sinactualizar"))
      << Estrecho(traza.Texto());
  EXPECT_TRUE(EntregadoAlInstalador(1, nueva)) << "the switch alone does not end the hand-over";
}

// A sign-in that finds the launcher current ends a hand-over to its version or an older one, which
// came back; one to a newer version stays.
struct EntregaRecordada {
  const char* caso;
  int32_t entregada;  // the version handed over for, from the launcher's current one
  bool olvidada;
};

class LanzadorActual : public Catalogo, public testing::WithParamInterface<EntregaRecordada> {};

TEST_P(LanzadorActual, EndsAHandOverToItsVersionOrAnOlderOne) {
  const int32_t entregada = NubeLocal::kVersionPrograma + GetParam().entregada;
  LanzadorEn(NubeLocal::kVersionPrograma);
  RecordarEntregaAlInstalador(1, entregada);
  TrazaCapturada traza;
  ASSERT_TRUE(EntrarComoAna()) << "the dock shows; " << Estrecho(traza.Texto());
  EXPECT_TRUE(traza.Contiene(L"RevisarAPP — Entrada 1 de 1 —  100%")) << "the sign-in checked the launcher";
  EXPECT_EQ(EntregadoAlInstalador(1, entregada), !GetParam().olvidada);
}

INSTANTIATE_TEST_SUITE_P(Casos, LanzadorActual,
                         testing::Values(EntregaRecordada{"a_su_version", 0, true},
                                         EntregaRecordada{"a_una_anterior", -1, true},
                                         EntregaRecordada{"a_una_mas_nueva", 1, false}),
                         [](const testing::TestParamInfo<EntregaRecordada>& i) { return std::string(i.param.caso); });

// An outdated launcher that cannot hand over says why in one box, owned by the sign-in and
// brought to the front with it after another window came in front, and goes on to the dock:
// without the installer copy (the build folder has none), since only a new install mends that,
// or without a memory of the hand-over, since an installer that did not come back would then be
// started again at every sign-in.
enum class Impedimento { SinInstalador, MemoriaQueNoSeEscribe };

struct SinEntrega {
  const char* caso;
  Impedimento impedimento;
};

// The box's text for the launcher at version.
std::wstring AvisoEsperado(Impedimento impedimento, const std::wstring& version, const std::wstring& instalador) {
  if (impedimento == Impedimento::SinInstalador) {
    return L"Hay una versión nueva de Quenvaro (" + version + L"), pero no se pudo iniciar su actualizador \"" +
           instalador + L"\": el archivo no existe.\r\n\r\nQuenvaro seguirá con la versión instalada. Instale "
           L"Quenvaro de nuevo con su instalador (Quenvaro_Setup).";
  }
  return L"Hay una versión nueva de Quenvaro (" + version +
         L"), pero no se pudo actualizar: la configuración de Windows de este usuario no permitió guardar que la "
         L"actualización empezaba.\r\n\r\nQuenvaro seguirá con la versión instalada. Lo intentará de nuevo mañana o "
         L"cuando haya una versión más nueva.\r\n\r\nNo se pudo guardar este fallo: Quenvaro intentará actualizarse "
         L"de nuevo en su próximo inicio.";
}

// Another window, which comes to the front at the first message the sign-in lets run after
// "Aceptar", as when the user turns to another program during "Iniciando Quenvaro ...".
class OtraAlFrente : public Form {
 public:
  OtraAlFrente() : Form({.nombre = L"OtraAlFrente", .caption = L"Otra ventana", .ancho = 200, .alto = 100}) {
    Show();
    PruebaVentanas::AsentarFocoX();
    llamada_ = this;
    temporizador_ = SetTimer(nullptr, 0, 1, Traer);
  }
  ~OtraAlFrente() override {
    KillTimer(nullptr, temporizador_);
    llamada_ = nullptr;
    Unload();
  }
  // Whether it came to the front and was the active window then.
  bool Vino() const { return vino_; }

 private:
  static void CALLBACK Traer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!llamada_) return;
    SetForegroundWindow(llamada_->hWnd());
    llamada_->vino_ = GetActiveWindow() == llamada_->hWnd();
  }

  static inline OtraAlFrente* llamada_ = nullptr;
  UINT_PTR temporizador_ = 0;
  bool vino_ = false;
};

class LanzadorSinEntrega : public Catalogo, public testing::WithParamInterface<SinEntrega> {};

TEST_P(LanzadorSinEntrega, SaysWhyInABoxInFrontOfTheSignInAndGoesOnToTheDock) {
  const int32_t nueva = NubeLocal::kVersionPrograma + 1;
  const std::wstring instalador = App::Path() + L"\\Instalador.exe";
  ASSERT_FALSE(ExisteArchivo(instalador));
  LanzadorEn(nueva);
  std::unique_ptr<SeccionSoloLectura> memoria;
  if (GetParam().impedimento == Impedimento::MemoriaQueNoSeEscribe) {
    memoria = std::make_unique<SeccionSoloLectura>(L"Quenvaro", L"Actualizacion");
    ASSERT_TRUE(memoria->Lista());
  }
  frmLogin& f = ComoAna();
  const HWND inicio = f.hWnd();
  TrazaCapturada traza;
  PruebaVentanas::GuionMensajes cuadros({vbOK});
  {
    OtraAlFrente otra;
    EXPECT_TRUE(Aceptar(f)) << "the dock shows; " << Estrecho(traza.Texto());
    ASSERT_TRUE(otra.Vino()) << "another window came in front while the sign-in worked";
  }
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "told once";
  EXPECT_EQ(cuadros.Mostrados()[0].titulo, L"Actualización de Quenvaro");
  EXPECT_EQ(cuadros.Mostrados()[0].texto, AvisoEsperado(GetParam().impedimento, std::to_wstring(nueva), instalador));
  EXPECT_EQ(cuadros.Mostrados()[0].botones, vbExclamation | vbMsgBoxSetForeground);
  const PruebaVentanas::LugarDelMensaje& lugar = cuadros.Lugares()[0];
  EXPECT_EQ(lugar.dueno, inicio) << "owned by the sign-in, not by the active window";
  EXPECT_TRUE(lugar.duenoVisible);
  EXPECT_EQ(lugar.alFrente, inicio) << "which is in front";
  if (memoria) {
    EXPECT_FALSE(traza.Incluye(L"RevisarAPP — Se inicia el instalador")) << "no hand-over; " << Estrecho(traza.Texto());
    EXPECT_FALSE(traza.Incluye(L"RevisarAPP — No se pudo iniciar el instalador")) << Estrecho(traza.Texto());
  } else {
    EXPECT_TRUE(traza.Contiene(L"RevisarAPP — Se inicia el instalador — " + instalador + L" — ventana dueña " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(inicio))))
        << "the sign-in owns the prompt for administrator rights; " << Estrecho(traza.Texto());
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, LanzadorSinEntrega,
                         testing::Values(SinEntrega{"sin_instalador", Impedimento::SinInstalador},
                                         SinEntrega{"memoria_que_no_se_escribe", Impedimento::MemoriaQueNoSeEscribe}),
                         [](const testing::TestParamInfo<SinEntrega>& i) { return std::string(i.param.caso); });

// A hand-over to the installer earlier today that never came back (the installer could not run
// as this user, or ended without a word): the next sign-in tells it once and goes on to the dock;
// later sign-ins of the day go on without a word. Nothing here starts the installer.
TEST_F(Catalogo, AHandOverOfTodayThatDidNotComeBackIsToldOnceAndTheDockShows) {
  const int32_t nueva = NubeLocal::kVersionPrograma + 1;
  LanzadorEn(nueva);
  RecordarEntregaAlInstalador(1, nueva);
  TrazaCapturada traza;
  {
    PruebaVentanas::GuionMensajes cuadros({vbOK});
    EXPECT_TRUE(EntrarComoAna()) << "the dock shows; " << Estrecho(traza.Texto());
    ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "told once";
    EXPECT_EQ(cuadros.Mostrados()[0].titulo, L"Actualización de Quenvaro");
    EXPECT_EQ(cuadros.Mostrados()[0].texto,
              L"La actualización de Quenvaro a la versión " + std::to_wstring(nueva) +
                  L" no terminó.\r\n\r\nQuenvaro seguirá con la versión instalada. Lo intentará de nuevo mañana o "
                  L"cuando haya una versión más nueva.");
  }
  PruebaLogin::CerrarDock();
  EXPECT_TRUE(ActualizacionFallida(1, nueva)) << "remembered for the day";
  EXPECT_FALSE(EntregadoAlInstalador(1, nueva));
  PruebaVentanas::GuionMensajes cuadros;
  EXPECT_TRUE(EntrarComoAna()) << "the next sign-in";
  EXPECT_TRUE(cuadros.Mostrados().empty()) << "without a word";
  EXPECT_TRUE(traza.Incluye(L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                            std::to_wstring(nueva) + L" falló hoy"))
      << Estrecho(traza.Texto());
}

// A manifest of an outdated component in each bad shape: the entry is skipped, nothing is
// recorded as installed and the dock shows. The host has no manifest of that id, so the served
// fault shows that each shape was read.
TEST_F(Catalogo, AManifestThatDoesNotReadInstallsNothingAndTheDockShows) {
  constexpr int32_t kId = 4731;
  const std::wstring ruta = L"/" + std::to_wstring(kId) + L"/v";
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":4731,\"v\":1}]}")");
  struct Caso {
    const char* nombre;
    const wchar_t* falla;
  } casos[] = {
      {"status 404", LR"("tipo":"estado","estado":404)"},
      {"status 500", LR"("tipo":"estado","estado":500)"},
      {"HTML page", LR"("tipo":"sin-marca")"},
      {"not JSON", LR"("tipo":"cuerpo","cuerpo":"nombre")"},
      {"reset connection", LR"("tipo":"reinicio")"},
      {"empty object", LR"("tipo":"cuerpo","cuerpo":"{}")"},
      {"missing url", LR"("tipo":"cuerpo","cuerpo":"{\"nombre\":\"m.exe.7z\",\"version\":1}")"},
      {"non-numeric size",
       LR"("tipo":"cuerpo","cuerpo":"{\"nombre\":\"m.exe.7z\",\"url\":\"/m\",\"version\":1,\"sha256\":\"a\",)"
       LR"(\"tambytes\":\"mucho\",\"shazip\":\"b\",\"tamzip\":1}")"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int manifiesto = NubeLocal::ArmarFalla(ruta, c.falla);
    TrazaCapturada traza;
    EXPECT_TRUE(EntrarComoAna()) << "the dock shows";
    EXPECT_TRUE(traza.Contiene(L"RevisarAPP — Entrada 1 de 1 —  100%")) << Estrecho(traza.Texto());
    EXPECT_TRUE(BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(kId)).IsNull())
        << "nothing is recorded as installed";
    EXPECT_GT(NubeLocal::VecesServida(manifiesto), 0u) << "the check read the manifest";
    PruebaLogin::CerrarDock();
  }
  NubeLocal::QuitarFalla(ruta);
}

}  // namespace
