// The installer's process and file helpers, against real child processes and real files.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Actualizacion.h"
#include "Apoyo.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "Carga.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "Proceso.h"
#include "Procesos.h"
#include "SHA256.h"
#include "Texto.h"
#include "modInstalador.h"

namespace {

// Both children run the same file, so they share one name. The lookup with false must leave both
// alive. The lookup with true is expected to end exactly one of them, which the test sees by
// waiting on each and comparing which is still alive.
TEST(ProcesoCorriendo, FindsByNameIgnoringCaseAndEndsOnlyTheFirstWhenAsked) {
  CarpetaTemporal carpeta;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  const size_t primero = copia.Iniciar(L"esperar");
  const size_t segundo = copia.Iniciar(L"esperar");

  // UCase of the name still matches, so the lookup is expected to compare names without regard to
  // case.
  EXPECT_TRUE(ProcesoCorriendo(UCase(nombre), false));
  // A fresh NombreUnico names no running process, so the lookup must find nothing.
  EXPECT_FALSE(ProcesoCorriendo(NombreUnico(), false));
  EXPECT_TRUE(copia.Vive(primero) && copia.Vive(segundo)) << "looking ends nothing";

  EXPECT_TRUE(ProcesoCorriendo(nombre, true));
  // Each wait allows up to 5000 ms, so the ended child has time to go while the other is still
  // alive afterwards.
  copia.Salida(primero, 5000);
  copia.Salida(segundo, 5000);
  EXPECT_NE(copia.Vive(primero), copia.Vive(segundo)) << "exactly one of the two is ended";
}

// The two copies share a name but sit in separate folders, so MatarProceso is expected to end by
// name alone and not by folder; each must exit with code 0 within 5 seconds.
TEST(MatarProceso, EndsEveryProcessOfTheName) {
  CarpetaTemporal uno, otro;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba a(uno.Ruta(), nombre);
  CopiaDePrueba b(otro.Ruta(), nombre);
  const size_t pa = a.Iniciar(L"esperar");
  const size_t pb = b.Iniciar(L"esperar");
  MatarProceso(nombre);
  EXPECT_EQ(a.Salida(pa, 5000), 0u);
  EXPECT_EQ(b.Salida(pb, 5000), 0u);
}

// Quenvaro2 starts with the same text as Quenvaro. A match on the path's leading characters alone
// would wrongly end the copy there, and this case catches that.
TEST(TerminarProcesosEnCarpeta, EndsWhatRunsInTheFolderOrBelowAndNothingBeside) {
  CarpetaTemporal base;
  const std::wstring carpeta = base / L"Quenvaro";
  const std::wstring hermana = base / L"Quenvaro2";
  // The folders are made before the copies, because each CopiaDePrueba is placed inside its
  // folder.
  CreateDirectoryW(carpeta.c_str(), nullptr);
  CreateDirectoryW((carpeta + L"\\modulos").c_str(), nullptr);
  CreateDirectoryW(hermana.c_str(), nullptr);
  CopiaDePrueba dentro(carpeta, NombreUnico());
  CopiaDePrueba debajo(carpeta + L"\\modulos", NombreUnico());
  CopiaDePrueba aparte(hermana, NombreUnico());
  const size_t pDentro = dentro.Iniciar(L"esperar");
  const size_t pDebajo = debajo.Iniciar(L"esperar");
  const size_t pAparte = aparte.Iniciar(L"esperar");

  TerminarProcesosEnCarpeta(carpeta);

  EXPECT_EQ(dentro.Salida(pDentro, 5000), 0u);
  EXPECT_EQ(debajo.Salida(pDebajo, 5000), 0u);
  EXPECT_TRUE(aparte.Vive(pAparte)) << "a folder whose name merely begins the same is another folder";
}

// The cases that end processes by this program's own name run in a copy of it under a name of
// its own, so that they never meet the other tests running at the same time.
class CopiaPropia {
 public:
  // ruta_ uses carpeta_ in its initializer. That works only because carpeta_ is declared before
  // ruta_ below, since members are initialized in declaration order.
  CopiaPropia() : ruta_(carpeta_ / NombreUnico(L"inst")) {
    // Copies the running test executable to the unique name; FALSE lets it overwrite a file
    // already there.
    CopyFileW((App::Path() + L"\\" + App::EXEName() + L".exe").c_str(), ruta_.c_str(), FALSE);
  }
  const std::wstring& Ruta() const { return ruta_; }
  // Takes the text after the last backslash, e.g. "C:\\t\\x.exe" gives "x.exe"; the homonym test
  // starts a program under this same name.
  std::wstring Nombre() const { return ruta_.substr(ruta_.find_last_of(L'\\') + 1); }
  std::wstring Linea(const std::wstring& caso) const {
    // DISABLED_ cases are skipped unless --gtest_also_run_disabled_tests is given. The filter
    // picks one case, e.g. "Espera" gives Propio.DISABLED_Espera. The path is quoted so that
    // spaces in it survive.
    return L"\"" + ruta_ + L"\" --gtest_also_run_disabled_tests --gtest_filter=Propio.DISABLED_" + caso;
  }
  // Why the copy running one case did not pass, "" when it did.
  std::string Ejecutar(const std::wstring& caso) const {
    // The copy's own temporary folder is passed as the third argument.
    return EjecutarCasoEnCopia(ruta_, L"Propio.DISABLED_" + caso, carpeta_.Ruta());
  }

