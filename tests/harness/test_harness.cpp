// The pinned environment every test relies on: a prefix of the build's own bitness (32-bit,
// or 64-bit where the machine runs no 32-bit programs), Bogota time, the users' locale and the
// program folder with its libraries; and a per-user settings key of a test's own.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "App.h"
#include "CarpetaTemporal.h"
#include "Proceso.h"
#include "Settings.h"
#include "Texto.h"
#include "UsuarioPropio.h"

#ifdef _WIN64
constexpr WORD kArquitectura = PROCESSOR_ARCHITECTURE_AMD64;
#else
constexpr WORD kArquitectura = PROCESSOR_ARCHITECTURE_INTEL;
#endif

TEST(Harness, RunsOnAPrefixOfTheBuildsOwnBitness) {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, kArquitectura);
  BOOL emulado = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &emulado));
  EXPECT_FALSE(emulado) << "a 32-bit program on a 64-bit prefix";
}

TEST(Harness, TimeZoneIsBogotaWithoutDaylightSaving) {
  TIME_ZONE_INFORMATION tz{};
  DWORD kind = GetTimeZoneInformation(&tz);
  EXPECT_EQ(tz.Bias, 300);
  EXPECT_NE(kind, static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
}

TEST(Harness, UserLocaleIsSpanishColombiaWithItsCodePage) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x240Au);
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(Harness, ProgramFolderHoldsTheLibraries) {
  for (const wchar_t* name : {L"base.dll", L"7zdec.dll"}) {
    std::wstring path = App::Path() + L"\\" + name;
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "missing beside the test";
  }
  EXPECT_EQ(App::EXEName(), L"test_harness");
}

// The other tests that run at the same time share the prefix's registry: a setting written for
// one test must not reach them.
TEST(UsuarioPropio, KeepsTheSettingsWrittenFromOtherProcesses) {
  const std::wstring app = L"QuenvaroPruebas" + std::to_wstring(GetCurrentProcessId());
  const std::wstring consulta =
      L"reg.exe query \"HKCU\\Software\\VB and VBA Program Settings\\" + app + L"\\Base\" /v Clave";
  CarpetaTemporal carpeta;
  SaveSetting(app, L"Base", L"Clave", L"compartida");
  EXPECT_EQ(EjecutarYEsperar(consulta, carpeta.Ruta()), 0) << "another process sees a shared setting";
  DeleteSetting(app, L"Base");

  {
    UsuarioPropio usuario;
    EXPECT_EQ(GetSetting(app, L"Base", L"Clave", L"falta"), L"falta") << "the own key starts empty";
    SaveSetting(app, L"Base", L"Clave", L"propia");
    EXPECT_EQ(GetSetting(app, L"Base", L"Clave", L"falta"), L"propia");
    EXPECT_EQ(EjecutarYEsperar(consulta, carpeta.Ruta()), 1) << "another process sees the test's own setting";
  }
  EXPECT_EQ(GetSetting(app, L"Base", L"Clave", L"falta"), L"falta");
}

// Cases that a run of their own judges (below, and tests/harness/probar-ejecucion through wine-run).
TEST(Informe, DISABLED_Pasa) { SUCCEED(); }
TEST(Informe, DISABLED_Falla) { ADD_FAILURE() << "a failure on purpose"; }
TEST(Informe, DISABLED_TerminaAntes) { ExitProcess(0); }
TEST(Informe, DISABLED_TerminaConError) { ExitProcess(1); }

