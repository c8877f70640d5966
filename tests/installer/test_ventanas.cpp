// The installer's windows with their real controls, and the update against the local cloud:
// the test work module is published under ids of this test's own and brought up to date into
// a program folder of the test's own. Runs in a Wine prefix and user profile of its own
// (prefijo-nuevo), so the install's shortcuts and uninstall entry land in that profile.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Actualizacion.h"
#include "ActualizacionFallida.h"
#include "Apoyo.h"
#include "App.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "CarpetasShell.h"
#include "Entorno.h"
#include "Err.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "NubeLocal.h"
#include "InstalacionProcesos.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "SHA256.h"
#include "Settings.h"
#include "Texto.h"
#include "cInternet.h"
#include "frmPrincipal.h"
#include "frmWeb.h"

using namespace PruebaVentanas;

namespace {

constexpr wchar_t kDesinstalar[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenvaro";

size_t Solicitudes(const std::wstring& ruta) {
  const std::wstring r = NubeLocal::Registro(ruta);
  size_t n = 0;
  for (size_t p = r.find(L"\"metodo\""); p != std::wstring::npos; p = r.find(L"\"metodo\"", p + 1)) ++n;
  return n;
}

bool ExisteClaveDesinstalar() {
  HKEY clave = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDesinstalar, 0, KEY_READ, &clave) != ERROR_SUCCESS) return false;
  RegCloseKey(clave);
  return true;
}

// A timer callback of the thread's message loop: runs `accion` on the first frmWeb it finds
// loaded and visible (the modal window's own loop runs it).
std::function<void(frmWeb&)> AccionEnVentanaManual;
std::vector<std::wstring> VentanasManuales;  // the URL each manual window was opened for

void CALLBACK BuscarVentanaManual(HWND, UINT, UINT_PTR id, DWORD) {
  for (Form* f : Formularios::Cargados()) {
    auto* web = dynamic_cast<frmWeb*>(f);
    if (!web || !web->Visible()) continue;
    KillTimer(nullptr, id);
    VentanasManuales.push_back(web->URL());
    GuardarCaptura(web->hWnd(), L"instalador_descarga_manual");
    AccionEnVentanaManual(*web);
    return;
  }
}

// Each test publishes the module under ids of its own and updates a program folder of its own.
class Actualizacion : public testing::Test {
 protected:
  void SetUp() override {
    id_ = NubeLocal::IdsPropios(2);
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
                NubeLocal::kActualizaciones);
    // As update mode begins: the decoder and the engine of the program folder are the setup's.
    ASSERT_EQ(PrepararArchivosPropios(carpeta_.Ruta() + L"\\"), L"");
    AbrirBaseConfig(carpeta_.Ruta());
    ClienteActualizacion = std::make_unique<cInternet>();
    ClienteActualizacion->Iniciar(NubeLocal::kActualizaciones, L"");
    Lanzar = [this](const std::wstring& ruta, const std::wstring& argumentos, const Arranque& antes) {
      lanzados_.push_back(ruta);
      argumentos_.push_back(argumentos);
      if (antes) antes(iniciable_);
      return iniciable_;
    };
    VentanasManuales.clear();
    NuevaVentana();
  }
  void TearDown() override {
    // A set-up that failed before the window was made leaves none.
    if (ventana_ && ventana_->Loaded()) ventana_->Unload();
    ventana_.reset();
    ClienteActualizacion.reset();
    CerrarBase();
  }

  // A window in update mode as Main shows it, with the database open (unloading the window
  // closes it).
  void NuevaVentana() {
    if (!BaseConfig) AbrirBaseConfig(carpeta_.Ruta());
    ventana_ = std::make_unique<frmPrincipal>();
    ventana_->CarpetaPrograma(carpeta_.Ruta());
    ventana_->Load();
    ventana_->pnlActualizar.ZOrder(0);
    ventana_->Show();
    lanzados_.clear();
    argumentos_.clear();
  }

  std::wstring Programa() const { return carpeta_ / L"ModPrueba.exe"; }
  // The failure text of this test's module, as the window and the box give it.
  std::wstring Fallo(const std::wstring& motivo) const {
    return L"Error actualizando control " + std::to_wstring(id_) + L" (ModPrueba.exe): " + motivo;
  }
  Variant Fila(int32_t id, const wchar_t* columna) {
    if (!BaseConfig) AbrirBaseConfig(carpeta_.Ruta());
    return BaseConfig->Escalar(std::wstring(L"SELECT ") + columna + L" FROM Apps WHERE ID_App = ?;", Variant(id));
  }
  // Runs the update; true when the window unloaded after starting the catalogue's program,
  // otherwise what the window says.
  testing::AssertionResult Actualizar() {
    ventana_->ActualizarYLanzar(id_);
    if (!ventana_->Loaded()) return testing::AssertionSuccess() << "the window unloaded";
    return testing::AssertionFailure() << "the window stayed, saying: " << Estrecho(ventana_->lblMensaje.Caption());
  }
  // The scripted manual window: acts when it shows.
  void AlAbrirVentanaManual(std::function<void(frmWeb&)> accion) {
    AccionEnVentanaManual = std::move(accion);
    SetTimer(nullptr, 0, 100, BuscarVentanaManual);
  }

  CarpetaTemporal carpeta_;
  int32_t id_ = 0;
  std::unique_ptr<frmPrincipal> ventana_;
  std::vector<std::wstring> lanzados_;
  std::vector<std::wstring> argumentos_;  // each started program's arguments
  bool iniciable_ = true;                 // whether a program can be started
};

