// Opening and updating a work module end to end: the test module ModPrueba.exe (both
// versions) published on the local cloud, installed into a program folder of the test's own,
// started with the dock's arguments by a stand-in dock window that takes its READY.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "ComPrueba.h"
#include "DockPrueba.h"
#include "HostsNube.h"
#include "MsgBox.h"
#include "NubeLocal.h"
#include "Settings.h"
#include "Virtualizacion.h"
#include "modApps.h"
#include "modAppsModulo.h"

namespace {

constexpr DWORD kEsperaInicio = 30000;
// The text shown when a module has nothing to start; tests compare it whole.
constexpr wchar_t kEnDesarrollo[] = L"Este modulo aun se encuentra en fase de desarrollo";

size_t Cuenta(const std::wstring& texto, const std::wstring& parte) {
  size_t n = 0;
  // The search resumes one past each hit, so overlapping hits count. For example, "aaa" with "aa"
  // gives 2.
  for (size_t p = texto.find(parte); p != std::wstring::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Each name is followed by a space, so the result ends in one. The expected listing in the
// damaged-update test carries that trailing space.
std::string Lista(const std::vector<std::wstring>& nombres) {
  std::wstring t;
  for (const auto& n : nombres) t += n + L" ";
  return Estrecho(t);
}

bool MismaRuta(const std::wstring& a, const std::wstring& b) {
  // Compares two paths ordinally, ignoring case.
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The same lookup as in the registration tests: it gives an empty string when nothing is
// registered for the user.
std::wstring ServidorRegistrado() {
  const std::wstring clave = std::wstring(L"Software\\Classes\\CLSID\\") + ComPrueba::kClsid + L"\\InprocServer32";
  wchar_t texto[MAX_PATH] = L"";
  DWORD bytes = sizeof texto;
  if (RegGetValueW(HKEY_CURRENT_USER, clave.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, texto, &bytes) != ERROR_SUCCESS) {
    return L"";
  }
  return texto;
}

// Gives the running test module an order; whether it took it within 30 seconds.
bool Ordenar(const std::wstring& carpeta, const std::string& orden) {
  // The order is written under a temporary name and then renamed. This way the module never finds
  // a half-written order file.
  EscribirArchivo(carpeta + L"\\ModPrueba.tmp", orden + "\r\n");
  MoveFileW((carpeta + L"\\ModPrueba.tmp").c_str(), (carpeta + L"\\ModPrueba.ordenes").c_str());
  // The order counts as taken once the file is gone. The loop polls up to 1500 times at 20 ms,
  // which is 30 seconds.
  for (int i = 0; i < 1500 && ExisteRuta(carpeta + L"\\ModPrueba.ordenes"); ++i) Sleep(20);
  return !ExisteRuta(carpeta + L"\\ModPrueba.ordenes");
}

// Counts the requests the local cloud logged for a path by counting "metodo" keys in its log text.
size_t Solicitudes(const std::wstring& ruta) { return Cuenta(NubeLocal::Registro(ruta), L"\"metodo\""); }

// For example, id 42 gives "/42/l".
std::wstring Catalogo(int32_t id) { return L"/" + std::to_wstring(id) + L"/l"; }

// A catalogue entry {"i": id, "v": 1} as it stands inside a fault's JSON text.
std::wstring Entrada(int32_t id) {
  // The quotes are escaped because the entry goes inside a JSON string value. For example, id 7
  // gives {\"i\":7,\"v\":1}.
  return L"{\\\"i\\\":" + std::to_wstring(id) + L",\\\"v\\\":1}";
}

// Each test publishes the module under an id of its own and opens it from a fresh program folder.
class AbrirModuloPrueba : public testing::Test {
 protected:
  void SetUp() override {
    // Two ids are reserved: the module's, and the next one, which the tests read as the COM
    // library's row.
    id_ = NubeLocal::IdsPropios(2);
    AbrirBaseConfig(carpeta_.Ruta());
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
                NubeLocal::kActualizaciones);
    IniciarVirtualizacion();
    // Every message box is recorded by its text and answered with respuesta_. A test can change
    // respuesta_ before the call that shows the box.
    EstablecerGuionMsgBox([this](const MensajeMostrado& m) {
      mensajes_.push_back(m.texto);
      return respuesta_;
    });
    // The dock is created last, after the settings, virtualisation and message script it relies on
    // are in place.
    dock_ = std::make_unique<DockPrueba>(id_, carpeta_.Ruta());
  }

  void TearDown() override {
    // The dock goes first, while the message script is still set.
    dock_.reset();
    EstablecerGuionMsgBox(nullptr);
  }

  // Installs version 1 and lets it start and announce itself; then, unless it is to keep
  // running, closes it.
  void InstalarV1(bool dejarCorriendo) {
    NubeLocal::PublicarModPrueba(id_, 1);
    ASSERT_TRUE(AbrirModulo(*dock_, 0));
    ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio)) << Estrecho(LogModPrueba(carpeta_.Ruta()));
    if (dejarCorriendo) return;
    EnviarAModulo(*dock_, 0, L"CLOSE|");
    // Closing waits for the module's FIN in its log and then for the process to be gone. Without
    // this, the next start could race with the old copy.
    ASSERT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"FIN", 10000));
    ASSERT_TRUE(EsperarSinModPrueba(10000));
    // The dock's READY state and window are cleared so the next EsperarListo waits for a new
    // module. The log is deleted so later log checks see only new lines.
    dock_->listo = false;
    dock_->hWnd = nullptr;
    BorrarLog();
  }

  void BorrarLog() { DeleteFileW((carpeta_ / L"ModPrueba.log").c_str()); }

  Variant Fila(int32_t id, const wchar_t* columna) {
    // The column name is spliced into the SQL text, while the id is bound as a parameter.
    return BaseConfig->Escalar(std::wstring(L"SELECT ") + columna + L" FROM Apps WHERE ID_App = ?;", Variant(id));
  }

  int32_t id_ = 0;
  ComPrueba::Turno turno_;  // the install registers the COM library
  CarpetaTemporal carpeta_;
  std::unique_ptr<DockPrueba> dock_;
  std::vector<std::wstring> mensajes_;
  long respuesta_ = vbOK;
};

