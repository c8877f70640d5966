// The installation steps on real files: the installer's copy, the payload written, verified
// and unpacked, and the main program and "virtual.dll" recorded in the settings database. The install folder
// lies under a local application data folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "App.h"
#include "ArchivoConfig.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "Carga.h"
#include "Instalacion.h"
#include "MsgBox.h"
#include "SHA256.h"
#include "Texto.h"
#include "cSQLite.h"
#include "modInstalador.h"

namespace {

// Returns the file's last write time; if the attributes cannot be read, datos stays zeroed and a
// zero FILETIME comes back.
FILETIME Escrito(const std::wstring& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA datos{};
  GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &datos);
  return datos.ftLastWriteTime;
}

bool MismaHora(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

// Gives a file a write time that neither a copy (which keeps its source's) nor a write (now)
// would give it, so that any rewrite after this shows; returns that time.
FILETIME Sellar(const std::wstring& ruta) {
  // A fixed day in the past at midnight, which neither a copy nor a fresh write would give, so any
  // later rewrite changes the stamp.
  const SYSTEMTIME dia{2001, 1, 1, 1, 0, 0, 0, 0};
  FILETIME sello{};
  SystemTimeToFileTime(&dia, &sello);
  // Opened only to write attributes, with all sharing, so stamping works while others hold the
  // file open; only the last write time is set, and creation and access times stay untouched.
  HANDLE h = CreateFileW(ruta.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &sello);
  CloseHandle(h);
  return sello;
}

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }

class InstalacionPrueba : public testing::Test {
 protected:
  // LOCALAPPDATA must point at the temporary folder before CarpetaInstalacion reads it. carpeta_
  // ends in a backslash, as the first test checks, so names are appended to it directly.
  void SetUp() override {
    SetEnvironmentVariableW(L"LOCALAPPDATA", local_.Ruta().c_str());
    carpeta_ = CarpetaInstalacion(L"Quenvaro");
    CreateDirectoryW(carpeta_.c_str(), nullptr);
  }
  // Resets the state shared across tests: the installer's open database, the scripted message box
  // and the silent flag. Without this, one test's answers or silence would leak into the next.
  void TearDown() override {
    CerrarBase();
    EstablecerGuionMsgBox(nullptr);
    Silencioso = false;
  }

  // The Apps row of an app as the main program reads it.
  std::wstring FilaApp(int32_t id) {
    // Opens a second connection with the key, as the main program would. On failure it returns "no
    // abre", so a mismatch reads as text instead of an empty row. Otherwise the fields are joined
    // with '|', for example "1|Quenvaro.exe|29|<bytes>|<sha>".
    cSQLite principal;
    if (!principal.AbrirConClave(carpeta_ + kArchivoConfig, ClaveBaseConfig())) return L"no abre";
    return principal.EscalarTexto(
        L"SELECT ID_App || '|' || Nombre || '|' || Version || '|' || Tam || '|' || Sha FROM Apps WHERE ID_App = " +
        std::to_wstring(id) + L";");
  }
  // The row of a built file at the catalogue version the installer carries for it.
  static std::wstring FilaEsperada(int32_t id, const std::wstring& nombre, int32_t version) {
    // The same shape as FilaApp, built from the built file itself: its size in bytes and its
    // SHA-256.
    return std::to_wstring(id) + L"|" + nombre + L"|" + std::to_wstring(version) + L"|" +
           std::to_wstring(LeerArchivo(Build(nombre)).size()) + L"|" + CalcularSHA256(Build(nombre));
  }

  CarpetaTemporal local_;
  std::wstring carpeta_;
};

TEST_F(InstalacionPrueba, TheInstallFolderIsAlwaysTheUsersLocalOne) {
  // The folder comes from LOCALAPPDATA alone. The copy overwrites the caller's "D:\elegida" with
  // it, and a second copy of an identical file keeps the stamped write time.
  EXPECT_EQ(carpeta_, local_.Ruta() + L"\\Quenvaro\\");
  std::wstring carpeta = L"D:\\elegida";
  ASSERT_TRUE(CopiarInstalador(L"Quenvaro", carpeta));
  EXPECT_EQ(carpeta, carpeta_);
  EXPECT_EQ(CalcularSHA256(carpeta_ + L"Instalador.exe"), CalcularSHA256(Build(App::EXEName() + L".exe")));
  const FILETIME antes = Sellar(carpeta_ + L"Instalador.exe");
  ASSERT_TRUE(CopiarInstalador(L"Quenvaro", carpeta));
  EXPECT_TRUE(MismaHora(antes, Escrito(carpeta_ + L"Instalador.exe"))) << "an identical copy is left alone";
}