TEST_F(Actualizacion, OutdatedComponentsAreInstalledInOrderThenTheProgramStarts) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  EXPECT_EQ(ventana_->Progreso.Value(), 100);
  ASSERT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
  EXPECT_EQ(CStr(Fila(id_, L"Nombre")), L"ModPrueba.exe");
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
  EXPECT_EQ(CStr(Fila(id_, L"Sha")), CalcularSHA256(Programa()));
  EXPECT_EQ(CStr(Fila(id_ + 1, L"Nombre")), L"ComPrueba.dll");
  EXPECT_FALSE(ExisteArchivo(carpeta_ / L"ModPrueba.exe.7z")) << "the archive goes once unpacked";
}

TEST_F(Actualizacion, NothingOutdatedDownloadsNothingAndStartsTheProgram) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const size_t descargas = Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1));
  NuevaVentana();
  ASSERT_TRUE(Actualizar());
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), descargas);
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
}

TEST_F(Actualizacion, OneOutdatedComponentIsTheOnlyOneDownloaded) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const std::wstring componente = L"/modprueba/" + std::to_wstring(id_) + L"/v2/ComPrueba.dll.7z";
  NubeLocal::PublicarModPrueba(id_, 2);
  NuevaVentana();
  ASSERT_TRUE(Actualizar());
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 2)), 1u);
  EXPECT_EQ(Solicitudes(componente), 0u) << "the library is current at version 1";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 2);
}

TEST_F(Actualizacion, ARunningProgramIsEndedBeforeItsFileIsReplaced) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const ProgramaIniciado programa(L"\"" + Programa() + L"\"", carpeta_.Ruta());
  ASSERT_TRUE(programa.Inicio()) << "error " << programa.ErrorAlIniciar();
  ASSERT_TRUE(EsperarOContar([] { return ProcesoCorriendo(L"ModPrueba.exe", false); }, "ModPrueba.exe running", 10000));
  NubeLocal::PublicarModPrueba(id_, 2);
  NuevaVentana();
  ASSERT_TRUE(Actualizar());
  EXPECT_TRUE(programa.Termino(10000)) << "the running copy was ended";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 2);
}

TEST_F(Actualizacion, OnlyTheCopiesRunningFromTheProgramFolderAreEndedAllOfThem) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  // Started first, so that a walk that ends the first process of the name meets it first.
  CarpetaTemporal otra;
  CopiaDePrueba ajena(otra.Ruta(), L"ModPrueba.exe");
  const size_t pAjena = ajena.Iniciar(L"esperar");
  CreateDirectoryW((carpeta_ / L"sub").c_str(), nullptr);
  CopiaDePrueba debajo(carpeta_ / L"sub", L"ModPrueba.exe");
  const size_t pDebajo = debajo.Iniciar(L"esperar");
  const ProgramaIniciado programa(L"\"" + Programa() + L"\"", carpeta_.Ruta());
  ASSERT_TRUE(programa.Inicio()) << "error " << programa.ErrorAlIniciar();
  NubeLocal::PublicarModPrueba(id_, 2);
  NuevaVentana();
  ASSERT_TRUE(Actualizar());
  EXPECT_TRUE(programa.Termino(10000)) << "the copy being replaced was ended";
  EXPECT_TRUE(EsperarOContar([&] { return !debajo.Vive(pDebajo); }, "the end of the copy in sub", 10000));
  EXPECT_EQ(debajo.Salida(pDebajo, 0), 0u) << "every copy of the name in the program folder is ended";
  EXPECT_TRUE(ajena.Vive(pAjena)) << "a program of the same name elsewhere is not ours to end";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 2);
}

TEST_F(Actualizacion, ABadArchiveDigestStopsWithItsMessageAndLeavesNoArchive) {
  NubeLocal::PublicarModPrueba(id_, 1, L"archivo-malo");
  TrazaCapturada traza;
  EXPECT_FALSE(Actualizar());
  EXPECT_EQ(ventana_->lblMensaje.Caption(), Fallo(L"el archivo descargado no coincide con el manifiesto"))
      << "with nothing installed to start, the reason stays in the window";
  EXPECT_NE(traza.Texto().find(L"shazip: "), std::wstring::npos) << "the digest and length are traced";
  EXPECT_FALSE(ExisteArchivo(carpeta_ / L"ModPrueba.exe.7z"));
  EXPECT_FALSE(ExisteArchivo(Programa()));
  EXPECT_TRUE(Fila(id_, L"Nombre").IsNull());
  EXPECT_TRUE(lanzados_.empty());
  GuardarCaptura(ventana_->hWnd(), L"instalador_error_actualizando");
}

TEST_F(Actualizacion, ABadUnpackedDigestLeavesNoFileAndNoRow) {
  NubeLocal::PublicarModPrueba(id_, 1, L"contenido-malo");
  EXPECT_FALSE(Actualizar());
  EXPECT_FALSE(ExisteArchivo(Programa()));
  EXPECT_TRUE(Fila(id_, L"Nombre").IsNull());
}

// A manifest of another version than the catalogue's would be recorded at that version and
// handed back at every start: nothing is downloaded.
TEST_F(Actualizacion, AManifestOfAnotherVersionFailsBeforeAnyDownload) {
  NubeLocal::PublicarModPrueba(id_, 1, L"version-distinta");
  EXPECT_FALSE(Actualizar());
  EXPECT_EQ(ventana_->lblMensaje.Caption(), Fallo(L"la versión publicada no es la del catálogo (1)"));
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), 0u);
  EXPECT_TRUE(lanzados_.empty());
  EXPECT_TRUE(ActualizacionFallida(id_, 1)) << "remembered for the day";
}

// A newer version that cannot be installed leaves the installed one, its row and the program
// folder as they were; the reason shows once in a box, then the program starts as it is, and
// the failed version is remembered for the day.
struct FalloDeVersion {
  const wchar_t* variante;
  const wchar_t* motivo;
};

class ActualizacionFallida_ : public Actualizacion, public testing::WithParamInterface<FalloDeVersion> {};