// Whether the environment variable names a file that does not exist yet, which this start then
// makes: so a stand-in below acts at its first start only, and a second start runs as usual.
bool PrimerArranque(const wchar_t* variable) {
  wchar_t marca[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(variable, marca, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const HANDLE archivo = CreateFileW(marca, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (archivo == INVALID_HANDLE_VALUE) return false;
  CloseHandle(archivo);
  return true;
}

// A completed report of the case suite.caso where this run's report goes (GTEST_OUTPUT's
// "xml:<path>"); false when the run has none.
bool InformarCaso(const std::string& suite, const std::string& caso) {
  wchar_t salida[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"GTEST_OUTPUT", salida, MAX_PATH * 2);
  if (n <= 4 || n >= MAX_PATH * 2 || !std::wstring(salida).starts_with(L"xml:")) return false;
  EscribirArchivo(salida + 4,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<testsuites tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"0\" time=\"0\" name=\"AllTests\">\n"
                  "  <testsuite name=\"" + suite + "\" tests=\"1\" failures=\"0\" disabled=\"0\" skipped=\"0\" errors=\"0\" time=\"0\">\n"
                  "    <testcase name=\"" + caso + "\" status=\"run\" result=\"completed\" time=\"0\" classname=\"" + suite + "\" />\n"
                  "  </testsuite>\n"
                  "</testsuites>\n");
  return true;
}

// A start that fails before main, as Wine's now and then does under load: with
// QUENVARO_ARRANQUE_FALLIDO naming a file that does not exist yet, the program makes it and ends
// with exit code 1 before it prints anything.
const bool kArranqueFallido = [] {
  if (PrimerArranque(L"QUENVARO_ARRANQUE_FALLIDO")) ExitProcess(1);
  return false;
}();

// A run that wrote its report and then lost its output and ended with an error (as a crash at
// its end would leave it): with QUENVARO_INFORME_SIN_SALIDA naming a file that does not exist
// yet, the program makes it, writes a passed report of Informe.DISABLED_Pasa and ends with exit
// code 1 before it prints anything.
const bool kInformeSinSalida = [] {
  if (PrimerArranque(L"QUENVARO_INFORME_SIN_SALIDA") && InformarCaso("Informe", "DISABLED_Pasa")) ExitProcess(1);
  return false;
}();

// Run by tests/harness/probar-limites past its entry's deadline: says a line, then waits for ever.
TEST(Limite, DISABLED_Cuelga) {
  std::printf("el caso empieza a esperar\n");
  std::fflush(stdout);
  Sleep(INFINITE);
}
TEST(Informe, DISABLED_Omitido) { GTEST_SKIP() << "skipped on purpose"; }

// Writes a completed report of the case suite.caso where this run's report goes, and ends before
// its own report is written.
void InformarOtroCasoYTerminar(const std::string& suite, const std::string& caso) {
  ASSERT_TRUE(InformarCaso(suite, caso)) << "no report to write";
  ExitProcess(0);
}

TEST(Informe, DISABLED_InformeDeOtroCaso) { InformarOtroCasoYTerminar("Informe", "DISABLED_Pasa"); }
// Another case whose name begins with this one's.
TEST(Informe, DISABLED_Prefijo) { InformarOtroCasoYTerminar("Informe", "DISABLED_PrefijoLargo"); }

// The same case of another suite whose name begins with this one's.
class InformeParametrizado : public testing::TestWithParam<int> {};
TEST_P(InformeParametrizado, DISABLED_DeOtraSuite) {
  InformarOtroCasoYTerminar("Prefijo/InformeParametrizadoLargo", "DISABLED_DeOtraSuite/0");
}
INSTANTIATE_TEST_SUITE_P(Prefijo, InformeParametrizado, testing::Values(0));

// Runs this same case in a copy of this program, which passes, then ends before its own report
// is written: only a copy that writes where this run's report goes would make the run pass.
constexpr wchar_t kCopia[] = L"QUENVARO_INFORME_COPIA";

TEST(Informe, DISABLED_CopiaEscribeElInforme) {
  if (GetEnvironmentVariableW(kCopia, nullptr, 0) > 0) return;
  wchar_t programa[MAX_PATH];
  GetModuleFileNameW(nullptr, programa, MAX_PATH);
  CarpetaTemporal carpeta;
  SetEnvironmentVariableW(kCopia, L"1");
  const long salida = EjecutarYEsperar(
      L"\"" + std::wstring(programa) + L"\" --gtest_also_run_disabled_tests --gtest_filter=Informe.DISABLED_CopiaEscribeElInforme",
      carpeta.Ruta());
  SetEnvironmentVariableW(kCopia, nullptr);
  ASSERT_EQ(salida, 0) << "the copy passes";
  ExitProcess(0);
}

struct CasoInforme {
  const wchar_t* filtro;
  const char* motivo;  // what the verdict says, "" for a pass
};

TEST(Informe, ACopyPassesOnlyWhenItsOwnReportShowsItsCaseRunToItsEnd) {
  const CasoInforme casos[] = {
      {L"Informe.DISABLED_Pasa", ""},
      {L"Informe.DISABLED_Falla", "exit code 1"},
      {L"Informe.DISABLED_TerminaAntes", "wrote no report"},
      {L"Informe.DISABLED_NoExiste", "does not show its case"},
      {L"Informe.DISABLED_Omitido", "was skipped"},
      {L"Informe.DISABLED_InformeDeOtroCaso", "does not show its case"},
      {L"Informe.DISABLED_CopiaEscribeElInforme", "wrote no report"},
  };
  CarpetaTemporal carpeta;
  wchar_t programa[MAX_PATH];
  GetModuleFileNameW(nullptr, programa, MAX_PATH);
  for (const CasoInforme& caso : casos) {
    const std::string veredicto = EjecutarCasoEnCopia(programa, caso.filtro, carpeta.Ruta());
    if (*caso.motivo == '\0') {
      EXPECT_EQ(veredicto, "") << TextoAUtf8(caso.filtro);
    } else {
      EXPECT_NE(veredicto.find(caso.motivo), std::string::npos) << TextoAUtf8(caso.filtro) << ": " << veredicto;
    }
  }
}
