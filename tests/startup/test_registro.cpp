// Starting the virtualisation layer and registering a real COM library through "virtual.dll".
#include <windows.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "ComPrueba.h"
#include "Reloj.h"
#include "Veces.h"
#include "Virtualizacion.h"

namespace {

// The per-user class key of the test CLSID; ServidorRegistrado reads below it and QuitarRegistro
// deletes it, so both work on the same path.
const std::wstring kClaseUsuario = std::wstring(L"Software\\Classes\\CLSID\\") + ComPrueba::kClsid;

// Reads the default value of InprocServer32 under the user's CLSID key. Any failure (key or value
// absent, wrong type, too long) gives an empty string, which the tests read as "not registered for
// the user". bytes starts as the buffer's size in bytes, which RegGetValueW expects.
std::wstring ServidorRegistrado() {
  wchar_t texto[MAX_PATH] = L"";
  DWORD bytes = sizeof texto;
  if (RegGetValueW(HKEY_CURRENT_USER, (kClaseUsuario + L"\\InprocServer32").c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                   texto, &bytes) != ERROR_SUCCESS) {
    return L"";
  }
  return texto;
}

// Only checks whether the CLSID key can be opened under HKEY_LOCAL_MACHINE, then closes it. The
// test uses it to show the registration went to the user's classes and not the machine's.
bool EnLaMaquina() {
  HKEY clave = nullptr;
  const std::wstring ruta = std::wstring(L"Software\\Classes\\CLSID\\") + ComPrueba::kClsid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ruta.c_str(), 0, KEY_READ, &clave) != ERROR_SUCCESS) return false;
  RegCloseKey(clave);
  return true;
}

// Deletes the CLSID tree and the ProgId tree from the user's classes and ignores the results, so a
// missing key does no harm before or after a test.
void QuitarRegistro() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kClaseUsuario.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Classes\\") + ComPrueba::kProgId).c_str());
}

// Takes its argument by value and upper-cases each character. For example, "...\comprueba.dll"
// becomes "...\COMPRUEBA.DLL", the same path in other capitals.
std::wstring Mayusculas(std::wstring texto) {
  for (wchar_t& c : texto) c = static_cast<wchar_t>(std::towupper(c));
  return texto;
}

// Looks up VirtualOpcionActiva in the loaded virtual.dll and asks it about one option. When the
// module or the export is not found, the result is false instead of a call through null. The cast
// goes through void* to turn the FARPROC into the typed pointer.
bool OpcionActiva(DWORD opcion) {
  using Funcion = BOOL(WINAPI*)(DWORD);
  auto activa = reinterpret_cast<Funcion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"virtual.dll"), "VirtualOpcionActiva")));
  return activa && activa(opcion);
}

class Registro : public testing::Test {
 protected:
  // The old registration is removed first so a leftover cannot satisfy ServidorRegistrado. Then a
  // fresh copy of ComPrueba.dll goes into this test's folder. The ASSERTs stop the test if the
  // copy or the start fails.
  void SetUp() override {
    QuitarRegistro();
    copia_ = carpeta_ / L"ComPrueba.dll";
    ASSERT_TRUE(CopyFileW((App::Path() + L"\\ComPrueba.dll").c_str(), copia_.c_str(), FALSE));
    ASSERT_TRUE(IniciarVirtualizacion());
  }
  void TearDown() override { QuitarRegistro(); }

  // Members are destroyed in reverse order, so turno_ outlives the temporary folder and its copy
  // of the library.
  ComPrueba::Turno turno_;
  CarpetaTemporal carpeta_;
  std::wstring copia_;
};

TEST_F(Registro, StartSwitchesTheStartUpOptionsAndBeginsAnEmptyList) {
  const struct {
    DWORD opcion;
    bool activa;
  } casos[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}};
  // The expected state after start is that options 0, 2 and 4 are on and 1 and 3 are off; each
  // failure names the option.
  for (const auto& caso : casos) EXPECT_EQ(OpcionActiva(caso.opcion), caso.activa) << caso.opcion;
  EXPECT_EQ(ControlesRegistrados->Count(), 0);
}

TEST_F(Registro, RegistersForTheUserOnceAndRemembersThePath) {
  TrazaCapturada traza;
  EXPECT_TRUE(RegControl(copia_));
  EXPECT_EQ(ServidorRegistrado(), copia_) << "DllRegisterServer did not write the user's classes";
  EXPECT_FALSE(EnLaMaquina());
  EXPECT_TRUE(traza.Contiene(L"RegControl \u2014 Registrando \u2014 " + copia_));
  EXPECT_TRUE(traza.Contiene(L"RegControl \u2014 Éxito (resultado=0)"));

  // A second call, also with the path in other capitals, does not reach the library again.
  QuitarRegistro();
  // With the registration deleted, the same path in capitals still succeeds. Because the next line
  // expects nothing written, the path is matched without regard to case and the library is not
  // called again.
  EXPECT_TRUE(RegControl(Mayusculas(copia_)));
  EXPECT_EQ(ServidorRegistrado(), L"");
  EXPECT_TRUE(traza.Contiene(L"RegControl \u2014 Ya registrado \u2014 " + Mayusculas(copia_)));
  EXPECT_EQ(ControlesRegistrados->Count(), 1);
}