TEST_P(ActualizacionFallida_, TellsWhyInABoxThenStartsTheInstalledProgramWhole) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const std::wstring sha = CalcularSHA256(Programa());
  NubeLocal::PublicarModPrueba(id_, 2, GetParam().variante);
  NuevaVentana();
  TrazaCapturada traza;
  GuionMensajes cuadros({vbOK});
  EXPECT_TRUE(Actualizar());
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "the reason is told once";
  EXPECT_EQ(cuadros.Mostrados()[0].texto, Fallo(GetParam().motivo) + L"\r\n\r\nQuenvaro se iniciará con la versión instalada.");
  EXPECT_EQ(cuadros.Mostrados()[0].botones, vbExclamation | vbMsgBoxSetForeground);
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()}) << "then the installed program starts";
  EXPECT_EQ(CalcularSHA256(Programa()), sha);
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
  EXPECT_EQ(CStr(Fila(id_, L"Sha")), sha);
  EXPECT_TRUE(traza.Incluye(L"Sin actualizar")) << Estrecho(traza.Texto());
  EXPECT_TRUE(ActualizacionFallida(id_, 2));
  EXPECT_FALSE(ActualizacionFallida(id_, 3)) << "another version is tried";
  EXPECT_EQ(ContenidoDeCarpeta(carpeta_.Ruta()),
            (std::vector<std::wstring>{L"7zdec.dll", L"ComPrueba.dll", L"ModPrueba.exe", L"base.dll", L"quenvaro.ini"}))
      << "nothing left of the new version";
}

INSTANTIATE_TEST_SUITE_P(
    Variantes, ActualizacionFallida_,
    testing::Values(FalloDeVersion{L"archivo-malo", L"el archivo descargado no coincide con el manifiesto"},
                    FalloDeVersion{L"contenido-malo", L"el archivo desempacado no coincide con el manifiesto"},
                    FalloDeVersion{L"version-distinta", L"la versión publicada no es la del catálogo (2)"}));

// The hand-over that brought the installer stays: only the launcher, once it runs at that
// version, ends it, not the installer's word.
TEST_F(Actualizacion, AFullUpdateForgetsARememberedFailureButNotTheHandOver) {
  NubeLocal::PublicarModPrueba(id_, 1, L"version-distinta");
  EXPECT_FALSE(Actualizar());
  ASSERT_TRUE(ActualizacionFallida(id_, 1));
  NubeLocal::PublicarModPrueba(id_, 1);
  NuevaVentana();
  RecordarEntregaAlInstalador(id_, 1);
  const bool actualizado = Actualizar();
  const bool entregado = EntregadoAlInstalador(id_, 1);
  OlvidarEntregaAlInstalador(id_);
  ASSERT_TRUE(actualizado);
  EXPECT_FALSE(ActualizacionFallida(id_, 1));
  EXPECT_TRUE(entregado);
}

// Every failure goes out the one way, and the box says how the installed program goes on:
// started with the launcher's switch (so its run does not hand over again), still open, or not
// startable; and when the failure could not be remembered, that the next start tries again.
struct SalidaDelFallo {
  const char* caso;
  bool iniciable;    // the installed program can be started
  bool abierto;      // the installed program runs already
  bool memoriaFija;  // the settings section of the memory cannot be written
};

class SalidaSinActualizar : public Actualizacion, public testing::WithParamInterface<SalidaDelFallo> {};

TEST_P(SalidaSinActualizar, TellsItInOneBoxAndGoesOnWithTheInstalledProgram) {
  const SalidaDelFallo& caso = GetParam();
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  NubeLocal::PublicarModPrueba(id_, 2, L"archivo-malo");
  NuevaVentana();
  std::unique_ptr<CopiaDePrueba> abierto;
  if (caso.abierto) {
    DeleteFileW(Programa().c_str());
    abierto = std::make_unique<CopiaDePrueba>(carpeta_.Ruta(), L"ModPrueba.exe");
    abierto->Iniciar(L"esperar");
  }
  std::unique_ptr<SeccionSoloLectura> memoria;
  if (caso.memoriaFija) {
    memoria = std::make_unique<SeccionSoloLectura>(L"Quenvaro", L"Actualizacion");
    ASSERT_TRUE(memoria->Lista());
  }
  iniciable_ = caso.iniciable;
  GuionMensajes cuadros({vbOK});
  EXPECT_TRUE(Actualizar()) << "the installer ends";
  std::wstring esperado = Fallo(L"el archivo descargado no coincide con el manifiesto");
  if (caso.memoriaFija) {
    esperado += L"\r\n\r\nNo se pudo guardar este fallo: Quenvaro intentará actualizarse de nuevo en su próximo inicio.";
  }
  if (caso.abierto) {
    esperado += L"\r\n\r\nQuenvaro sigue abierto con la versión instalada.";
  } else if (caso.iniciable) {
    esperado += L"\r\n\r\nQuenvaro se iniciará con la versión instalada.";
  } else {
    esperado += L"\r\n\r\nNo se pudo iniciar la versión instalada (\"" + Programa() +
                L"\"): valide los bloqueos del antivirus o vuelva a instalar Quenvaro.";
  }
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "told once";
  EXPECT_EQ(cuadros.Mostrados()[0].texto, esperado);
  EXPECT_EQ(cuadros.Mostrados()[0].botones, vbExclamation | vbMsgBoxSetForeground);
  if (caso.abierto) {
    EXPECT_TRUE(lanzados_.empty()) << "a second copy is not started";
  } else {
    EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
    EXPECT_EQ(argumentos_, std::vector<std::wstring>{kSinActualizar}) << "that run does not hand over again";
  }
  EXPECT_EQ(ActualizacionFallida(id_, 2), !caso.memoriaFija);
}