TEST_F(AbrirModuloPrueba, FirstOpenInstallsRegistersAndStartsWithTheDockArguments) {
  NubeLocal::PublicarModPrueba(id_, 1);

  ASSERT_TRUE(AbrirModulo(*dock_, 0));
  ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio));

  const std::wstring log = LogModPrueba(carpeta_.Ruta());
  EXPECT_NE(log.find(L"VERSION 1\r\n"), std::wstring::npos);
  EXPECT_NE(log.find(L" " + dock_->ArgumentosDock() + L"\r\n"), std::wstring::npos) << Estrecho(log);
  EXPECT_EQ(dock_->programasNuevos, 1);
  EXPECT_EQ(dock_->ruta, carpeta_ / L"ModPrueba.exe");
  EXPECT_EQ(dock_->clave, L"QNVModPrueba");
  EXPECT_TRUE(dock_->tieneIcono) << "the item takes the new program's icon";
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
  EXPECT_EQ(CStr(Fila(id_ + 1, L"Nombre")), L"ComPrueba.dll");
  // Progress reports must exist, and the last must be above 50, because the second archive's share
  // counts from 50.
  ASSERT_FALSE(dock_->progresos.empty()) << "the downloads report on the module's card";
  EXPECT_GT(dock_->progresos.back(), 50) << "the second archive's progress counts from 50";
  EXPECT_TRUE(mensajes_.empty());
  EXPECT_TRUE(MismaRuta(ServidorRegistrado(), carpeta_ / L"ComPrueba.dll")) << "the component was registered";
}

TEST_F(AbrirModuloPrueba, ReadyModuleComesForwardWithoutReadingTheCatalogue) {
  // The module is left running, so AbrirModulo only brings it forward. The catalogue request count
  // and the single VERSION line show that nothing was read or started again.
  InstalarV1(true);
  const size_t antes = Solicitudes(Catalogo(id_));

  ASSERT_TRUE(AbrirModulo(*dock_, 0));

  EXPECT_EQ(Solicitudes(Catalogo(id_)), antes);
  EXPECT_EQ(Cuenta(LogModPrueba(carpeta_.Ruta()), L"VERSION "), 1u) << "no second copy was started";
}

