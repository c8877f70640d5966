// Installing work modules from the local cloud's update host over real HTTPS: the manifests
// and archives that tests/startup/modulos-nube publishes (ids 301-313, -301), checked by what comes
// back, what stays in the program folder and the Apps row.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "ClienteModulos.h"
#include "Manija.h"
#include "NubeLocal.h"
#include "cInternet.h"
#include "modApps.h"

namespace {

std::string Lista(const std::vector<std::wstring>& nombres) {
  std::wstring t;
  for (const auto& n : nombres) t += n + L" ";
  return Estrecho(t);
}

// A program folder with its own settings store and a client bound to the update host.
class Instalacion : public testing::Test {
 protected:
  Instalacion() : cliente_(internet_) {
    AbrirBaseConfig(carpeta_.Ruta());
    internet_.Iniciar(NubeLocal::kActualizaciones, L"");
  }

  Variant Fila(int32_t id, const wchar_t* columna) {
    return BaseConfig->Escalar(std::wstring(L"SELECT ") + columna + L" FROM Apps WHERE ID_App = ?;", Variant(id));
  }

  CarpetaTemporal carpeta_;
  cInternet internet_;
  ClienteModulosInternet cliente_;
};

struct CasoBueno {
  const char* caso;
  int32_t id;
  int32_t version;
  std::wstring instalado;
  std::wstring original;  // the built file that the archive holds
  bool shaEnMayusculas;
};

void PrintTo(const CasoBueno& caso, std::ostream* os) { *os << caso.caso; }

class InstalacionBuena : public Instalacion, public testing::WithParamInterface<CasoBueno> {};

TEST_P(InstalacionBuena, InstallsTheVerifiedFileAndRecordsIt) {
  const CasoBueno& caso = GetParam();
  long ultimo = 0;
  long total = 0;
  Conexion progreso = internet_.Progreso.Conectar([&](long& b, long& t, short&, bool&) {
    ultimo = b;
    total = t;
  });

  ASSERT_TRUE(InstalarApp(caso.id, cliente_, carpeta_.Ruta()));

  EXPECT_EQ(Lista(ContenidoDeCarpeta(carpeta_.Ruta())), Lista({caso.instalado, L"quenvaro.ini"}))
      << "the archive goes once unpacked; no temporary file stays";
  EXPECT_EQ(LeerArchivo(carpeta_ / caso.instalado), LeerArchivo(App::Path() + L"\\" + caso.original));
  EXPECT_GT(ultimo, 0) << "the download reports its progress through the client's event";
  EXPECT_EQ(ultimo, total);

  const std::wstring sha = CalcularSHA256(carpeta_ / caso.instalado);
  EXPECT_EQ(CStr(Fila(caso.id, L"Nombre")), caso.instalado);
  EXPECT_EQ(CLng(Fila(caso.id, L"Version")), caso.version);
  EXPECT_EQ(CLng(Fila(caso.id, L"Tam")), static_cast<long>(LeerArchivo(carpeta_ / caso.instalado).size()));
  std::wstring esperado = sha;
  if (caso.shaEnMayusculas) for (wchar_t& c : esperado) c = static_cast<wchar_t>(towupper(c));
  EXPECT_EQ(CStr(Fila(caso.id, L"Sha")), esperado) << "the manifest's digest is stored as published";

  std::wstring nombre;
  EXPECT_TRUE(AppAlDia(caso.id, caso.version, nombre, carpeta_.Ruta()));
  EXPECT_EQ(nombre, caso.instalado);
  EXPECT_FALSE(AppAlDia(caso.id, caso.version + 1, nombre, carpeta_.Ruta()));
}

INSTANTIATE_TEST_SUITE_P(
    Modulos, InstalacionBuena,
    testing::Values(CasoBueno{"Program", 301, 4, L"ModuloPrueba.exe", L"ProcesoPrueba.exe", false},
                    CasoBueno{"UpperCaseDigests", 302, 1, L"ModuloPrueba.exe", L"ProcesoPrueba.exe", true},
                    CasoBueno{"ComLibrary", 303, 1, L"ComPrueba.dll", L"ComPrueba.dll", false},
                    CasoBueno{"NegativeId", -301, 1, L"ModuloPrueba.exe", L"ProcesoPrueba.exe", false}),
    [](const testing::TestParamInfo<CasoBueno>& info) { return std::string(info.param.caso); });

struct CasoMalo {
  const char* caso;
  int32_t id;
  std::wstring archivoPedido;  // the archive's path on the host, when it must never be asked for
};

void PrintTo(const CasoMalo& caso, std::ostream* os) { *os << caso.caso; }

class InstalacionMala : public Instalacion, public testing::WithParamInterface<CasoMalo> {};

TEST_P(InstalacionMala, FailsAndLeavesNothingBehind) {
  const CasoMalo& caso = GetParam();
  const std::vector<std::wstring> fueraAntes = ContenidoDeCarpeta(carpeta_.Ruta() + L"\\..");

  EXPECT_FALSE(InstalarApp(caso.id, cliente_, carpeta_.Ruta()));

  EXPECT_EQ(Lista(ContenidoDeCarpeta(carpeta_.Ruta())), Lista({L"quenvaro.ini"}));
  EXPECT_TRUE(Fila(caso.id, L"Nombre").IsNull());
  const std::vector<std::wstring> fuera = ContenidoDeCarpeta(carpeta_.Ruta() + L"\\..");
  EXPECT_EQ(std::count(fuera.begin(), fuera.end(), L"ModuloPrueba.exe"), 0);
  EXPECT_EQ(std::count(fuera.begin(), fuera.end(), L"ModuloPrueba.exe.7z"), 0);
  if (!caso.archivoPedido.empty()) {
    EXPECT_EQ(Estrecho(NubeLocal::Registro(caso.archivoPedido)).find("\"ruta\""), std::string::npos)
        << "the archive was asked for";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modulos, InstalacionMala,
    testing::Values(CasoMalo{"WrongArchiveDigest", 304, L""}, CasoMalo{"WrongArchiveSize", 305, L""},
                    CasoMalo{"WrongFileDigest", 306, L""}, CasoMalo{"WrongFileSize", 307, L""},
                    CasoMalo{"NameNot7z", 308, L"/descargas/ModuloPrueba.zip"},
                    CasoMalo{"NameWithDotDot", 309, L"/ModuloPrueba.exe.7z"},
                    CasoMalo{"NameWithFolder", 310, L"/descargas/sub/ModuloPrueba.exe.7z"},
                    CasoMalo{"NoManifest", 311, L""}, CasoMalo{"EmptyFile", 312, L""},
                    CasoMalo{"AnotherFileInTheArchive", 313, L""}),
    [](const testing::TestParamInfo<CasoMalo>& info) { return std::string(info.param.caso); });

TEST_F(Instalacion, NewVersionReplacesTheInstalledFileAndRow) {
  EscribirArchivo(carpeta_ / L"ModuloPrueba.exe", "versión anterior");
  BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
                                Arreglo({Variant(301), Variant(L"ModuloPrueba.exe"), Variant(3), Variant(17),
                                         Variant(CalcularSHA256(carpeta_ / L"ModuloPrueba.exe"))}));
  std::wstring nombre;
  ASSERT_FALSE(AppAlDia(301, 4, nombre, carpeta_.Ruta()));

  ASSERT_TRUE(InstalarApp(301, cliente_, carpeta_.Ruta()));
  EXPECT_TRUE(AppAlDia(301, 4, nombre, carpeta_.Ruta()));
  EXPECT_EQ(CLng(BaseConfig->Escalar(L"SELECT count(*) FROM Apps;")), 1);
}

// The file is there as the manifest describes it but has no row (an older setup installed it
// without one), and it is held as Windows holds a library a program has loaded (Wine lets a
// loaded one be replaced): it is recorded as it is, not downloaded to replace it.
TEST_F(Instalacion, AnInstalledFileThatIsTheManifestsGetsItsRowWithoutBeingReplaced) {
  const std::wstring instalado = carpeta_ / L"ComPrueba.dll";
  ASSERT_TRUE(CopyFileW((App::Path() + L"\\ComPrueba.dll").c_str(), instalado.c_str(), FALSE));
  const Manija cargado(
      CreateFileW(instalado.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(cargado);
  std::wstring nombre;
  ASSERT_FALSE(AppAlDia(303, 1, nombre, carpeta_.Ruta()));

  ASSERT_TRUE(InstalarApp(303, cliente_, carpeta_.Ruta()));

  EXPECT_TRUE(AppAlDia(303, 1, nombre, carpeta_.Ruta()));
  EXPECT_EQ(nombre, L"ComPrueba.dll");
  EXPECT_EQ(LeerArchivo(instalado), LeerArchivo(App::Path() + L"\\ComPrueba.dll"));
  EXPECT_EQ(Lista(ContenidoDeCarpeta(carpeta_.Ruta())), Lista({L"ComPrueba.dll", L"quenvaro.ini"}));
}

TEST_F(Instalacion, WrongFileDigestRemovesTheUnverifiedFileButKeepsOtherModules) {
  EscribirArchivo(carpeta_ / L"Otro.exe", "otro módulo");
  EXPECT_FALSE(InstalarApp(306, cliente_, carpeta_.Ruta()));
  EXPECT_EQ(Lista(ContenidoDeCarpeta(carpeta_.Ruta())), Lista({L"Otro.exe", L"quenvaro.ini"}));
}

}  // namespace

namespace {

TEST_F(Instalacion, RunningOlderCopyStaysAndNothingIsRecorded) {
  CopiaDePrueba anterior(carpeta_.Ruta(), L"ModuloPrueba.exe");
  // Older than the published one: the same program with bytes after its image.
  std::vector<char> programa = LeerArchivo(anterior.Ruta());
  programa.insert(programa.end(), 512, '\0');
  EscribirArchivo(anterior.Ruta(), std::string(programa.begin(), programa.end()));
  anterior.Iniciar(L"esperar");
  const std::vector<char> antes = LeerArchivo(anterior.Ruta());

  EXPECT_FALSE(InstalarApp(301, cliente_, carpeta_.Ruta()));

  EXPECT_TRUE(anterior.Vive(0));
  EXPECT_EQ(LeerArchivo(anterior.Ruta()), antes);
  EXPECT_EQ(Lista(ContenidoDeCarpeta(carpeta_.Ruta())), Lista({L"ModuloPrueba.exe", L"quenvaro.ini"}));
  EXPECT_TRUE(Fila(301, L"Nombre").IsNull());
}

}  // namespace

namespace {

// The file arrives but its row cannot be written: the install is a failure, not a success that
// would make every open download the module again.
TEST_F(Instalacion, ARowThatCannotBeWrittenIsAFailure) {
  ASSERT_TRUE(BaseConfig->Ejecutar(L"DROP TABLE Apps;"));
  EXPECT_FALSE(InstalarApp(301, cliente_, carpeta_.Ruta()));
}

}  // namespace