INSTANTIATE_TEST_SUITE_P(Casos, SalidaSinActualizar,
                         testing::Values(SalidaDelFallo{"se_inicia", true, false, false},
                                         SalidaDelFallo{"no_se_puede_iniciar", false, false, false},
                                         SalidaDelFallo{"ya_abierto", true, true, false},
                                         SalidaDelFallo{"memoria_que_no_se_escribe", true, false, true}),
                         [](const testing::TestParamInfo<SalidaDelFallo>& i) { return std::string(i.param.caso); });

// A catalogue id may be negative: its rows are judged by the rows written, not by the row id.
TEST_F(Actualizacion, ANegativeCatalogueIdIsInstalledRecordedAndStarted) {
  const int32_t id = -id_;
  NubeLocal::PublicarModPrueba(id, 1);
  ventana_->ActualizarYLanzar(id);
  EXPECT_FALSE(ventana_->Loaded()) << Estrecho(ventana_->lblMensaje.Caption());
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
  EXPECT_EQ(argumentos_, std::vector<std::wstring>{L""}) << "a full update starts it as always";
  EXPECT_EQ(CStr(Fila(id, L"Nombre")), L"ModPrueba.exe");
  EXPECT_EQ(CLng(Fila(id, L"Version")), 1);
  EXPECT_EQ(CStr(Fila(id + 1, L"Nombre")), L"ComPrueba.dll");
}

// A row that cannot be written (another program holds the settings file for writing) is told
// as such, and the installed file stays as it was.
TEST_F(Actualizacion, ARowThatCannotBeWrittenSaysSoAndLeavesTheInstalledFile) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const std::wstring sha = CalcularSHA256(Programa());
  NubeLocal::PublicarModPrueba(id_, 2);
  NuevaVentana();
  cSQLCipher otro;
  otro.Abrir(carpeta_ / L"quenvaro.ini");
  ASSERT_TRUE(otro.Abierta());
  ASSERT_TRUE(otro.Ejecutar(L"BEGIN IMMEDIATE;"));
  GuionMensajes cuadros({vbOK});
  EXPECT_TRUE(Actualizar()) << "the installed program still starts";
  otro.Ejecutar(L"ROLLBACK;");
  ASSERT_EQ(cuadros.Mostrados().size(), 1u);
  EXPECT_EQ(cuadros.Mostrados()[0].texto.rfind(Fallo(L"no se pudo escribir en el archivo de configuración \"" +
                                                     (carpeta_ / L"quenvaro.ini") + L"\""),
                                               0),
            0u)
      << Estrecho(cuadros.Mostrados()[0].texto);
  EXPECT_EQ(CalcularSHA256(Programa()), sha) << "the installed file is whole";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
}

// A settings file that does not open says so; with no program name to read, the text stays.
TEST_F(Actualizacion, ASettingsFileThatDoesNotOpenSaysSo) {
  NubeLocal::PublicarModPrueba(id_, 1);
  CerrarBase();
  EscribirArchivo(carpeta_ / L"quenvaro.ini", std::string(4096, 'q'));
  AbrirBaseConfig(carpeta_.Ruta());
  ASSERT_FALSE(BaseConfig->Abierta());
  EXPECT_FALSE(Actualizar());
  EXPECT_EQ(ventana_->lblMensaje.Caption().rfind(L"No se pudo abrir el archivo de configuración \"" +
                                                      (carpeta_ / L"quenvaro.ini") + L"\"",
                                                  0),
            0u)
      << Estrecho(ventana_->lblMensaje.Caption());
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), 0u) << "nothing is downloaded for it";
  EXPECT_TRUE(lanzados_.empty());
}

// The settings file opens but holds no row of the catalogue's program: the update goes out with
// the install folder's "Quenvaro.exe", which is there, rather than starting nothing.
TEST_F(Actualizacion, WithoutTheProgramsRowTheFoldersQuenvaroExeStarts) {
  const std::wstring catalogo = L"/" + std::to_wstring(id_) + L"/l";
  const int falla = NubeLocal::ArmarFalla(catalogo, L"\"tipo\":\"estado\",\"estado\":404");
  EscribirArchivo(carpeta_ / L"Quenvaro.exe", "el programa instalado");
  GuionMensajes cuadros({vbOK});
  const bool lanzado = Actualizar();
  NubeLocal::QuitarFalla(catalogo);
  EXPECT_EQ(NubeLocal::VecesServida(falla), 1u);
  EXPECT_TRUE(lanzado);
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{carpeta_ / L"Quenvaro.exe"});
  EXPECT_EQ(argumentos_, std::vector<std::wstring>{kSinActualizar});
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "the failure is told once";
  EXPECT_EQ(cuadros.Mostrados()[0].texto, L"No se pudo leer el catálogo de " + std::wstring(NubeLocal::kActualizaciones) +
                                              L".\r\n\r\nQuenvaro se iniciará con la versión instalada.");
}

// Another window is the active one when the update fails (the launcher that handed over has
// gone and the user works elsewhere): the box comes in front, owned by the update's window.
class OtraVentana : public Form {
 public:
  OtraVentana() : Form({.nombre = L"OtraVentana", .caption = L"Otra ventana", .ancho = 200, .alto = 100}) {}
};

struct CuadroVisto {
  HWND cuadro = nullptr;
  HWND dueno = nullptr;
  bool alFrente = false;
};
CuadroVisto Visto;

BOOL CALLBACK EsCuadro(HWND ventana, LPARAM hallado) {
  wchar_t clase[16] = {};
  GetClassNameW(ventana, clase, 16);
  if (!IsWindowVisible(ventana) || std::wstring(clase) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(hallado) = ventana;
  return FALSE;
}

// A timer callback of the box's own loop: notes the box's owner and whether it is in front,
// then answers it.
void CALLBACK VerYAceptarCuadro(HWND, UINT, UINT_PTR id, DWORD) {
  HWND cuadro = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), EsCuadro, reinterpret_cast<LPARAM>(&cuadro));
  if (!cuadro) return;
  KillTimer(nullptr, id);
  Visto = {cuadro, GetWindow(cuadro, GW_OWNER), GetForegroundWindow() == cuadro};
  GuardarCaptura(cuadro, L"instalador_aviso_al_frente");
  PostMessageW(cuadro, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(cuadro, IDOK)));
}