// A missing file reports ERROR_MOD_NOT_FOUND as an HRESULT. A library whose DllRegisterServer
// fails (switched on by the environment variable) reports SELFREG_E_CLASS.
TEST_F(Registro, FailuresAreReportedAndNotRemembered) {
  struct Caso {
    const char* nombre;
    std::wstring ruta;
    bool falla;  // the library's DllRegisterServer fails
    long resultado;
  } casos[] = {
      {"MissingFile", carpeta_ / L"no_existe.dll", false, static_cast<long>(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND))},
      {"RegistrationFails", copia_, true, static_cast<long>(SELFREG_E_CLASS)},
  };
  for (const Caso& caso : casos) {
    TrazaCapturada traza;
    if (caso.falla) SetEnvironmentVariableW(ComPrueba::kVariableFalla, L"1");
    EXPECT_FALSE(RegControl(caso.ruta)) << caso.nombre;
    // The variable is cleared after every case, so the failure cannot carry over to the next case
    // or to the final call.
    SetEnvironmentVariableW(ComPrueba::kVariableFalla, nullptr);
    EXPECT_TRUE(traza.Contiene(L"RegControl \u2014 Falló (resultado=" + std::to_wstring(caso.resultado) + L")"))
        << caso.nombre << ": " << Estrecho(traza.Texto());
  }
  EXPECT_EQ(ControlesRegistrados->Count(), 0);
  EXPECT_EQ(ServidorRegistrado(), L"");

  // The same copy that failed now registers, so a failure is not remembered.
  EXPECT_TRUE(RegControl(copia_)) << "a failed path is tried again";
  EXPECT_EQ(ServidorRegistrado(), copia_);
}

// Three tries with a pause of two seconds after each of the first two, none after the last.
TEST_F(Registro, RetriesPauseOnlyBetweenTries) {
  using Pausas = std::vector<std::pair<DWORD, size_t>>;  // each pause's milliseconds and the tries before it
  const struct {
    const char* nombre;
    std::wstring ruta;
    bool registrado;
    size_t intentos;
    Pausas pausas;
  } casos[] = {
      {"AtOnce", copia_, true, 1, {}},
      {"NeverRegisters", carpeta_ / L"no_existe.dll", false, 3, {{2000, 1}, {2000, 2}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TrazaCapturada traza;
    // Counts the "Registrando" lines in the trace, one per try made so far.
    const auto intentos = [&traza] { return Veces(traza.Texto(), L"RegControl \u2014 Registrando"); };
    Pausas pausas;
    // Replaces the clock's sleep with a recorder, so no real waiting happens. It stores each
    // pause's length with the tries already made; for NeverRegisters that gives {2000,1} then
    // {2000,2}.
    Reloj::Establecer({.milisegundos = nullptr, .dormir = [&](DWORD ms) { pausas.emplace_back(ms, intentos()); }});
    const bool registrado = RegControlConReintentos(caso.ruta);
    // The default clock is restored straight after the call, before any check, so later cases use
    // it.
    Reloj::Establecer({});
    EXPECT_EQ(registrado, caso.registrado);
    EXPECT_EQ(intentos(), caso.intentos) << Estrecho(traza.Texto());
    EXPECT_EQ(pausas, caso.pausas);
    // Retry lines are numbered from 2 up to the number of tries. For AtOnce, with one try, the
    // loop does not run.
    for (size_t intento = 2; intento <= caso.intentos; ++intento) {
      EXPECT_TRUE(traza.Contiene(L"RegControl \u2014 Reintento " + std::to_wstring(intento) + L"/3 en 2 s \u2014 " +
                                 caso.ruta))
          << Estrecho(traza.Texto());
    }
    // For NeverRegisters this looks for "Reintento 4/3", which must not appear.
    EXPECT_FALSE(traza.Incluye(L"Reintento " + std::to_wstring(caso.intentos + 1) + L"/3")) << "a pause after the last try";
  }
}

TEST(RegistroSinBiblioteca, MissingVirtualDllRaisesTheLateBindingError) {
  CarpetaTemporal carpeta;
  CopiaDePrueba programa(carpeta.Ruta(), NombreUnico());
  const size_t proceso = programa.Iniciar(L"registrar \"" + App::Path() + L"\\ComPrueba.dll\"");
  // The copy is expected to exit with code 53 within 20 seconds.
  EXPECT_EQ(programa.Salida(proceso, 20000), 53u);
}

}  // namespace