TEST_F(AbrirModuloPrueba, CurrentModuleThatDoesNotRunStartsWithoutDownloading) {
  InstalarV1(false);
  const size_t descargas = Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1));
  dock_->progresos.clear();

  ASSERT_TRUE(AbrirModulo(*dock_, 0));
  ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio));

  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 1)), descargas);
  // With both entries current, each still reports its share: 50, then 100.
  EXPECT_EQ(dock_->progresos, (std::vector<int16_t>{50, 100})) << "each current entry reports its share";
  EXPECT_TRUE(mensajes_.empty());
}

TEST_F(AbrirModuloPrueba, UpdateOfARunningModuleClosesItAndStartsTheNewVersion) {
  InstalarV1(true);
  NubeLocal::PublicarModPrueba(id_, 2);
  respuesta_ = vbYes;
  dock_->listo = true;

  // With version 1 running and version 2 published, the check asks once. On the answer yes it
  // sends CLOSE and starts version 2, and the row and AppAlDia then show version 2.
  RevisarAPP(*dock_, 0);

  ASSERT_EQ(mensajes_, std::vector<std::wstring>{L"Hay Actualizaciones pendientes,\r\ndesea actualizar el modulo inmediatamente?"});
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"RECIBIDO CLOSE|", 1000));
  ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio));
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"VERSION 2", 1000));
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 2);
  std::wstring nombre;
  EXPECT_TRUE(AppAlDia(id_, 2, nombre, carpeta_.Ruta()));
}

TEST_F(AbrirModuloPrueba, ModuleThatIgnoresCloseIsEnded) {
  InstalarV1(true);
  // After "@terco" the module ignores CLOSE, yet the update still ends with version 2 running.
  ASSERT_TRUE(Ordenar(carpeta_.Ruta(), "@terco")) << "the module took no order";
  NubeLocal::PublicarModPrueba(id_, 2);
  respuesta_ = vbYes;

  RevisarAPP(*dock_, 0);

  // A timeout of 0 reads the log once without waiting, since the check has already returned.
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"RECIBIDO CLOSE|", 0));
  ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio));
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"VERSION 2", 1000));
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 2);
}

TEST_F(AbrirModuloPrueba, AnswerNoLeavesTheRunningModuleAndInstallsNothing) {
  InstalarV1(true);
  NubeLocal::PublicarModPrueba(id_, 2);
  respuesta_ = vbNo;

  // On the answer no, version 2 is never downloaded, the row stays at 1 and the same process keeps
  // running.
  RevisarAPP(*dock_, 0);

  EXPECT_EQ(mensajes_.size(), 1u);
  EXPECT_EQ(Solicitudes(NubeLocal::RutaArchivoModPrueba(id_, 2)), 0u);
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
  EXPECT_EQ(Cuenta(LogModPrueba(carpeta_.Ruta()), L"VERSION "), 1u) << "the ready module came forward";
  EXPECT_TRUE(ProcesoCorriendo(L"ModPrueba.exe"));
}

TEST_F(AbrirModuloPrueba, SecondRequestDuringACheckIsIgnored) {
  NubeLocal::PublicarModPrueba(id_, 1);
  bool segunda = false;
  // The first download's progress runs inside the check, as a second click would.
  struct Reentrante : DockPrueba {
    using DockPrueba::DockPrueba;
    void MostrarProgresoModulo(int16_t m, int16_t p) override {
      DockPrueba::MostrarProgresoModulo(m, p);
      // The flag makes the nested call happen only on the first progress report; otherwise each
      // report would start another check.
      if (*segunda) return;
      *segunda = true;
      RevisarAPP(*this, 0);
    }
    bool* segunda = nullptr;
  };
  dock_.reset();
  auto dock = std::make_unique<Reentrante>(id_, carpeta_.Ruta());
  dock->segunda = &segunda;

  RevisarAPP(*dock, 0);

  EXPECT_TRUE(segunda);
  // One catalogue read in total shows that the nested request returned without doing anything.
  EXPECT_EQ(Solicitudes(Catalogo(id_)), 1u) << "the second request read no catalogue";
  EXPECT_TRUE(dock->EsperarListo(kEsperaInicio));
}