TEST_F(Actualizacion, TheFailureBoxComesInFrontOwnedByTheUpdatesWindow) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  NuevaVentana();
  const HWND propia = ventana_->hWnd();
  OtraVentana otra;
  otra.Show();
  SetForegroundWindow(otra.hWnd());
  ASSERT_EQ(GetActiveWindow(), otra.hWnd());
  Visto = {};
  CuadrosReales enPantalla;
  const UINT_PTR temporizador = SetTimer(nullptr, 0, 100, VerYAceptarCuadro);
  ventana_->SinActualizar(id_, L"Fallo de prueba");
  KillTimer(nullptr, temporizador);
  ASSERT_TRUE(Visto.cuadro) << "the box showed";
  EXPECT_EQ(Visto.dueno, propia) << "owned by the update's window, not by the active one";
  EXPECT_TRUE(Visto.alFrente);
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
  otra.Unload();
}

// A component that another program holds (an antivirus scanning it) is waited for, the window
// answering; once it is free, the update goes on with it and starts the program.
HANDLE Retenido = INVALID_HANDLE_VALUE;
frmPrincipal* VentanaQueEspera = nullptr;

// A timer callback of the update's pumps: lets the file go once the window says it waits.
void CALLBACK SoltarAlEsperar(HWND, UINT, UINT_PTR id, DWORD) {
  if (!VentanaQueEspera || !VentanaQueEspera->Loaded() ||
      !VentanaQueEspera->lblMensaje.Caption().starts_with(L"Esperando que otro programa libere ModPrueba.exe")) {
    return;
  }
  KillTimer(nullptr, id);
  GuardarCaptura(VentanaQueEspera->hWnd(), L"instalador_esperando_componente");
  CloseHandle(Retenido);
  Retenido = INVALID_HANDLE_VALUE;
}

TEST_F(Actualizacion, AComponentHeldByAnotherProgramIsWaitedForThenTheUpdateGoesOn) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const size_t descargas = Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1));
  NuevaVentana();
  Retenido = CreateFileW(Programa().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(Retenido, INVALID_HANDLE_VALUE);
  VentanaQueEspera = ventana_.get();
  const UINT_PTR temporizador = SetTimer(nullptr, 0, 100, SoltarAlEsperar);
  bool lanzado = false;
  EXPECT_NO_THROW(lanzado = Actualizar());
  KillTimer(nullptr, temporizador);
  VentanaQueEspera = nullptr;
  const bool soltado = Retenido == INVALID_HANDLE_VALUE;
  if (!soltado) CloseHandle(Retenido);
  Retenido = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(soltado) << "the update waited while the file was held";
  EXPECT_TRUE(lanzado);
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
  EXPECT_EQ(argumentos_, std::vector<std::wstring>{L""}) << "a full update";
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), descargas) << "the held file was current";
}

// A form whose timer raises a run-time error: its report unloads every window.
class FormaConFallo : public Form {
 public:
  FormaConFallo() : Form({.nombre = L"FormaConFallo", .ancho = 100, .alto = 100}) {
    tmrFallo.Tick.Conectar([] { Err::Raise(5, L"FormaConFallo", L"Invalid procedure call or argument"); });
  }
  Timer tmrFallo{this, {.nombre = L"tmrFallo", .banderas = Deshabilitado, .intervalo = 50}};
};

// Waits, taking no message, until the timer's WM_TIMER is due in this thread's queue.
bool EsperarDebido(const Timer& timer) {
  const DWORD plazo = Plazo(10000);
  const ULONGLONG fin = GetTickCount64() + plazo;
  MSG msg;
  while (!PeekMessageW(&msg, Timer::VentanaTemporizadores(), WM_TIMER, WM_TIMER, PM_NOREMOVE) ||
         msg.wParam != timer.Id()) {
    if (GetTickCount64() >= fin) {
      ContarEsperaFallida("the WM_TIMER of the timer " + std::to_string(timer.Id()), plazo);
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_TIMER);
  }
  return true;
}

// An error reported during one of the update's pumps unloads the update's window with every
// other: the update stops there, installs nothing and starts nothing.
TEST_F(Actualizacion, AnErrorReportedDuringItsPumpsStopsTheUpdateWithItsWindow) {
  NubeLocal::PublicarModPrueba(id_, 1);
  FormaConFallo forma;
  forma.Load();
  forma.tmrFallo.Enabled(true);
  // Due before the update begins: the update's first pump raises it.
  ASSERT_TRUE(EsperarDebido(forma.tmrFallo));
  GuionMensajes cuadros({vbOK});
  ventana_->ActualizarYLanzar(id_);
  EXPECT_FALSE(ventana_->Loaded());
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "the run-time error's report";
  EXPECT_NE(cuadros.Mostrados()[0].texto.find(L"Run-time error '5'"), std::wstring::npos);
  EXPECT_TRUE(lanzados_.empty()) << "nothing is started";
  EXPECT_FALSE(ExisteArchivo(Programa()));
  EXPECT_FALSE(ExisteArchivo(carpeta_ / (std::wstring(L".preparacion_") + std::to_wstring(id_))));
}