TEST_F(InstalacionPrueba, AFileInPlaceOfTheFolderStopsTheCopyAndStays) {
  RemoveDirectoryW(carpeta_.c_str());
  // A plain file at the folder's path, without the trailing backslash, so the folder cannot be
  // created.
  const std::wstring archivo = local_ / L"Quenvaro";
  EscribirArchivo(archivo, "no soy una carpeta");
  std::wstring carpeta;
  EXPECT_FALSE(CopiarInstalador(L"Quenvaro", carpeta));
  EXPECT_EQ(std::string(LeerArchivo(archivo).data(), LeerArchivo(archivo).size()), "no soy una carpeta");
}

// Both files the launcher's catalogue lists are recorded: a file without its row would be
// downloaded again at the first sign-in, over the library the launcher has loaded.
TEST_F(InstalacionPrueba, InstallsThePayloadAndRecordsTheMainProgramAndVirtualDll) {
  ASSERT_EQ(InstalarArchivos(carpeta_, true), L"");
  for (const wchar_t* archivo : {L"7zdec.dll", L"base.dll", L"virtual.dll", L"Quenvaro.exe"}) {
    EXPECT_EQ(CalcularSHA256(carpeta_ + archivo), CalcularSHA256(Build(archivo))) << Estrecho(archivo);
  }
  // The expected names are in ordinal order, with uppercase before lowercase, which is the order
  // this comparison needs.
  EXPECT_EQ(ContenidoDeCarpeta(carpeta_),
            (std::vector<std::wstring>{L"7zdec.dll", L"Quenvaro.exe", L"base.dll", L"quenvaro.ini", L"virtual.dll"}))
      << "the archives are deleted after unpacking";
  // Closes the installer's connection before FilaApp opens its own on the same file.
  CerrarBase();
  EXPECT_EQ(FilaApp(1), FilaEsperada(1, L"Quenvaro.exe", 29));
  EXPECT_EQ(FilaApp(5990), FilaEsperada(5990, L"virtual.dll", kVersionVirtual));
}

TEST_F(InstalacionPrueba, TheEngineIsLoadedFromTheInstallFolder) {
  ASSERT_EQ(InstalarArchivos(carpeta_, true), L"");
  wchar_t ruta[MAX_PATH] = {};
  // Looks up the already loaded module by name, then compares its path without regard to case.
  GetModuleFileNameW(GetModuleHandleW(L"base.dll"), ruta, MAX_PATH);
  EXPECT_TRUE(IgualesSinMayusculas(ruta, carpeta_ + L"base.dll")) << Estrecho(ruta);
}

TEST_F(InstalacionPrueba, ASecondInstallKeepsTheVerifiedFilesAndReplacesTheRow) {
  ASSERT_EQ(InstalarArchivos(carpeta_, true), L"");
  CerrarBase();
  {
    cSQLite principal;
    ASSERT_TRUE(principal.AbrirConClave(carpeta_ + kArchivoConfig, ClaveBaseConfig()));
    // Sets a different version so the second install must rewrite the row back to 29.
    principal.Ejecutar(L"UPDATE Apps SET Version = '3' WHERE ID_App = 1;");
  }
  // Stamps taken before the second install. Unchanged write times afterwards show that files which
  // already verified were not rewritten.
  const FILETIME decodificador = Sellar(carpeta_ + L"7zdec.dll");
  const FILETIME base = Sellar(carpeta_ + L"base.dll");
  const FILETIME virtualizacion = Sellar(carpeta_ + L"virtual.dll");
  ASSERT_EQ(InstalarArchivos(carpeta_, true), L"");
  EXPECT_TRUE(MismaHora(decodificador, Escrito(carpeta_ + L"7zdec.dll")));
  EXPECT_TRUE(MismaHora(base, Escrito(carpeta_ + L"base.dll")));
  EXPECT_TRUE(MismaHora(virtualizacion, Escrito(carpeta_ + L"virtual.dll")));
  CerrarBase();
  EXPECT_EQ(FilaApp(1), FilaEsperada(1, L"Quenvaro.exe", 29));
}