// Another module's check that runs during this one's download (a click on its item) keeps its
// own place in its own list: this check still installs each of its entries.
TEST_F(AbrirModuloPrueba, AnotherModulesCheckDuringADownloadDoesNotCutThisOneShort) {
  NubeLocal::PublicarModPrueba(id_, 1);
  const int32_t otro = NubeLocal::IdsPropios(4);
  const std::wstring catalogoOtro = Catalogo(otro);
  // Three entries whose manifests the host does not have: each is tried and skipped.
  NubeLocal::ArmarFalla(catalogoOtro, L"\"tipo\":\"cuerpo\",\"cuerpo\":\"{\\\"m\\\":\\\"x\\\",\\\"c\\\":[" +
                                          Entrada(otro + 1) + L"," + Entrada(otro + 2) + L"," + Entrada(otro + 3) +
                                          L"]}\"");
  bool otraRevision = false;
  struct DosModulos : DockPrueba {
    using DockPrueba::DockPrueba;
    // Items 0 and 1 both count as modules, and item 1 maps to the other module's id.
    bool ItemEsModulo(int16_t item) const override { return item == 0 || item == 1; }
    int32_t IdApp(int16_t item) const override { return item == 1 ? otro : DockPrueba::IdApp(item); }
    void MostrarProgresoModulo(int16_t m, int16_t p) override {
      DockPrueba::MostrarProgresoModulo(m, p);
      if (*otraRevision) return;
      *otraRevision = true;
      // The other module's check runs nested inside this one's first download report.
      RevisarAPP(*this, 1);
    }
    int32_t otro = 0;
    bool* otraRevision = nullptr;
  };
  dock_.reset();
  auto dock = std::make_unique<DosModulos>(id_, carpeta_.Ruta());
  dock->otro = otro;
  dock->otraRevision = &otraRevision;

  RevisarAPP(*dock, 0);
  // The fault is removed right after the check, before the assertions can stop the test.
  NubeLocal::QuitarFalla(catalogoOtro);

  ASSERT_TRUE(otraRevision);
  // The third entry's manifest being requested once shows the other check went through all three
  // of its entries.
  EXPECT_EQ(Solicitudes(L"/" + std::to_wstring(otro + 3) + L"/v"), 1u) << "the other check ran through its list";
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{kEnDesarrollo}) << "the other catalogue starts no program";
  EXPECT_EQ(CStr(Fila(id_ + 1, L"Nombre")), L"ComPrueba.dll") << "this check's second entry was installed";
  EXPECT_TRUE(dock->EsperarListo(kEsperaInicio));
}

struct CasoDanado {
  const char* caso;
  const wchar_t* variante;
  std::wstring mensaje;  // the start of the one message shown
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const CasoDanado& caso, std::ostream* os) { *os << caso.caso; }

class ActualizacionDanada : public AbrirModuloPrueba, public testing::WithParamInterface<CasoDanado> {};

// The installed version 1 must survive any broken update: its file, its row, and its start.
TEST_P(ActualizacionDanada, LeavesVersionOneWorkingAndItsRowUnchanged) {
  const CasoDanado& caso = GetParam();
  InstalarV1(false);
  // The program's bytes and its Sha are taken before the update so they can be compared after it.
  const std::vector<char> programa = LeerArchivo(carpeta_ / L"ModPrueba.exe");
  const std::wstring sha = CStr(Fila(id_, L"Sha"));
  NubeLocal::PublicarModPrueba(id_, 2, caso.variante);

  RevisarAPP(*dock_, 0);

  // An empty expected message means no box at all, as for ManifestWithoutName.
  if (caso.mensaje.empty()) {
    EXPECT_TRUE(mensajes_.empty());
  } else {
    ASSERT_EQ(mensajes_.size(), 1u);
    // Only the start of the message is compared, because some messages go on with details.
    EXPECT_EQ(mensajes_[0].substr(0, caso.mensaje.size()), caso.mensaje) << Estrecho(mensajes_[0]);
  }
  EXPECT_EQ(LeerArchivo(carpeta_ / L"ModPrueba.exe"), programa);
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
  EXPECT_EQ(CStr(Fila(id_, L"Sha")), sha);
  // Where the update fails, version 1 starts again and writes its own log beside it, sooner or
  // later: that log is no leftover of the update.
  std::vector<std::wstring> quedan = ContenidoDeCarpeta(carpeta_.Ruta());
  // The log is dropped from the listing because the restarted version 1 may write it at any
  // moment.
  std::erase(quedan, std::wstring(L"ModPrueba.log"));
  EXPECT_EQ(Lista(quedan), "ComPrueba.dll ModPrueba.exe quenvaro.ini ") << "nothing is left of the failed update";
}