// A catalogue that does not read updates nothing but starts the installed program.
class CatalogoIlegible : public Actualizacion, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(CatalogoIlegible, SaysSoInABoxAndStartsTheInstalledProgramWithoutHandOver) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const std::wstring catalogo = L"/" + std::to_wstring(id_) + L"/l";
  NubeLocal::ArmarFalla(catalogo, GetParam());
  NuevaVentana();
  TrazaCapturada traza;
  GuionMensajes cuadros({vbOK});
  const bool lanzado = Actualizar();
  NubeLocal::QuitarFalla(catalogo);
  EXPECT_TRUE(lanzado) << Estrecho(ventana_->lblMensaje.Caption());
  ASSERT_EQ(cuadros.Mostrados().size(), 1u) << "the failure is told once";
  EXPECT_EQ(cuadros.Mostrados()[0].texto, L"No se pudo leer el catálogo de " + std::wstring(NubeLocal::kActualizaciones) +
                                              L".\r\n\r\nQuenvaro se iniciará con la versión instalada.");
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
  EXPECT_EQ(argumentos_, std::vector<std::wstring>{kSinActualizar}) << "that run does not hand over again";
  EXPECT_TRUE(traza.Incluye(L"Sin actualizar: no se pudo leer el catálogo " + catalogo + L" de " +
                             NubeLocal::kActualizaciones))
      << Estrecho(traza.Texto());
}

INSTANTIATE_TEST_SUITE_P(Respuestas, CatalogoIlegible,
                         testing::Values(L"\"tipo\":\"estado\",\"estado\":404", L"\"tipo\":\"sin-marca\"",
                                         L"\"tipo\":\"reinicio\"", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"[1,2]\""));

// The host has no catalogue of the case's id either: the served fault shows the update asked.
TEST_F(Actualizacion, AnUnreadableCatalogueWithNothingInstalledNamesTheUpdateHost) {
  const std::wstring catalogo = L"/" + std::to_wstring(id_) + L"/l";
  const int falla = NubeLocal::ArmarFalla(catalogo, L"\"tipo\":\"estado\",\"estado\":404");
  const bool lanzado = Actualizar();
  NubeLocal::QuitarFalla(catalogo);
  EXPECT_EQ(NubeLocal::VecesServida(falla), 1u);
  EXPECT_FALSE(lanzado);
  EXPECT_TRUE(lanzados_.empty());
  EXPECT_EQ(ventana_->lblMensaje.Caption(), L"No se pudo leer el catálogo de " +
                                                std::wstring(NubeLocal::kActualizaciones) + L" y Quenvaro no está instalado.");
  EXPECT_EQ(ventana_->Progreso.Value(), 0) << "a failure is not shown as progress";
  ventana_->Refresh();
  DoEvents();
  GuardarCaptura(ventana_->hWnd(), L"instalador_sin_catalogo_ni_programa");
}

// The catalogue's message is shown only when it is a text; any other value is left out. The
// published catalogue's message is a text: the served fault shows the other value was read.
class MensajeDelCatalogo : public Actualizacion, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(MensajeDelCatalogo, ThatIsNotATextIsLeftOutAndTheUpdateGoesOn) {
  NubeLocal::PublicarModPrueba(id_, 1);
  const std::wstring catalogo = L"/" + std::to_wstring(id_) + L"/l";
  const std::wstring documento = L"{\\\"m\\\":" + std::wstring(GetParam()) + L",\\\"c\\\":[{\\\"i\\\":" +
                                 std::to_wstring(id_) + L",\\\"v\\\":1}],\\\"e\\\":" + std::to_wstring(id_) + L"}";
  const int falla = NubeLocal::ArmarFalla(catalogo, L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + documento + L"\"");
  const bool lanzado = Actualizar();
  NubeLocal::QuitarFalla(catalogo);
  EXPECT_EQ(NubeLocal::VecesServida(falla), 1u);
  EXPECT_TRUE(lanzado) << Estrecho(ventana_->lblMensaje.Caption());
  EXPECT_EQ(lanzados_, std::vector<std::wstring>{Programa()});
}

INSTANTIATE_TEST_SUITE_P(Valores, MensajeDelCatalogo, testing::Values(L"null", L"5", L"{}", L"[\\\"a\\\"]", L"true"));

struct ManifiestoMalo {
  const wchar_t* variante;
  const wchar_t* motivo;
};

class ManifiestoDanado : public Actualizacion, public testing::WithParamInterface<ManifiestoMalo> {};

TEST_P(ManifiestoDanado, FailsTheComponentWithAClearMessageBeforeAnyDownload) {
  NubeLocal::PublicarModPrueba(id_, 1, GetParam().variante);
  EXPECT_FALSE(Actualizar());
  EXPECT_EQ(ventana_->lblMensaje.Caption(), Fallo(GetParam().motivo));
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), 0u);
  EXPECT_TRUE(lanzados_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Claves, ManifiestoDanado,
    testing::Values(ManifiestoMalo{L"tamzip-texto", L"falta \"tamZip\" o no es un número entero"},
                    ManifiestoMalo{L"sin-shazip", L"falta \"shaZip\" o no es un texto"},
                    ManifiestoMalo{L"version-texto", L"falta \"version\" o no es un número entero"}));

TEST_F(Actualizacion, AFailedDownloadOpensTheManualWindowAndGoingOnKeepsTheOldCopy) {
  NubeLocal::PublicarModPrueba(id_, 1);
  ASSERT_TRUE(Actualizar());
  const std::wstring sha = CalcularSHA256(Programa());
  NubeLocal::PublicarModPrueba(id_, 2);
  const std::wstring ruta = NubeLocal::RutaArchivoModPrueba(id_, 2);
  NubeLocal::ArmarFalla(ruta, L"\"tipo\":\"estado\",\"estado\":500");
  NuevaVentana();
  AlAbrirVentanaManual([](frmWeb& web) { Clic(web.btnInstalar); });
  const bool lanzado = Actualizar();
  NubeLocal::QuitarFalla(ruta);
  ASSERT_EQ(VentanasManuales.size(), 1u);
  EXPECT_EQ(VentanasManuales[0], L"https://" + std::wstring(NubeLocal::kActualizaciones) + ruta);
  EXPECT_TRUE(lanzado) << "the program is started with the old copy";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1) << "the skipped component's row is untouched";
  EXPECT_TRUE(ActualizacionFallida(id_, 2)) << "not handed back at every start of the day";
  EXPECT_EQ(CalcularSHA256(Programa()), sha);
}