TEST_F(InstalacionPrueba, AWrongBaseDllIsUnpackedAgain) {
  // Wrong contents for all three files. Matching the known digests afterwards shows each was
  // unpacked again.
  EscribirArchivo(carpeta_ + L"base.dll", "no es la biblioteca");
  EscribirArchivo(carpeta_ + L"virtual.dll", "ni la capa");
  EscribirArchivo(carpeta_ + L"7zdec.dll", "tampoco");
  ASSERT_EQ(InstalarArchivos(carpeta_, true), L"");
  EXPECT_EQ(CalcularSHA256(carpeta_ + L"base.dll"), kShaBase);
  EXPECT_EQ(CalcularSHA256(carpeta_ + L"virtual.dll"), kShaVirtual);
  EXPECT_EQ(CalcularSHA256(carpeta_ + L"7zdec.dll"), kShaDecodificador);
}

TEST_F(InstalacionPrueba, ADatabaseThatCannotBeWrittenIsAFailure) {
  {
    cSQLite principal;
    // A database written without the key, holding the Apps table, is one the installer cannot use.
    // The expected failure names virtual.dll, the first row it writes.
    ASSERT_TRUE(principal.AbrirSinClave(carpeta_ + kArchivoConfig)) << "a plain file the installer cannot open";
    ASSERT_TRUE(principal.Ejecutar(kTablaApps));
  }
  EXPECT_EQ(InstalarArchivos(carpeta_, true), L"Error al registrar virtual.dll en la base de datos")
      << "the first row written";
}

TEST_F(InstalacionPrueba, AMissingResourceIsShownUnlessSilent) {
  std::vector<std::wstring> mostrados;
  // Stands in for the message box: it records each text and answers OK.
  EstablecerGuionMsgBox([&](const MensajeMostrado& m) {
    mostrados.push_back(m.texto);
    return vbOK;
  });
  EXPECT_FALSE(EscribirRecurso(L"falta.7z", carpeta_ + L"falta.7z", kShaBaseArchivo, L""));
  ASSERT_EQ(mostrados.size(), 1u);
  // rfind from position 0 tests only whether the text starts with "Error".
  EXPECT_EQ(mostrados[0].rfind(L"Error", 0), 0u);
  EXPECT_FALSE(GuardarRecurso(L"falta.7z", carpeta_ + L"falta.7z"));

  // With Silencioso set, the same failure shows no box, so the count stays at 1.
  Silencioso = true;
  EXPECT_FALSE(EscribirRecurso(L"falta.7z", carpeta_ + L"falta.7z", kShaBaseArchivo, L""));
  EXPECT_EQ(mostrados.size(), 1u);
}

TEST_F(InstalacionPrueba, AnExistingUnpackedFileWithItsDigestNeedsNoArchive) {
  ASSERT_TRUE(CopyFileW(Build(L"base.dll").c_str(), (carpeta_ + L"base.dll").c_str(), FALSE));
  // base.dll is already present with digest kShaBase, so the archive is never written, as the next
  // line checks.
  EXPECT_TRUE(EscribirRecurso(L"base.dll.7z", carpeta_ + L"base.dll.7z", kShaBaseArchivo, kShaBase));
  EXPECT_FALSE(ExisteRuta(carpeta_ + L"base.dll.7z"));
  // With no expected digest for the unpacked file, the archive is written, and its digest must
  // match kShaBaseArchivo.
  EXPECT_TRUE(EscribirRecurso(L"base.dll.7z", carpeta_ + L"otro.dll.7z", kShaBaseArchivo, L""));
  EXPECT_EQ(CalcularSHA256(carpeta_ + L"otro.dll.7z"), kShaBaseArchivo);
}

}  // namespace