 private:
  CarpetaTemporal carpeta_;
  std::wstring ruta_;
};

// Runs only inside a CopiaPropia. The case can report success only if ProcesoCorriendo with true
// and MatarProceso, both aimed at the process's own name, left the calling process alive.
TEST(Propio, DISABLED_NuncaLaPropia) {
  const std::wstring propio = App::EXEName() + L".exe";
  EXPECT_TRUE(ProcesoCorriendo(propio, false));
  EXPECT_FALSE(ProcesoCorriendo(propio, true)) << "no other process of this name runs";
  MatarProceso(propio);
}

// Run inside the copy while no other instance of that copy's file runs, so TerminarOtraInstancia
// is expected to report false.
TEST(Propio, DISABLED_NingunaOtra) { EXPECT_FALSE(TerminarOtraInstancia()); }

// Keeps a second instance of the copy alive for up to 60 s, giving TerminaLaOtra something to end.
TEST(Propio, DISABLED_Espera) { Sleep(60000); }

TEST(Propio, DISABLED_TerminaLaOtra) {
  bool terminada = false;
  // Retries up to 100 times with 100 ms pauses, about 10 s in all, because the Espera instance
  // started just before may not show up yet.
  for (int i = 0; i < 100 && !terminada; ++i) {
    terminada = TerminarOtraInstancia();
    if (!terminada) Sleep(100);
  }
  EXPECT_TRUE(terminada);
}

// The cases run in one order. First the copy must not end itself. Then a same-named program
// elsewhere must not count as another instance. Last, a real second instance of the copy must be
// ended, while the homonym survives throughout.
TEST(ProcesosPropios, TheInstallerNeverEndsItselfAndEndsOnlyAnotherCopyOfItsOwnFile) {
  const CopiaPropia copia;
  EXPECT_EQ(copia.Ejecutar(L"NuncaLaPropia"), "");

  CarpetaTemporal otra;
  // homonimo has the copy's file name but runs from another folder, so it must survive every step
  // below.
  CopiaDePrueba homonimo(otra.Ruta(), copia.Nombre());
  const size_t pHomonimo = homonimo.Iniciar(L"esperar");
  EXPECT_EQ(copia.Ejecutar(L"NingunaOtra"), "") << "a program of the same name elsewhere is not the installer";
  EXPECT_TRUE(homonimo.Vive(pHomonimo));

  // Espera is started directly so that the test holds its process handle and can wait on its end.
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  std::wstring linea = copia.Linea(L"Espera");
  ASSERT_TRUE(CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &inicio, &info));
  // Only the process handle is used, so the thread handle is closed at once.
  CloseHandle(info.hThread);
  EXPECT_EQ(copia.Ejecutar(L"TerminaLaOtra"), "");
  // Espera sleeps 60 s, so ending within 10 s shows that TerminaLaOtra ended it. The
  // TerminateProcess after it only ensures the instance is gone if that wait timed out.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hProcess);
  EXPECT_TRUE(homonimo.Vive(pHomonimo));
}

