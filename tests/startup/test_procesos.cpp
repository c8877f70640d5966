// Finding, ending and running processes, against real child processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "Apoyo.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "modApps.h"

namespace {

// Upper-cases each character with towupper, so a lookup can use a name that differs from the
// started one only in letter case.
std::wstring Mayusculas(std::wstring texto) {
  for (wchar_t& c : texto) c = static_cast<wchar_t>(std::towupper(c));
  return texto;
}

// The two copies have distinct unique names, one in the program folder and one in a temporary
// folder, so each true case matches exactly one running copy and the unknown name matches none.
TEST(ProcesoCorriendo, FindsRunningProgramsByNameIgnoringCaseAndOnlyLooks) {
  CarpetaTemporal fuera;
  const std::wstring nombre = NombreUnico();
  const std::wstring soloFuera = NombreUnico();
  CopiaDePrueba dentro(App::Path(), nombre);
  CopiaDePrueba ajena(fuera.Ruta(), soloFuera);
  // Both copies are started with "esperar" so that they are still running during the lookups and
  // the final Vive checks.
  const size_t proceso = dentro.Iniciar(L"esperar");
  const size_t ajeno = ajena.Iniciar(L"esperar");

  struct Caso {
    std::wstring exe;
    bool corre;
  } casos[] = {
      {nombre, true},
      {Mayusculas(nombre), true},
      {soloFuera, true},  // looking is not limited to the program folder
      {NombreUnico(), false},
      {L"", false},
  };
  // The name is streamed narrowed on failure, so the failing case is identifiable; the empty name
  // must report false.
  for (const Caso& caso : casos) {
    EXPECT_EQ(ProcesoCorriendo(caso.exe), caso.corre) << Estrecho(caso.exe);
  }
  // ProcesoCorriendo is only expected to look: both copies must still be alive after every lookup.
  EXPECT_TRUE(dentro.Vive(proceso));
  EXPECT_TRUE(ajena.Vive(ajeno));
}

// The trace text is compared literally, so the expected entry size has to follow the bitness of
// this test binary.
TEST(ProcesoCorriendo, TracesTheEntrySizeAndTheFirstCall) {
  // A process snapshot entry is 556 bytes for 32-bit programs and 568 for 64-bit ones.
  const std::wstring tamano = sizeof(void*) == 8 ? L"568" : L"556";
  TrazaCapturada traza;
  ProcesoCorriendo(NombreUnico());
  EXPECT_TRUE(traza.Contiene(L"ProcesoCorriendo \u2014 LenB(pe)=" + tamano));
  EXPECT_TRUE(traza.Contiene(L"ProcesoCorriendo \u2014 Process32FirstW=1"));
}

// Both copies share one name and differ only in folder, so the folder alone decides which ones may
// be ended.
TEST(MatarProceso, EndsEverySameNamedProcessInTheProgramFolderAndNoneElsewhere) {
  CarpetaTemporal fuera;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba dentro(App::Path(), nombre);
  CopiaDePrueba ajena(fuera.Ruta(), nombre);
  const size_t primero = dentro.Iniciar(L"esperar");
  const size_t segundo = dentro.Iniciar(L"esperar");
  const size_t ajeno = ajena.Iniciar(L"esperar");

  TrazaCapturada traza;
  // The upper-cased name checks that matching ignores case; the trace at the end echoes the name
  // as it was passed, while the "Terminado" line carries the running copy's own name.
  MatarProceso(Mayusculas(nombre));

  EXPECT_EQ(dentro.Salida(primero, 10000), 0u);
  EXPECT_EQ(dentro.Salida(segundo, 10000), 0u);
  EXPECT_TRUE(ajena.Vive(ajeno)) << "a program of the same name outside the program folder was ended";
  EXPECT_TRUE(traza.Contiene(L"MatarProceso \u2014 Terminado \u2014 " + nombre));
  EXPECT_NE(traza.Texto().find(L"Fuera de la carpeta del programa, no se termina \u2014 " + ajena.Ruta()),
            std::wstring::npos)
      << Estrecho(traza.Texto());
  EXPECT_TRUE(traza.Contiene(L"MatarProceso \u2014 Búsqueda completada \u2014 " + Mayusculas(nombre)));
}

// The caller is a copy with the same name as its target, so it is among the matches; it must still
// exit with its own code 7, while the other copy exits with 0.
TEST(MatarProceso, NeverEndsTheCallingProcess) {
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(App::Path(), nombre);
  const size_t otro = copia.Iniciar(L"esperar");
  const size_t llamador = copia.Iniciar(L"matar " + nombre);

  EXPECT_EQ(copia.Salida(llamador, 20000), 7u) << "the caller ended itself";
  EXPECT_EQ(copia.Salida(otro, 10000), 0u);
}

// With no match, no "Encontrado" line may appear, but the search still logs its completion.
TEST(MatarProceso, WithoutSuchProcessEndsNothing) {
  TrazaCapturada traza;
  const std::wstring nombre = NombreUnico();
  MatarProceso(nombre);
  EXPECT_EQ(traza.Texto().find(L"Encontrado"), std::wstring::npos);
  EXPECT_TRUE(traza.Contiene(L"MatarProceso \u2014 Búsqueda completada \u2014 " + nombre));
}

struct CasoEspera {
  const char* nombre;
  std::wstring programa;
  std::wstring argumentos;
  std::wstring carpeta;
  bool resultado;
  std::wstring traza;  // the trace line between "ShellWaitDir — " and the command line
  std::wstring error = {};  // what follows the command line: the system's error of a start that failed
};

// Lets gtest print a case by its name instead of dumping the bytes of its strings.
void PrintTo(const CasoEspera& caso, std::ostream* os) { *os << caso.nombre; }

class Espera : public testing::TestWithParam<CasoEspera> {};

TEST_P(Espera, RunsHiddenWaitsAndReportsTheExitCode) {
  const CasoEspera& caso = GetParam();
  TrazaCapturada traza;
  EXPECT_EQ(ShellWaitDir(caso.programa, caso.argumentos, caso.carpeta), caso.resultado) << Estrecho(traza.Texto());
  // The expected command line is the program in quotes, a space, then the arguments; for ExitZero
  // that is kPrueba in quotes followed by salir 0.
  const std::wstring linea = L"\"" + caso.programa + L"\" " + caso.argumentos;
  EXPECT_TRUE(traza.Contiene(L"ShellWaitDir \u2014 " + caso.traza + linea + caso.error)) << Estrecho(traza.Texto());
}

const std::wstring kPrueba = App::Path() + L"\\ProcesoPrueba.exe";
// GetTempPathW returns the length without the terminator, and the path ends in a backslash, so n -
// 1 keeps the folder without it.
const std::wstring kTemporal = [] {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, ruta);
  return std::wstring(ruta, n - 1);  // a final backslash would escape the closing quote
}();

