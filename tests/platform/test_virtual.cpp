// "virtual.dll" as the launcher uses it: bound by plain name, options recorded, COM libraries
// registered per user by their own DllRegisterServer.
#include <windows.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <string>

#include "App.h"
#include "CarpetaTemporal.h"
#include "ComPrueba.h"

namespace {

using Init = BOOL(WINAPI*)();
using EnableOption = void(WINAPI*)(DWORD, BOOL);
using Register = HRESULT(WINAPI*)(LPCSTR);
using OpcionActiva = BOOL(WINAPI*)(DWORD);

// Each test loads virtual.dll from the application's folder and frees it afterwards.
class Virtual : public testing::Test {
 protected:
  void SetUp() override {
    modulo_ = LoadLibraryW((App::Path() + L"\\virtual.dll").c_str());
    ASSERT_NE(modulo_, nullptr);
  }
  void TearDown() override {
    if (modulo_) FreeLibrary(modulo_);
  }

  template <typename F>
  F Entrada(const char* nombre) {
    // Goes through void* to reach the requested function-pointer type. The result is null when the
    // name is not exported.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(modulo_, nombre)));
  }

  HMODULE modulo_ = nullptr;
};

std::string Ansi(const std::wstring& texto) {
  // With length -1, the size counts the NUL. For "abc", n is 4, and the resize leaves 3.
  const int n = WideCharToMultiByte(CP_ACP, 0, texto.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string salida(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, texto.c_str(), -1, salida.data(), n, nullptr, nullptr);
  salida.resize(n - 1);
  return salida;
}

// The default value of a key, or "" when the key is missing.
std::wstring Valor(HKEY raiz, const std::wstring& subclave) {
  wchar_t texto[MAX_PATH] = L"";
  DWORD bytes = sizeof texto;
  // A null value name reads the key's default value, and only REG_SZ is accepted. Any failure,
  // including a missing key, gives "".
  if (RegGetValueW(raiz, subclave.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, texto, &bytes) != ERROR_SUCCESS) return L"";
  return texto;
}

bool ExisteClave(HKEY raiz, const std::wstring& subclave) {
  HKEY clave = nullptr;
  if (RegOpenKeyExW(raiz, subclave.c_str(), 0, KEY_READ, &clave) != ERROR_SUCCESS) return false;
  RegCloseKey(clave);
  return true;
}

DWORD Subclaves(HKEY raiz, const std::wstring& subclave) {
  HKEY clave = nullptr;
  if (RegOpenKeyExW(raiz, subclave.c_str(), 0, KEY_READ, &clave) != ERROR_SUCCESS) return 0;
  DWORD n = 0;
  RegQueryInfoKeyW(clave, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(clave);
  return n;
}

const std::wstring kClase = std::wstring(L"CLSID\\") + ComPrueba::kClsid;
const std::wstring kClaseUsuario = L"Software\\Classes\\" + kClase;

// Removes both the CLSID key and the ProgID key from the user's classes, so each test starts with
// nothing registered.
void QuitarRegistro() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kClaseUsuario.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Classes\\") + ComPrueba::kProgId).c_str());
}

TEST_F(Virtual, ExportsThePlainEntryNames) {
  for (const char* nombre : {"BoxedAppSDK_Init", "BoxedAppSDK_EnableOption",
                             "BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA", "VirtualOpcionActiva"}) {
    EXPECT_NE(GetProcAddress(modulo_, nombre), nullptr) << nombre;
  }
  // Only the plain names are exported, not the decorated stdcall ones.
  EXPECT_EQ(GetProcAddress(modulo_, "_BoxedAppSDK_Init@0"), nullptr);
  EXPECT_EQ(GetProcAddress(modulo_, "BoxedAppSDK_Init@0"), nullptr);
}

TEST_F(Virtual, StartsAndRecordsOptionsAsTheLauncherSwitchesThem) {
  EXPECT_NE(Entrada<Init>("BoxedAppSDK_Init")(), FALSE);
  auto activar = Entrada<EnableOption>("BoxedAppSDK_EnableOption");
  auto activa = Entrada<OpcionActiva>("VirtualOpcionActiva");

  // The start-up's six calls, true passed as -1; then a shell start switches option 2 off and on.
  const struct {
    DWORD opcion;
    BOOL activar;
  } llamadas[] = {{1, -1}, {2, -1}, {2, -1}, {1, 0}, {4, -1}, {0, -1}};
  for (const auto& llamada : llamadas) activar(llamada.opcion, llamada.activar);
  const struct {
    DWORD opcion;
    bool activa;
  } despues[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {40, false}};
  for (const auto& caso : despues) EXPECT_EQ(activa(caso.opcion) != FALSE, caso.activa) << caso.opcion;

  activar(2, FALSE);
  EXPECT_FALSE(activa(2));
  activar(2, TRUE);
  EXPECT_TRUE(activa(2));
}

TEST_F(Virtual, RegistersAComLibraryForTheUserOnlyAndLetsItGo) {
  ComPrueba::Turno turno;
  QuitarRegistro();
  CarpetaTemporal carpeta;
  const std::wstring copia = carpeta / L"ComPrueba.dll";
  // Working on a copy lets the test delete the file afterwards, which shows the library was
  // released.
  ASSERT_TRUE(CopyFileW((App::Path() + L"\\ComPrueba.dll").c_str(), copia.c_str(), FALSE));

  EXPECT_EQ(Entrada<Register>("BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA")(Ansi(copia).c_str()), S_OK);

  EXPECT_EQ(Valor(HKEY_CURRENT_USER, kClaseUsuario + L"\\InprocServer32"), copia);
  EXPECT_EQ(Valor(HKEY_CURRENT_USER, std::wstring(L"Software\\Classes\\") + ComPrueba::kProgId + L"\\CLSID"),
            ComPrueba::kClsid);
  EXPECT_FALSE(ExisteClave(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + kClase)) << "written for the whole machine";
  // The classes root is the machine's again: it holds more classes than the one just written.
  EXPECT_GT(Subclaves(HKEY_CLASSES_ROOT, L"CLSID"), Subclaves(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"));
  EXPECT_EQ(GetModuleHandleW(copia.c_str()), nullptr) << "the library stayed loaded";
  EXPECT_TRUE(DeleteFileW(copia.c_str())) << "the library file cannot be replaced";
  QuitarRegistro();
}

TEST_F(Virtual, ReportsFailuresWithTheirCode) {
  ComPrueba::Turno turno;
  QuitarRegistro();
  CarpetaTemporal carpeta;
  auto registrar = Entrada<Register>("BoxedAppSDK_RegisterCOMLibraryInVirtualRegistryA");
  // A system library with no DllRegisterServer.
  const std::wstring sinRegistro = [] {
    wchar_t sistema[MAX_PATH];
    GetSystemDirectoryW(sistema, MAX_PATH);
    return std::wstring(sistema) + L"\\version.dll";
  }();

  EXPECT_EQ(registrar(Ansi(carpeta / L"no_existe.dll").c_str()), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(registrar(Ansi(sinRegistro).c_str()), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  // An empty name and a null pointer are both refused before any load.
  EXPECT_EQ(registrar(""), E_INVALIDARG);
  EXPECT_EQ(registrar(nullptr), E_INVALIDARG);

  // With this variable set, the test expects ComPrueba's own registration to fail with
  // SELFREG_E_CLASS, passed through unchanged.
  SetEnvironmentVariableW(ComPrueba::kVariableFalla, L"1");
  EXPECT_EQ(registrar(Ansi(App::Path() + L"\\ComPrueba.dll").c_str()), SELFREG_E_CLASS);
  SetEnvironmentVariableW(ComPrueba::kVariableFalla, nullptr);
  // A failed registration leaves no class key for the user.
  EXPECT_FALSE(ExisteClave(HKEY_CURRENT_USER, kClaseUsuario));
}

}  // namespace