TEST(EsperarCierre, ReturnsAtOnceWhenNothingRunsAndEndsTheProgramAtItsTimeOut) {
  std::vector<std::wstring> estados;
  // MostrarEstado is a global hook that captures estados by reference, so it is set back to
  // nullptr before estados goes out of scope.
  MostrarEstado = [&](const std::wstring& texto) { estados.push_back(texto); };
  CarpetaTemporal carpeta;
  // No process of a fresh name runs, so the wait returns true without showing any status.
  EXPECT_TRUE(EsperarCierre(NombreUnico(), 15, carpeta.Ruta()));
  EXPECT_TRUE(estados.empty()) << "nothing to wait for, nothing shown";

  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  const size_t proceso = copia.Iniciar(L"esperar");
  // The copy is still running at the time-out of 1, so it is expected to be ended. Salida with 0
  // means no further wait: the copy must already be gone with exit code 0.
  EXPECT_TRUE(EsperarCierre(UCase(nombre), 1, carpeta.Ruta()));
  EXPECT_EQ(copia.Salida(proceso, 0), 0u) << "ended at the time-out, and gone when the wait returns";
  ASSERT_FALSE(estados.empty());
  // The first status text is compared exactly, so rewording the message breaks this case.
  EXPECT_EQ(estados.front(), L"Esperando que Quenvaro se cierre...");
  MostrarEstado = nullptr;
}

TEST(EsperarCierre, EndsEveryCopyInTheFolderOrBelowAndNoneElsewhere) {
  CarpetaTemporal base, otra;
  const std::wstring carpeta = base / L"Quenvaro";
  CreateDirectoryW(carpeta.c_str(), nullptr);
  CreateDirectoryW((carpeta + L"\\modulos").c_str(), nullptr);
  const std::wstring nombre = NombreUnico();
  // Started first, so that a walk that ends the first process of the name meets it first.
  CopiaDePrueba ajena(otra.Ruta(), nombre);
  CopiaDePrueba dentro(carpeta, nombre);
  CopiaDePrueba debajo(carpeta + L"\\modulos", nombre);
  const size_t pAjena = ajena.Iniciar(L"esperar");
  const size_t pDentro = dentro.Iniciar(L"esperar");
  const size_t pDebajo = debajo.Iniciar(L"esperar");

  // Only the copies in the folder and in its subfolder count, so both are ended and the wait still
  // returns true.
  EXPECT_TRUE(EsperarCierre(nombre, 1, carpeta));

  EXPECT_EQ(dentro.Salida(pDentro, 0), 0u) << "gone when the wait returns";
  EXPECT_EQ(debajo.Salida(pDebajo, 0), 0u);
  EXPECT_TRUE(ajena.Vive(pAjena)) << "a program of the same name elsewhere is not ours to end";
}

// A copy in another folder alone gives nothing to wait for: the wait returns true, shows no status
// and leaves that copy running.
TEST(EsperarCierre, OnlyACopyElsewhereIsNotWaitedFor) {
  CarpetaTemporal carpeta, otra;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba ajena(otra.Ruta(), nombre);
  const size_t pAjena = ajena.Iniciar(L"esperar");
  std::vector<std::wstring> estados;
  MostrarEstado = [&](const std::wstring& texto) { estados.push_back(texto); };
  EXPECT_TRUE(EsperarCierre(nombre, 1, carpeta.Ruta()));
  MostrarEstado = nullptr;
  EXPECT_TRUE(estados.empty()) << "nothing of the folder to wait for";
  EXPECT_TRUE(ajena.Vive(pAjena));
}

