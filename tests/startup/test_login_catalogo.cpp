// The launcher self-check on a catalogue of three entries, served on the launcher's own
// catalogue path "/1/l" (this program runs alone: every sign-in reads that path).
#include <windows.h>

#include <gtest/gtest.h>

#include "ActualizacionFallida.h"
#include "Apoyo.h"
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
  void TearDown() override {
    NubeLocal::QuitarFalla(L"/1/l");
    PruebaLogin::CerrarDock();
    PruebaLogin::Entorno::TearDown();
  }
};

// Signs in as ana through the sign-in window; true when the dock shows.
bool EntrarComoAna() {
  frmLogin& f = Instancia<frmLogin>();
  f.Show();
  f.txtUsuario.Text(L"ana");
  f.txtPass.Text(L"ana123");
  f.btnLogin.DoClick();
  return InstanciaExiste<frmLanzador>() && Instancia<frmLanzador>().Visible();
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
TEST_F(Catalogo, AnOutdatedLauncherStartedWithTheInstallersSwitchGoesOnToTheDock) {
  OlvidarActualizacionFallida(1);
  const std::wstring nueva = std::to_wstring(NubeLocal::kVersionPrograma + 1);
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":1,\"v\":)" + nueva +
                                     LR"(}],\"e\":1}")");
  SinEntregaAlInstalador = true;
  TrazaCapturada traza;
  const bool dock = EntrarComoAna();
  SinEntregaAlInstalador = false;
  EXPECT_TRUE(dock) << "the dock shows; " << Estrecho(traza.Texto());
  EXPECT_TRUE(traza.Incluye(L"RevisarAPP — Sin entregar al instalador: iniciado con /sinactualizar"))
      << Estrecho(traza.Texto());
}

// A hand-over to the installer earlier today that never came back (the installer could not run
// as this user, or ended without a word): the next sign-in tells it once and goes on to the dock;
// later sign-ins of the day go on without a word. Nothing here starts the installer.
TEST_F(Catalogo, AHandOverOfTodayThatDidNotComeBackIsToldOnceAndTheDockShows) {
  OlvidarActualizacionFallida(1);
  const int32_t nueva = NubeLocal::kVersionPrograma + 1;
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":1,\"v\":)" +
                                     std::to_wstring(nueva) + LR"(}],\"e\":1}")");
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
  OlvidarActualizacionFallida(1);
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
