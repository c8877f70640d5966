// Whether an installed module is current, SHA-256 through CNG, the URL and key helpers, and
// the installation's checks on the manifest's name through a local stand-in for the cloud.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "ClienteModulos.h"
#include "Dictionary.h"
#include "Err.h"
#include "Texto.h"
#include "modApps.h"

namespace {

// SHA-256 of "abc".
const std::wstring kShaAbc = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Used to build a stored digest in capitals, which AppAlDia must still accept as equal to kShaAbc.
std::wstring Mayusculas(std::wstring t) {
  for (wchar_t& c : t) c = static_cast<wchar_t>(towupper(c));
  return t;
}

// INSERT OR REPLACE keeps one row per ID_App, and Variant parameters let a case store text or Null
// where a number is expected.
void GuardarApp(int32_t id, const Variant& nombre, const Variant& version, const Variant& tam, const Variant& sha) {
  BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
                                Arreglo({Variant(id), nombre, version, tam, sha}));
}

// One case of AppAlDia: whether the Apps row and Modulo.exe exist, the version, size and digest
// stored in that row, and the expected answer.
struct CasoAlDia {
  const char* caso;
  bool fila;
  bool archivo;
  Variant version;
  Variant tam;
  std::wstring sha;
  bool resultado;
};

// Prints only the case's label, so gtest reports show its name instead of the struct's bytes.
void PrintTo(const CasoAlDia& caso, std::ostream* os) { *os << caso.caso; }

class AlDia : public testing::TestWithParam<CasoAlDia> {};

// Module 20 is asked for at version 8 against a file holding "abc", which is 3 bytes with digest
// kShaAbc; "Current" matches on all of these, and each other case changes exactly one of them.
TEST_P(AlDia, ComparesRowFileVersionSizeAndDigest) {
  const CasoAlDia& caso = GetParam();
  CarpetaTemporal carpeta;
  AbrirBaseConfig(carpeta.Ruta());
  if (caso.archivo) EscribirArchivo(carpeta / L"Modulo.exe", "abc");
  if (caso.fila) GuardarApp(20, L"Modulo.exe", caso.version, caso.tam, caso.sha);

  std::wstring nombre;
  EXPECT_EQ(AppAlDia(20, 8, nombre, carpeta.Ruta()), caso.resultado);
  EXPECT_EQ(nombre, caso.fila ? L"Modulo.exe" : L"") << "the name comes from the row whenever there is one";
}

// "VersionAsText" shows that "8" and "3" stored as text still compare equal; "DamagedRow" shows
// that a Null version gives false rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Casos, AlDia,
    testing::Values(CasoAlDia{"Current", true, true, 8, 3, kShaAbc, true},
                    CasoAlDia{"NoRow", false, true, 8, 3, kShaAbc, false},
                    CasoAlDia{"MissingFile", true, false, 8, 3, kShaAbc, false},
                    CasoAlDia{"OtherVersion", true, true, 7, 3, kShaAbc, false},
                    CasoAlDia{"OtherSize", true, true, 8, 4, kShaAbc, false},
                    CasoAlDia{"OtherDigest", true, true, 8, 3, std::wstring(64, L'0'), false},
                    CasoAlDia{"UpperCaseStoredDigest", true, true, 8, 3, Mayusculas(kShaAbc), true},
                    CasoAlDia{"VersionAsText", true, true, L"8", L"3", kShaAbc, true},
                    CasoAlDia{"DamagedRow", true, true, Variant(Null), 3, kShaAbc, false}),
    [](const testing::TestParamInfo<CasoAlDia>& info) { return std::string(info.param.caso); });

// Byte i of the test files is i mod 251, so no block of 64 KiB repeats the one before it.
void EscribirPatron(const std::wstring& ruta, size_t largo) {
  std::string datos(largo, '\0');
  // Worked example: byte 251 is 0 again, and byte 65536 is 65536 mod 251 = 25, so the second 64
  // KiB block starts at 25 and not at 0.
  for (size_t i = 0; i < largo; ++i) datos[i] = static_cast<char>(i % 251);
  EscribirArchivo(ruta, datos);
}