// Runs accion once, from the thread's message loop, after ms.
class AccionDiferida {
 public:
  // The action is kept in one shared slot, so a second AccionDiferida created before the first
  // fires would replace its action. A timer with no window fires only while this thread dispatches
  // messages, so the action can run only if the code under test does so while it waits.
  AccionDiferida(DWORD ms, std::function<void()> accion) {
    Pendiente() = std::move(accion);
    id_ = SetTimer(nullptr, 0, ms, &AlVencer);
  }
  ~AccionDiferida() {
    // Killing the timer and clearing the slot stops a timer that never fired from later running a
    // lambda whose captures are gone.
    KillTimer(nullptr, id_);
    Pendiente() = nullptr;
  }

 private:
  static std::function<void()>& Pendiente() {
    // A timer callback gets only the timer id and no user pointer, so the action has to live in a
    // static slot.
    static std::function<void()> pendiente;
    return pendiente;
  }
  static void CALLBACK AlVencer(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer is killed first so that it fires once. std::exchange empties the slot before the
    // call, so a timer message that is already queued finds nothing to run.
    KillTimer(nullptr, id);
    if (auto accion = std::exchange(Pendiente(), nullptr)) accion();
  }
  UINT_PTR id_;
};

// Cancel, pressed while the update waits, is seen at once: nothing is ended.
TEST(EsperarCierre, ACancelWhileItWaitsReturnsFalseAndEndsNothing) {
  CarpetaTemporal carpeta;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  const size_t proceso = copia.Iniciar(L"esperar");
  // The update is begun before the wait so that Cancelar, 300 ms later, has an update to cancel.
  // The wait of 60 must then return false and end nothing.
  Actualizacion().Comenzar();
  AccionDiferida cancelar(300, [] { Actualizacion().Cancelar(); });
  EXPECT_FALSE(EsperarCierre(nombre, 60, carpeta.Ruta()));
  Actualizacion().Terminar();
  EXPECT_TRUE(copia.Vive(proceso)) << "nothing is ended";
}

// The wait ends with the program's own end, long before its time-out, and ends nothing.
TEST(EsperarCierre, AProgramThatEndsOnItsOwnEndsTheWait) {
  CarpetaTemporal carpeta;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  const size_t proceso = copia.Iniciar(L"esperar");
  std::vector<std::wstring> estados;
  MostrarEstado = [&](const std::wstring& texto) { estados.push_back(texto); };
  // Ended with an exit code of its own, which the wait's time-out (exit code 0) would replace.
  AccionDiferida terminar(300, [&] {
    // The callback returns true to keep walking. Every process whose name matches, ignoring case,
    // is ended with exit code 5.
    RecorrerProcesos([&](DWORD id, const std::wstring& n) {
      if (!IgualesSinMayusculas(n, nombre)) return true;
      HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, id);
      if (h) TerminateProcess(h, 5);
      if (h) CloseHandle(h);
      return true;
    });
  });
  EXPECT_TRUE(EsperarCierre(nombre, 60, carpeta.Ruta()));
  MostrarEstado = nullptr;
  // Exit code 5, not 0, shows that the program was ended by the timer's action and not by the
  // wait.
  EXPECT_EQ(copia.Salida(proceso, 0), 5u) << "it ended by itself; the wait ended nothing";
  EXPECT_FALSE(estados.empty()) << "the wait was shown";
}