TEST_F(Actualizacion, TheManualWindowDownloadsItsOwnAddressThroughTheVerifiedPath) {
  NubeLocal::PublicarModPrueba(id_, 1);
  const std::wstring ruta = NubeLocal::RutaArchivoModPrueba(id_, 1);
  // The first request fails; the window's own download of the same address then succeeds.
  NubeLocal::ArmarFalla(ruta, L"\"tipo\":\"estado\",\"estado\":500,\"veces\":1");
  AlAbrirVentanaManual([](frmWeb& web) { Clic(web.btnDescargar); });
  ASSERT_TRUE(Actualizar());
  NubeLocal::QuitarFalla(ruta);
  EXPECT_EQ(VentanasManuales.size(), 1u);
  EXPECT_EQ(CStr(Fila(id_, L"Sha")), CalcularSHA256(Programa()));
}

TEST_F(Actualizacion, AnUnverifiedManualDownloadIsDeletedAndFailsTheComponent) {
  NubeLocal::PublicarModPrueba(id_, 1, L"archivo-malo");
  const std::wstring ruta = NubeLocal::RutaArchivoModPrueba(id_, 1);
  NubeLocal::ArmarFalla(ruta, L"\"tipo\":\"estado\",\"estado\":500,\"veces\":1");
  AlAbrirVentanaManual([](frmWeb& web) { Clic(web.btnDescargar); });
  EXPECT_FALSE(Actualizar());
  NubeLocal::QuitarFalla(ruta);
  EXPECT_EQ(VentanasManuales.size(), 1u);
  EXPECT_FALSE(ExisteArchivo(carpeta_ / L"ModPrueba.exe.7z"));
  EXPECT_TRUE(Fila(id_, L"Nombre").IsNull());
}

TEST_F(Actualizacion, ClosingTheManualWindowFailsTheComponent) {
  NubeLocal::PublicarModPrueba(id_, 1);
  const std::wstring ruta = NubeLocal::RutaArchivoModPrueba(id_, 1);
  NubeLocal::ArmarFalla(ruta, L"\"tipo\":\"estado\",\"estado\":500");
  AlAbrirVentanaManual([](frmWeb& web) { web.Unload(); });
  EXPECT_FALSE(Actualizar());
  NubeLocal::QuitarFalla(ruta);
  EXPECT_EQ(ventana_->lblMensaje.Caption(), Fallo(L"no se pudo descargar ModPrueba.exe.7z"));
}

// The manual window on its own: its navigation events.
class VentanaManual : public testing::Test {
 protected:
  void SetUp() override {
    web_.Destino(carpeta_ / L"ModPrueba.exe.7z");
    web_.URL(L"https://" + std::wstring(NubeLocal::kActualizaciones) + L"/pruebas/bytes/10");
    web_.Show();
    ASSERT_TRUE(
        EsperarOContar([&] { return !web_.Navegador.LocationURL().empty(); }, "the manual window's address", 15000));
  }
  void TearDown() override { web_.Unload(); }

  CarpetaTemporal carpeta_;
  frmWeb web_;
};

TEST_F(VentanaManual, OpensItsAddressAndLetsThatNavigationHappen) {
  EXPECT_EQ(web_.Navegador.LocationURL(), web_.URL());
  EXPECT_EQ(web_.Resultado(), frmWeb::kCerrada);
  EXPECT_TRUE(web_.Visible());
}

TEST_F(VentanaManual, ATopLevelLinkIsInterceptedAndDownloaded) {
  const std::wstring enlace = L"https://" + std::wstring(NubeLocal::kActualizaciones) + L"/pruebas/bytes/300";
  TrazaCapturada traza;
  web_.Navegador.Navigate(enlace);
  ASSERT_TRUE(EsperarOContar([&] { return !web_.Visible(); }, "the manual window's close once downloaded", 15000))
      << Estrecho(traza.Texto());
  EXPECT_EQ(web_.Resultado(), frmWeb::kDescargado);
  EXPECT_EQ(web_.lblEstado.Caption(), L"Descargado: " + web_.Destino());
  EXPECT_EQ(LeerArchivo(web_.Destino()).size(), 300u);
  EXPECT_TRUE(traza.Contiene(L"Interceptado top-level: " + enlace));
}

TEST_F(VentanaManual, FramesNavigateFreely) {
  bool cancelar = false;
  web_.Navegador.BeforeNavigate2(nullptr, L"https://otro.quenvaro.test/marco", 0, L"marco", cancelar);
  EXPECT_FALSE(cancelar);
  EXPECT_TRUE(web_.Visible());
  EXPECT_FALSE(ExisteArchivo(web_.Destino()));
}

TEST_F(VentanaManual, AFailedDownloadWritesNothingAndKeepsTheWindow) {
  EXPECT_FALSE(web_.DescargarConEstado(L"https://" + std::wstring(NubeLocal::kActualizaciones) + L"/no/existe.7z"));
  EXPECT_EQ(web_.lblEstado.Caption(), L"Error en la descarga");
  EXPECT_TRUE(web_.Visible());
  EXPECT_EQ(web_.Resultado(), frmWeb::kCerrada);
  EXPECT_FALSE(ExisteArchivo(web_.Destino()));
}

TEST_F(VentanaManual, ABrowserSaveIsAlwaysCancelledAndWithoutAnAddressDoesNothingElse) {
  bool cancelar = false;
  web_.Navegador.FileDownload(true, cancelar);
  EXPECT_TRUE(cancelar);
  EXPECT_TRUE(web_.Visible());
  EXPECT_FALSE(ExisteArchivo(web_.Destino()));
}