// Each variant publishes a different kind of damaged version 2. The name lambda uses the case
// label as the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Variantes, ActualizacionDanada,
    testing::Values(CasoDanado{"ArchiveDigest", L"archivo-malo",
                               L"No se pudo instalar el modulo: el archivo descargado \"ModPrueba.exe.7z\" no es el "
                               L"publicado."},
                    CasoDanado{"UnpackedDigest", L"contenido-malo",
                               L"No se pudo instalar el modulo: el archivo \"ModPrueba.exe\" desempacado no es el "
                               L"publicado."},
                    CasoDanado{"VersionIsText", L"version-texto", L"El manifiesto del modulo no es valido: "},
                    CasoDanado{"ManifestWithoutName", L"sin-nombre", L""},
                    CasoDanado{"EntryIdIsText", L"id-texto", L"El catalogo del modulo no es valido: "},
                    CasoDanado{"CatalogueWithoutEntries", L"sin-c", kEnDesarrollo}),
    [](const testing::TestParamInfo<CasoDanado>& info) { return std::string(info.param.caso); });

TEST_F(AbrirModuloPrueba, FailedDownloadStartsVersionOne) {
  InstalarV1(false);
  NubeLocal::PublicarModPrueba(id_, 2);
  // The archive download is made to fail with status 500. The message names the archive and adds
  // that the installed version will open, and version 1 then starts.
  NubeLocal::ArmarFalla(NubeLocal::RutaArchivoModPrueba(id_, 2), L"\"tipo\":\"estado\",\"estado\":500");

  RevisarAPP(*dock_, 0);
  NubeLocal::QuitarFalla(NubeLocal::RutaArchivoModPrueba(id_, 2));

  ASSERT_EQ(mensajes_.size(), 1u);
  EXPECT_EQ(mensajes_[0],
            L"No se pudo instalar el modulo: la descarga de \"ModPrueba.exe.7z\" no se completó. Revise la "
            L"conexión e intente nuevamente.\r\n\r\nSe abrirá la versión instalada.");
  ASSERT_TRUE(dock_->EsperarListo(kEsperaInicio));
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"VERSION 1", 0));
  EXPECT_EQ(CLng(Fila(id_, L"Version")), 1);
}

TEST_F(AbrirModuloPrueba, NoInstalledProgramShowsTheDevelopmentMessage) {
  // With the sin-programa variant, the development message is the only message shown.
  NubeLocal::PublicarModPrueba(id_, 1, L"sin-programa");

  RevisarAPP(*dock_, 0);

  EXPECT_EQ(mensajes_, std::vector<std::wstring>{kEnDesarrollo});
}

TEST_F(AbrirModuloPrueba, ItemThatIsNoModuleIsRefused) {
  // Items 1 and -1 are refused, and a check on item 5 makes no catalogue request.
  EXPECT_FALSE(AbrirModulo(*dock_, 1));
  EXPECT_FALSE(AbrirModulo(*dock_, -1));
  RevisarAPP(*dock_, 5);
  EXPECT_EQ(Solicitudes(Catalogo(id_)), 0u);
}

TEST_F(AbrirModuloPrueba, HungModuleDoesNotHoldTheSender) {
  InstalarV1(true);
  // "@colgar 20000" makes the module hang for longer than the test waits.
  ASSERT_TRUE(Ordenar(carpeta_.Ruta(), "@colgar 20000")) << "the module took no order";

  // The send returns 0 and the module logs nothing, so the sender did not block on the hung
  // window.
  EXPECT_EQ(EnviarCopyData(dock_->hWnd, L"STATUS|x", dock_->Ventana()), 0);
  EXPECT_EQ(LogModPrueba(carpeta_.Ruta()).find(L"RECIBIDO STATUS|x"), std::wstring::npos);
}

}  // namespace