// One that nobody may end (another user's, or one that refuses) still runs after the time-out:
// the wait says so instead of going on as if it had ended.
TEST(EsperarCierre, AProgramThatCannotBeEndedFailsTheWaitAfterItsTimeOut) {
  CarpetaTemporal carpeta;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  // The copy started with IniciarProtegido is expected to survive the wait's attempt to end it, so
  // the wait must return false.
  const size_t proceso = copia.IniciarProtegido(L"esperar");
  EXPECT_FALSE(EsperarCierre(nombre, 1, carpeta.Ruta()));
  EXPECT_TRUE(copia.Vive(proceso)) << "it could not be ended";
}

// The program file itself runs, not a copy of the same name below its folder or elsewhere.
TEST(ProgramaEnEjecucion, OnlyThatFileItselfCounts) {
  CarpetaTemporal carpeta, otra;
  const std::wstring nombre = NombreUnico();
  CreateDirectoryW((carpeta / L"sub").c_str(), nullptr);
  CopiaDePrueba ajena(otra.Ruta(), nombre), debajo(carpeta / L"sub", nombre);
  ajena.Iniciar(L"esperar");
  debajo.Iniciar(L"esperar");
  // Copies of the name run elsewhere and in a subfolder, but not the file carpeta\nombre itself,
  // so the result must be false.
  EXPECT_FALSE(ProgramaEnEjecucion(carpeta / nombre));
  CopiaDePrueba propia(carpeta.Ruta(), nombre);
  propia.Iniciar(L"esperar");
  EXPECT_TRUE(ProgramaEnEjecucion(carpeta / nombre));
}

// Only exit code 0 gives true, as "salir 3" shows. An empty third argument is expected to run the
// child in its exe's own folder. A missing exe gives false.
TEST(ShellWaitDir, TellsExitCodeZeroAndRunsHiddenInTheFolder) {
  CarpetaTemporal carpeta;
  CopiaDePrueba copia(carpeta.Ruta(), NombreUnico());
  EXPECT_TRUE(ShellWaitDir(copia.Ruta(), L"salir 0", L""));
  EXPECT_FALSE(ShellWaitDir(copia.Ruta(), L"salir 3", L""));
  EXPECT_TRUE(ShellWaitDir(copia.Ruta(), L"oculto", L""));
  EXPECT_TRUE(ShellWaitDir(copia.Ruta(), L"carpeta \"" + carpeta.Ruta() + L"\"", L"")) << "exe's own folder by default";
  EXPECT_TRUE(ShellWaitDir(copia.Ruta(), L"carpeta \"" + App::Path() + L"\"", App::Path()));
  EXPECT_FALSE(ShellWaitDir(carpeta / L"no-existe.exe", L"", L""));
}

class Descomprimir_ : public testing::Test {
 protected:
  // Each case starts with the archive resource written into a fresh temporary folder; the ASSERT
  // stops the case if that write fails.
  void SetUp() override { ASSERT_TRUE(GuardarRecurso(L"base.dll.7z", Archivo())); }
  std::wstring Archivo() const { return carpeta_ / L"base.dll.7z"; }
  std::wstring Unpacked() const { return carpeta_ / L"base.dll"; }
  static Decodificador Propio() { return DecodificadorDelInstalador(App::Path()); }
  CarpetaTemporal carpeta_;
};

TEST_F(Descomprimir_, UnpacksTheOneFileAndDeletesTheArchive) {
  // A base.dll with other contents already exists. The SHA-256 check proves it was replaced with
  // the unpacked file.
  EscribirArchivo(Unpacked(), "anterior");
  ASSERT_TRUE(Descomprimir(Archivo(), carpeta_.Ruta(), Propio()));
  EXPECT_EQ(CalcularSHA256(Unpacked()), kShaBase);
  EXPECT_FALSE(ExisteRuta(Archivo()));
}