struct CasoSha {
  size_t largo;
  std::wstring digesto;
};

class Sha256 : public testing::TestWithParam<CasoSha> {};

// The lengths are 0 and 1, then one below, at and one above 65536, then two full blocks and 30
// MiB, so a mistake at a block edge changes the digest.
TEST_P(Sha256, MatchesKnownDigestsAroundTheBlockSize) {
  CarpetaTemporal carpeta;
  EscribirPatron(carpeta / L"datos.bin", GetParam().largo);
  EXPECT_EQ(CalcularSHA256(carpeta / L"datos.bin"), GetParam().digesto);
}

INSTANTIATE_TEST_SUITE_P(
    Largos, Sha256,
    testing::Values(CasoSha{0, L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    CasoSha{1, L"6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
                    CasoSha{65535, L"dda402a2c028f0cbbdbc5c6ebae965eed9c75f71236e7022b0386d3455d5ae2f"},
                    CasoSha{65536, L"4b640d85ab3ba30fd02c9fc9db4a8928f416322ad27022ea58a65aaee68a4df2"},
                    CasoSha{65537, L"237356e18b503616912abb8ffaed3a72591e397d4ac294c4637917d48a3f529d"},
                    CasoSha{131072, L"feb1e4409d009e0ec502eaabe321f86b5197a881e9b765252ec8a75d6957596d"},
                    CasoSha{30 << 20, L"6191b1a20b230587a8f54ee140fe9dcb557a0c5144ba11f76c8c1a79b409279b"}),
    [](const testing::TestParamInfo<CasoSha>& info) { return "Bytes" + std::to_string(info.param.largo); });

TEST(Sha256, FileThatCannotBeOpenedRaises) {
  CarpetaTemporal carpeta;
  try {
    CalcularSHA256(carpeta / L"no-existe.bin");
    FAIL() << "no error raised";
  } catch (const ErrorVB& e) {
    // 53 is Visual Basic's "file not found" error number.
    EXPECT_EQ(e.Number(), 53);
  }
}

TEST(Sha256, ReadsAFileAnotherProgramWrites) {
  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"abierto.txt", "abc");
  // While the file is held open for writing with only read sharing allowed, CalcularSHA256 can
  // open it only if it also allows writers.
  HANDLE h = CreateFileW((carpeta / L"abierto.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CalcularSHA256(carpeta / L"abierto.txt"), kShaAbc);
  CloseHandle(h);
}

TEST(Ayudantes, UrlKeysAndFiles) {
  // UnirURL puts exactly one slash between its parts whether or not the base ends in one, and an
  // empty base still gives a leading slash.
  EXPECT_EQ(UnirURL(L"/apps/7", L"x.exe.7z"), L"/apps/7/x.exe.7z");
  EXPECT_EQ(UnirURL(L"/apps/7/", L"x.exe.7z"), L"/apps/7/x.exe.7z");
  EXPECT_EQ(UnirURL(L"", L"x.exe.7z"), L"/x.exe.7z");

  Dictionary d;
  d.Item(L"Nombre", L"x");
  d.Item(L"url", L"/d");
  // The key lookup ignores case, and "nombres" shows it matches whole keys, not prefixes.
  EXPECT_TRUE(ExisteClave(d, L"nombre"));
  EXPECT_TRUE(ExisteClave(d, L"URL"));
  EXPECT_FALSE(ExisteClave(d, L"nombres"));
  EXPECT_FALSE(ExisteClave(Dictionary(), L"nombre"));

  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"módulo ñ.exe", "x");
  EXPECT_TRUE(ExisteArchivo(carpeta / L"módulo ñ.exe"));
  // Searching for a missing file with a Chinese name must return false, not match some other file.
  EXPECT_FALSE(ExisteArchivo(carpeta / L"模块.exe"));
  EscribirArchivo(carpeta / L"模块.exe", "x");
  EXPECT_TRUE(ExisteArchivo(carpeta / L"模块.exe")) << "names outside the ANSI code page are found too";
  EXPECT_FALSE(ExisteArchivo(L""));
}

// A stand-in for the update host that serves documents from memory and archives from disk.
class ClienteLocal : public ClienteModulos {
 public:
  // Maps a request path to its JSON document; a path that is not listed gets an empty Dictionary,
  // not a null pointer.
  std::map<std::wstring, std::shared_ptr<Dictionary>> documentos;
  std::map<std::wstring, std::wstring> archivos;  // request path -> local file
  // Every path requested is recorded here, even when that download fails.
  std::vector<std::wstring> descargas;

  std::shared_ptr<Dictionary> ObtenerJson(const std::wstring& ruta) override {
    auto it = documentos.find(ruta);
    return it == documentos.end() ? std::make_shared<Dictionary>() : it->second;
  }
  // Succeeds only when the path is served and the copy works; FALSE lets the copy overwrite the
  // destination.
  bool DescargarArchivo(const std::wstring& ruta, const std::wstring& destino) override {
    descargas.push_back(ruta);
    auto it = archivos.find(ruta);
    return it != archivos.end() && CopyFileW(it->second.c_str(), destino.c_str(), FALSE);
  }
};

// Builds a manifest whose archive and file both claim 3 bytes with digest kShaAbc, so the download
// path is "/descargas/" followed by the name.
std::shared_ptr<Dictionary> Manifiesto(const std::wstring& nombre) {
  auto m = std::make_shared<Dictionary>();
  m->Item(L"nombre", nombre);
  m->Item(L"url", L"/descargas");
  m->Item(L"version", 1);
  m->Item(L"sha256", kShaAbc);
  m->Item(L"tambytes", 3);
  m->Item(L"shazip", kShaAbc);
  m->Item(L"tamzip", 3);
  return m;
}

struct CasoNombre {
  const char* caso;
  std::wstring nombre;
};

void PrintTo(const CasoNombre& caso, std::ostream* os) { *os << caso.caso; }

class NombreRechazado : public testing::TestWithParam<CasoNombre> {};

// Each rejected name must stop the install before any download, leaving the folder with only
// quenvaro.ini and no Apps row for 40.
TEST_P(NombreRechazado, NothingIsDownloadedOrWritten) {
  CarpetaTemporal carpeta;
  AbrirBaseConfig(carpeta.Ruta());
  ClienteLocal cliente;
  // "/40/v" is the manifest request for module 40.
  cliente.documentos[L"/40/v"] = Manifiesto(GetParam().nombre);

  EXPECT_FALSE(InstalarApp(40, cliente, carpeta.Ruta()));
  EXPECT_TRUE(cliente.descargas.empty());
  EXPECT_EQ(ContenidoDeCarpeta(carpeta.Ruta()), std::vector<std::wstring>{L"quenvaro.ini"});
  EXPECT_TRUE(BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(40)).IsNull());
}

INSTANTIATE_TEST_SUITE_P(
    Nombres, NombreRechazado,
    testing::Values(CasoNombre{"Zip", L"Modulo.zip"}, CasoNombre{"NoExtension", L"Modulo.exe"},
                    CasoNombre{"OnlyExtension", L".7z"}, CasoNombre{"ParentBackslash", L"..\\Quenvaro.exe.7z"},
                    CasoNombre{"ParentSlash", L"../Quenvaro.exe.7z"}, CasoNombre{"FolderBackslash", L"sub\\Modulo.exe.7z"},
                    CasoNombre{"FolderSlash", L"sub/Modulo.exe.7z"}, CasoNombre{"DriveRelative", L"C:Modulo.exe.7z"},
                    CasoNombre{"DriveAbsolute", L"C:\\Windows\\Modulo.exe.7z"},
                    CasoNombre{"Share", L"\\\\servidor\\x\\Modulo.exe.7z"}, CasoNombre{"DotDot", L"Modulo..exe.7z"},
                    CasoNombre{"Console", L"CON.7z"}, CasoNombre{"NulWithExtension", L"nul.exe.7z"},
                    CasoNombre{"Com1", L"COM1.dll.7z"}, CasoNombre{"Lpt9", L"Lpt9.7z"},
                    CasoNombre{"TrailingBlank", L"Modulo.exe .7z"}, CasoNombre{"TrailingDot", L"Modulo.exe..7z"},
                    CasoNombre{"ControlCharacter", L"Mod\x01ulo.exe.7z"}, CasoNombre{"Wildcard", L"Mod*.exe.7z"}),
    [](const testing::TestParamInfo<CasoNombre>& info) { return std::string(info.param.caso); });

TEST(InstalarLocal, ManifestWithoutNameOrNotANameInstallsNothing) {
  CarpetaTemporal carpeta;
  AbrirBaseConfig(carpeta.Ruta());
  ClienteLocal cliente;
  // The manifest is copied and its "nombre" is replaced with the number 17; module 42 has no
  // manifest, so ObtenerJson returns an empty Dictionary.
  cliente.documentos[L"/41/v"] = std::make_shared<Dictionary>(*Manifiesto(L"x.exe.7z"));
  cliente.documentos[L"/41/v"]->Item(L"nombre", 17);
  EXPECT_FALSE(InstalarApp(41, cliente, carpeta.Ruta()));
  EXPECT_FALSE(InstalarApp(42, cliente, carpeta.Ruta()));
  EXPECT_TRUE(cliente.descargas.empty());
}

TEST(InstalarLocal, FailedDownloadLeavesNothing) {
  CarpetaTemporal carpeta;
  AbrirBaseConfig(carpeta.Ruta());
  ClienteLocal cliente;
  cliente.documentos[L"/43/v"] = Manifiesto(L"Modulo.exe.7z");

  // The archive path is not in archivos, so the download fails after a single request made of the
  // manifest's url and name.
  EXPECT_FALSE(InstalarApp(43, cliente, carpeta.Ruta()));
  EXPECT_EQ(cliente.descargas, std::vector<std::wstring>{L"/descargas/Modulo.exe.7z"});
  EXPECT_EQ(ContenidoDeCarpeta(carpeta.Ruta()), std::vector<std::wstring>{L"quenvaro.ini"});
}

TEST(InstalarLocal, ArchiveThatIsNotTheManifestsIsDeletedBeforeItTakesTheName) {
  CarpetaTemporal carpeta;
  CarpetaTemporal origen;
  AbrirBaseConfig(carpeta.Ruta());
  // "abd" is 3 bytes like the manifest claims, so only the digest tells it apart from kShaAbc.
  EscribirArchivo(origen / L"otro.7z", "abd");
  // An earlier good archive of that name stays untouched.
  EscribirArchivo(carpeta / L"Modulo.exe.7z", "anterior");
  ClienteLocal cliente;
  cliente.documentos[L"/44/v"] = Manifiesto(L"Modulo.exe.7z");
  cliente.archivos[L"/descargas/Modulo.exe.7z"] = origen / L"otro.7z";

  EXPECT_FALSE(InstalarApp(44, cliente, carpeta.Ruta()));
  // The earlier archive keeps its content, the ".descarga" file is gone and nothing was extracted.
  EXPECT_EQ(LeerArchivo(carpeta / L"Modulo.exe.7z"), std::vector<char>({'a', 'n', 't', 'e', 'r', 'i', 'o', 'r'}));
  EXPECT_FALSE(ExisteRuta(carpeta / L"Modulo.exe.7z.descarga"));
  EXPECT_FALSE(ExisteRuta(carpeta / L"Modulo.exe"));
}

}  // namespace