// GivenFolder and ProgramFolderByDefault pass the expected working folder to the child as its
// "carpeta" argument; an empty folder argument is expected to mean the program folder.
// MissingProgram expects system error 2, file not found.
INSTANTIATE_TEST_SUITE_P(
    Casos, Espera,
    testing::Values(CasoEspera{"ExitZero", kPrueba, L"salir 0", L"", true, L"Exit code=0 OK \u2014 "},
                    CasoEspera{"ExitThree", kPrueba, L"salir 3", L"", false, L"Exit code=3 \u2014 "},
                    CasoEspera{"ExitNegative", kPrueba, L"salir -2", L"", false, L"Exit code=-2 \u2014 "},
                    CasoEspera{"WindowHidden", kPrueba, L"oculto", L"", true, L"Exit code=0 OK \u2014 "},
                    CasoEspera{"GivenFolder", kPrueba, L"carpeta \"" + kTemporal + L"\"", kTemporal, true,
                               L"Exit code=0 OK \u2014 "},
                    CasoEspera{"ProgramFolderByDefault", kPrueba, L"carpeta \"" + App::Path() + L"\"", L"", true,
                               L"Exit code=0 OK \u2014 "},
                    CasoEspera{"MissingProgram", App::Path() + L"\\no_existe.exe", L"salir 0", L"", false,
                               L"CreateProcessW falló \u2014 no pudo iniciar: ", L" \u2014 error 2"}),
    [](const testing::TestParamInfo<CasoEspera>& info) { return std::string(info.param.nombre); });

// A program folder named in scripts outside the ANSI code page (a user name in Cyrillic or
// Chinese) starts and runs there.
TEST(Espera, RunsAProgramInAFolderOutsideTheAnsiCodePage) {
  CarpetaTemporal temporal;
  const std::wstring carpeta = temporal / L"\u0418\u0432\u0430\u043D \u738B";
  // Stops the test if the folder cannot be made, since the copy is placed inside it.
  ASSERT_TRUE(CreateDirectoryW(carpeta.c_str(), nullptr));
  CopiaDePrueba copia(carpeta, NombreUnico());
  TrazaCapturada traza;
  EXPECT_TRUE(ShellWaitDir(copia.Ruta(), L"carpeta \"" + carpeta + L"\"", L"")) << Estrecho(traza.Texto());
}

TEST(Espera, EndsAChildThatOutlivesTheLimit) {
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(App::Path(), nombre);
  TrazaCapturada traza;
  const DWORD inicio = GetTickCount();
  // A 1500 ms limit against a child that keeps waiting must return false; the 30 s bound at the
  // next step checks that the limit was honoured, and unsigned subtraction stays correct if the
  // tick count wraps.
  EXPECT_FALSE(ShellWaitDir(copia.Ruta(), L"esperar", L"", 1500));
  EXPECT_LT(GetTickCount() - inicio, 30000u);
  // The child's name is unique, so this lookup can only find this child.
  EXPECT_FALSE(ProcesoCorriendo(nombre)) << "the child was left running";
  EXPECT_NE(traza.Texto().find(L"ShellWaitDir \u2014 Tiempo agotado, proceso terminado"), std::wstring::npos);
}

}  // namespace