TEST_F(Descomprimir_, FailsAtOnceWhenTheEarlierFileIsHeld) {
  CopiaDePrueba copia(carpeta_.Ruta(), NombreUnico());
  // A child keeps base.dll open. EsperarRetenido waits until that hold is in place, so
  // Descomprimir never runs before the file is held.
  copia.Iniciar(L"retener \"" + Unpacked() + L"\"");
  ASSERT_TRUE(EsperarRetenido(Unpacked()));
  EXPECT_FALSE(Descomprimir(Archivo(), carpeta_.Ruta(), Propio()));
  EXPECT_TRUE(ExisteRuta(Archivo())) << "the archive stays for a later try";
}

TEST_F(Descomprimir_, FailsWithoutAnArchive) {
  EXPECT_FALSE(Descomprimir(carpeta_ / L"otro.dll.7z", carpeta_.Ruta(), Propio()));
}

// A program that is not the decoder this installer carries is never run.
TEST_F(Descomprimir_, ADecoderOtherThanThePayloadsIsNotRun) {
  CarpetaTemporal otra;
  CopiaDePrueba falso(otra.Ruta(), L"7zdec.dll");
  std::wstring motivo;
  // The decoder names the fake file together with the expected hash kShaDecodificador. The file
  // does not match it, so the decoder is refused with this reason, is never started, and the
  // archive stays.
  EXPECT_FALSE(Descomprimir(Archivo(), carpeta_.Ruta(), Decodificador(falso.Ruta(), kShaDecodificador), &motivo));
  EXPECT_EQ(motivo, L"el desempacador 7zdec.dll no es el del instalador");
  EXPECT_FALSE(ProcesoEnCarpeta(L"7zdec.dll", otra.Ruta())) << "it did not run";
  EXPECT_TRUE(ExisteRuta(Archivo()));
}

// An archive named "Quenvaro.exe.7z" in each shape of testdata/forma (archivos-forma).
std::wstring Forma(const std::wstring& caso) { return App::Path() + L"\\testdata\\forma\\" + caso + L"\\Quenvaro.exe.7z"; }

// caso becomes the test-name suffix and uses underscores, forma is the folder name and uses
// hyphens, and motivo is the exact reason expected.
struct FormaMala {
  const char* caso;
  const wchar_t* forma;
  const wchar_t* motivo;
};

constexpr wchar_t kNoSoloElPrograma[] = L"el archivo Quenvaro.exe.7z no contiene solo Quenvaro.exe";
constexpr wchar_t kNombreNoValido[] = L"el archivo Quenvaro.exe.7z guarda un nombre no válido";

class ArchivoDeOtraForma : public testing::TestWithParam<FormaMala> {};

// Only an archive that lists exactly its one file is unpacked; nothing of the others is
// written, inside the folder or outside it.
TEST_P(ArchivoDeOtraForma, IsNotUnpackedAndWritesNothing) {
  CarpetaTemporal base;
  const std::wstring carpeta = base / L"preparacion";
  CreateDirectoryW(carpeta.c_str(), nullptr);
  const std::wstring archivo = carpeta + L"\\Quenvaro.exe.7z";
  ASSERT_TRUE(CopyFileW(Forma(GetParam().forma).c_str(), archivo.c_str(), FALSE));
  std::wstring motivo;
  EXPECT_FALSE(Descomprimir(archivo, carpeta, DecodificadorDelInstalador(App::Path()), &motivo));
  EXPECT_EQ(motivo, GetParam().motivo);
  // Only the archive is left in preparacion, and base holds only preparacion, so nothing was
  // written beside the archive or above it.
  EXPECT_EQ(ContenidoDeCarpeta(carpeta), std::vector<std::wstring>{L"Quenvaro.exe.7z"});
  EXPECT_EQ(ContenidoDeCarpeta(base.Ruta()), std::vector<std::wstring>{L"preparacion"});
}