TEST_F(VentanaManual, GoingOnWithoutTheFileClosesWithResultTwo) {
  Clic(web_.btnInstalar);
  EXPECT_FALSE(web_.Visible());
  EXPECT_EQ(web_.Resultado(), frmWeb::kSinActualizar);
}

// Install mode: the three ways, through the welcome panel's buttons.
class ModoInstalacion : public testing::Test {
 protected:
  void SetUp() override {
    Lanzar = [this](const std::wstring& ruta, const std::wstring&, const Arranque&) {
      lanzados_.push_back(ruta);
      return true;
    };
    FinalizarInstalador = [this] { ++finales_; };
    ventana_.Load();
    ventana_.pnlInstalar.ZOrder(0);
    ventana_.Show();
    ventana_.Caption(L"Instalando Quenvaro");
  }
  void TearDown() override {
    if (ventana_.Loaded()) ventana_.Unload();
    CerrarBase();
  }

  std::wstring Instalacion() const { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro\\"; }

  frmPrincipal ventana_;
  std::vector<std::wstring> lanzados_;
  int finales_ = 0;
};

TEST_F(ModoInstalacion, CancelOnTheWelcomePanelEndsTheInstaller) {
  GuardarCaptura(ventana_.hWnd(), L"instalador_bienvenida");
  Clic(ventana_.btnCancel);
  EXPECT_FALSE(ventana_.Loaded());
}

// The box's text on one line beside its mark, inside the welcome panel.
TEST_F(ModoInstalacion, TheShortcutBoxReadsWholeOnOneLineWithinThePanel) {
  const HWND casilla = ventana_.chkAcceso.hWnd();
  HDC dc = GetDC(casilla);
  HGDIOBJ antes = SelectObject(dc, ventana_.chkAcceso.FuenteGdi());
  const std::wstring texto = L"Agregar acceso directo al escritorio";
  SIZE medida{};
  GetTextExtentPoint32W(dc, texto.c_str(), static_cast<int>(texto.size()), &medida);
  SelectObject(dc, antes);
  ReleaseDC(casilla, dc);
  RECT cliente{};
  GetClientRect(casilla, &cliente);
  const int marca = GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
  EXPECT_LE(marca + medida.cx, cliente.right) << "the text fits beside the mark";
  RECT caja{}, panel{};
  GetWindowRect(casilla, &caja);
  GetWindowRect(ventana_.pnlInstalar.hWnd(), &panel);
  EXPECT_LE(caja.right, panel.right) << "the box stays within the panel";
}

// The product logo stands in the strip on the left.
TEST_F(ModoInstalacion, TheLogoShowsInItsStrip) {
  ASSERT_TRUE(ventana_.Image1.Picture()) << "the logo is among the installer's resources";
  EXPECT_LE(ventana_.Image1.Left() + ventana_.Image1.Width(), ventana_.pnlLogo.Width());
}

TEST_F(ModoInstalacion, RunOnceInstallsWithoutShortcutsAndStartsTheInstalledCopy) {
  Clic(ventana_.btnEjecutar);
  EXPECT_FALSE(ventana_.pnlInstalar.Visible());
  ASSERT_EQ(lanzados_, std::vector<std::wstring>{Instalacion() + L"Instalador.exe"}) << Estrecho(ventana_.lblMensaje.Caption());
  EXPECT_EQ(finales_, 1);
  EXPECT_EQ(ventana_.Progreso.Value(), 60);
  EXPECT_TRUE(ExisteCarpeta(CarpetaEspecial(0x1C) + L"\\Temp\\Quenvaro"));
  EXPECT_TRUE(ExisteArchivo(Instalacion() + L"Quenvaro.exe"));
  EXPECT_FALSE(ExisteArchivo(CarpetaEscritorio() + L"\\Quenvaro.lnk"));
  EXPECT_FALSE(ExisteClaveDesinstalar());
}

// Run by tests/harness/probar-limites: a box that no script answers fails its case at once and
// names the box, instead of waiting for a click until the entry's time-out.
TEST(Cuadros, DISABLED_SinGuion) { MsgBox(L"Nadie contesta este cuadro", vbOKOnly, L"Cuadro de prueba"); }

TEST_F(ModoInstalacion, ThisComputerWithTheBoxTickedAddsTheShortcutsAndTheUninstallEntry) {
  Clic(ventana_.chkAcceso);
  ASSERT_EQ(ventana_.chkAcceso.Value(), 1);
  Clic(ventana_.btnInstalar);
  ASSERT_EQ(lanzados_.size(), 1u) << Estrecho(ventana_.lblMensaje.Caption());
  GuardarCaptura(ventana_.hWnd(), L"instalador_instalando");
  EXPECT_TRUE(ExisteArchivo(CarpetaEscritorio() + L"\\Quenvaro.lnk"));
  EXPECT_TRUE(ExisteClaveDesinstalar());
}

TEST_F(ModoInstalacion, AFolderThatCannotBeWrittenShowsItsMessageAndCancelReturnsToTheChoice) {
  ventana_.pnlInstalar.Visible(false);
  ventana_.Instalar(L"Z:\\no\\existe\\nunca", false);
  EXPECT_EQ(ventana_.lblMensaje.Caption(), L"Error de acceso a la carpeta");
  EXPECT_TRUE(lanzados_.empty());
  Clic(ventana_.btnCancel);
  EXPECT_TRUE(ventana_.pnlInstalar.Visible());
  EXPECT_TRUE(ventana_.Loaded());
}

TEST_F(ModoInstalacion, ACancelledFolderPickerEndsInAnUnexpectedError) {
  ventana_.pnlInstalar.Visible(false);
  ventana_.Instalar(L"", false);
  EXPECT_EQ(ventana_.lblMensaje.Caption(), L"Error inesperado");
  EXPECT_TRUE(lanzados_.empty());
}

}  // namespace