// The name generator returns caso, because the forma strings contain hyphens, which test names
// cannot.
INSTANTIATE_TEST_SUITE_P(
    Formas, ArchivoDeOtraForma,
    testing::Values(FormaMala{"carpeta", L"carpeta", kNombreNoValido}, FormaMala{"punto_punto", L"punto-punto", kNombreNoValido},
                    FormaMala{"varios", L"varios", kNoSoloElPrograma}, FormaMala{"otro_nombre", L"otro-nombre", kNoSoloElPrograma},
                    // A line of the listing that is no entry's: the archive is not read at all.
                    FormaMala{"fecha_lejana", L"fecha-lejana", L"el archivo Quenvaro.exe.7z no se pudo leer"},
                    FormaMala{"barra_invertida", L"barra-invertida", kNombreNoValido},
                    FormaMala{"unidad", L"unidad", kNombreNoValido}, FormaMala{"control", L"control", kNombreNoValido}),
    [](const testing::TestParamInfo<FormaMala>& i) { return std::string(i.param.caso); });

TEST(Descomprimir, AttributesStoredInTheArchiveDoNotReachTheFile) {
  CarpetaTemporal carpeta;
  const std::wstring archivo = carpeta / L"Quenvaro.exe.7z";
  // The solo-lectura archive is used because its stored attributes must not reach the file: none
  // of read-only, hidden or system may appear on the unpacked file.
  ASSERT_TRUE(CopyFileW(Forma(L"solo-lectura").c_str(), archivo.c_str(), FALSE));
  ASSERT_TRUE(Descomprimir(archivo, carpeta.Ruta(), DecodificadorDelInstalador(App::Path())));
  const DWORD atributos = GetFileAttributesW((carpeta / L"Quenvaro.exe").c_str());
  ASSERT_NE(atributos, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(atributos & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

TEST(BorrarArchivo, EndsTheHolderWhenNamedAndDeletes) {
  CarpetaTemporal carpeta;
  const std::wstring nombre = NombreUnico();
  CopiaDePrueba copia(carpeta.Ruta(), nombre);
  const std::wstring ruta = carpeta / L"retenido.txt";
  copia.Iniciar(L"retener \"" + ruta + L"\"");
  ASSERT_TRUE(EsperarRetenido(ruta));
  // With no program named, a held file is expected not to be deleted. With the holder's name, the
  // holder is ended and the file is removed.
  EXPECT_FALSE(BorrarArchivo(ruta, L""));
  EXPECT_TRUE(BorrarArchivo(ruta, nombre));
  EXPECT_FALSE(ExisteRuta(ruta));
  EXPECT_TRUE(BorrarArchivo(ruta, L"")) << "a missing file is gone";
}

TEST(Rutas, JoinWithOneSeparatorAndMakeTheFolder) {
  CarpetaTemporal carpeta;
  const std::wstring nueva = carpeta / L"nueva";
  // The missing folder "nueva" is expected to be created, and a trailing backslash on the folder
  // must not double the separator.
  EXPECT_EQ(UnirRuta(nueva, L"a.exe"), nueva + L"\\a.exe");
  EXPECT_TRUE(ExisteCarpeta(nueva));
  EXPECT_EQ(UnirRuta(nueva + L"\\", L"a.exe"), nueva + L"\\a.exe");
  // Two missing levels, or an empty folder, give "" instead of a path.
  EXPECT_EQ(UnirRuta(carpeta / L"no\\existe", L"a.exe"), L"") << "only one level is made";
  EXPECT_EQ(UnirRuta(L"", L"a.exe"), L"");

  EXPECT_EQ(UnirURL(L"https://h/x", L"a.7z"), L"https://h/x/a.7z");
  EXPECT_EQ(UnirURL(L"https://h/x/", L"a.7z"), L"https://h/x/a.7z");

  EXPECT_FALSE(ExisteCarpeta(L""));
  EXPECT_FALSE(ExisteCarpeta(nueva + L"\\a.exe"));
  EscribirArchivo(carpeta / L"archivo", "x");
  EXPECT_FALSE(ExisteCarpeta(carpeta / L"archivo"));
  EXPECT_TRUE(ExisteArchivo(carpeta / L"archivo"));
  EXPECT_EQ(LongitudArchivo(carpeta / L"archivo"), 1);
  // The length is given in bytes, e.g. 1 for "x", and -1 stands for a missing file.
  EXPECT_EQ(LongitudArchivo(carpeta / L"no-existe"), -1);
}

TEST(CarpetaEspecial, GivesTheLocalApplicationDataFolderWithoutATrailingBackslash) {
  const std::wstring local = CarpetaEspecial(0x1C);
  ASSERT_FALSE(local.empty());
  EXPECT_NE(local.back(), L'\\');
  EXPECT_TRUE(ExisteCarpeta(local));
}

TEST(ProbarEscritura, WritesAndRemovesItsTestFile) {
  CarpetaTemporal carpeta;
  // The test file must be removed afterwards, leaving the folder empty; a missing folder gives
  // false.
  EXPECT_TRUE(ProbarEscritura(carpeta.Ruta()));
  EXPECT_TRUE(ContenidoDeCarpeta(carpeta.Ruta()).empty());
  EXPECT_FALSE(ProbarEscritura(carpeta / L"no-existe"));
}

}  // namespace

namespace {

// Starts ProcesoPrueba's "esperar" with every inheritable handle of this process, as any program
// started that way while a decoder runs would; ended when it goes.
class HeredaTodo {
 public:
  // CreateProcessW with TRUE hands the child every inheritable handle of this process. That
  // includes any pipe end CorrerOculto has open at that moment.
  explicit HeredaTodo(const std::wstring& exe) {
    std::wstring linea = L"\"" + exe + L"\" esperar";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    // info_ starts zeroed, so after a failed start hProcess stays null, which Inicio and the
    // destructor rely on.
    if (CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio, &info_)) {
      CloseHandle(info_.hThread);
    }
  }
  ~HeredaTodo() {
    if (!info_.hProcess) return;
    // The process is ended and waited on for up to 10 s before its handle is closed.
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hProcess);
  }
  HeredaTodo(const HeredaTodo&) = delete;
  HeredaTodo& operator=(const HeredaTodo&) = delete;
  bool Inicio() const { return info_.hProcess != nullptr; }

 private:
  PROCESS_INFORMATION info_{};
};

}  // namespace

// The output's pipe reaches the child alone: a program started with inheritance while the child
// runs (it lives up to two minutes) does not keep the read waiting after the child's end.
TEST(CorrerOculto, AProgramStartedMeanwhileWithInheritanceDoesNotHoldTheOutput) {
  CarpetaTemporal carpeta;
  CopiaDePrueba hijo(carpeta.Ruta(), NombreUnico() + L".exe");
  CopiaDePrueba otro(carpeta.Ruta(), NombreUnico() + L".exe");
  std::unique_ptr<HeredaTodo> heredero;
  // HeredaTodo is started 300 ms into the run, while the hidden child is still holding r.txt, so
  // it inherits whatever handles are open then.
  std::thread iniciar([&] {
    Sleep(300);
    heredero = std::make_unique<HeredaTodo>(otro.Ruta());
  });
  std::string salida;
  const ULONGLONG inicio = GetTickCount64();
  const CorridaOculta corrida = CorrerOculto(hijo.Ruta(), L"retener \"" + (carpeta / L"r.txt") + L"\" 1500", L"",
                                             60000, &salida);
  // Whole seconds, e.g. 2400 ms gives 2. A leaked pipe end would keep the read open until the
  // inheriting program ends, up to two minutes.
  const ULONGLONG segundos = (GetTickCount64() - inicio) / 1000;
  // The thread writes heredero, so it is joined before heredero is read. heredero's destructor
  // ends that program when the test returns.
  iniciar.join();
  ASSERT_TRUE(heredero && heredero->Inicio());
  EXPECT_EQ(corrida.fin, CorridaOculta::Fin::Termino);
  EXPECT_EQ(corrida.codigo, 0u);
  EXPECT_LT(segundos, 30u) << "the read waited for the program that inherited everything";
}
