// The built Quenvaro.exe end to end, in a Wine prefix and program folder of its own (see
// programa-propio), against the local cloud, driven from this process as a user would: find
// the sign-in window, type, press the buttons, answer the message boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "App.h"
#include "Apoyo.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaLogin.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Texto.h"

namespace {

constexpr wchar_t kTituloLogin[] = L"Iniciar sesión en Quenvaro";
constexpr DWORD kEspera = 30000;

std::wstring Carpeta() {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"QUENVARO_PROGRAMA", ruta, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(ruta, n) : std::wstring();
}

std::wstring TextoDe(HWND h) {
  wchar_t texto[512] = {};
  SendMessageTimeoutW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(texto), SMTO_ABORTIFHUNG, 5000, nullptr);
  return texto;
}

std::wstring ClaseDe(HWND h) {
  wchar_t clase[128] = {};
  GetClassNameW(h, clase, 128);
  return clase;
}

RECT Rect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

BOOL CALLBACK Juntar(HWND h, LPARAM lista) {
  reinterpret_cast<std::vector<HWND>*>(lista)->push_back(h);
  return TRUE;
}

DWORD ProcesoDe(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid;
}

// The visible top-level windows of a process.
std::vector<HWND> VentanasDe(DWORD pid) {
  std::vector<HWND> todas, suyas;
  EnumWindows(Juntar, reinterpret_cast<LPARAM>(&todas));
  for (HWND h : todas)
    if (ProcesoDe(h) == pid && IsWindowVisible(h)) suyas.push_back(h);
  return suyas;
}

// The visible child windows of a class, top to bottom.
std::vector<HWND> Hijas(HWND padre, const std::wstring& clase) {
  std::vector<HWND> todas, encontradas;
  EnumChildWindows(padre, Juntar, reinterpret_cast<LPARAM>(&todas));
  for (HWND h : todas)
    if (IsWindowVisible(h) && lstrcmpiW(ClaseDe(h).c_str(), clase.c_str()) == 0) encontradas.push_back(h);
  std::sort(encontradas.begin(), encontradas.end(), [](HWND x, HWND y) { return Rect(x).top < Rect(y).top; });
  return encontradas;
}

// A left click in the middle of a window, as its own messages.
void Clic(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  const LPARAM p = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(h, WM_MOUSEMOVE, 0, p);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(h, WM_LBUTTONUP, 0, p);
}

void Escribir(HWND h, const std::wstring& texto) {
  for (wchar_t c : texto) PostMessageW(h, WM_CHAR, c, 1);
}

bool Esperar(const std::function<bool()>& condicion, DWORD ms = kEspera) {
  const ULONGLONG fin = GetTickCount64() + ms;
  while (!condicion()) {
    if (GetTickCount64() >= fin) return false;
    Sleep(50);
  }
  return true;
}

// The launcher running from the program folder, ended at the end of the test if it still runs.
class Programa {
 public:
  Programa() = default;
  ~Programa() {
    for (const PROCESS_INFORMATION& p : procesos_) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 1);
      WaitForSingleObject(p.hProcess, 10000);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
  }

  size_t Iniciar() {
    const std::wstring carpeta = Carpeta();
    std::wstring linea = L"\"" + carpeta + L"\\Quenvaro.exe\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, carpeta.c_str(), &inicio, &info))
      return static_cast<size_t>(-1);
    procesos_.push_back(info);
    return procesos_.size() - 1;
  }

  // A visible top-level window of process i with that title (and class, when given).
  HWND Ventana(size_t i, const std::wstring& titulo, const std::wstring& clase = L"") const {
    for (HWND h : VentanasDe(procesos_.at(i).dwProcessId))
      if (TextoDe(h) == titulo && (clase.empty() || ClaseDe(h) == clase)) return h;
    return nullptr;
  }

  HWND EsperarVentana(size_t i, const std::wstring& titulo, const std::wstring& clase = L"") const {
    HWND h = nullptr;
    Esperar([&] { return (h = Ventana(i, titulo, clase)) != nullptr || Termino(i, 0); });
    return h;
  }

  // A visible top-level window of process i that is `ancho` pixels wide.
  HWND VentanaDeAncho(size_t i, int ancho) const {
    for (HWND h : VentanasDe(procesos_.at(i).dwProcessId))
      if (Rect(h).right - Rect(h).left == ancho) return h;
    return nullptr;
  }

  // The visible windows of a class of process i (the program's forms: the sign-in's class).
  std::vector<HWND> Ventanas(size_t i, const std::wstring& clase) const {
    std::vector<HWND> formularios;
    for (HWND h : VentanasDe(procesos_.at(i).dwProcessId))
      if (ClaseDe(h) == clase) formularios.push_back(h);
    return formularios;
  }

  bool Termino(size_t i, DWORD ms) const { return WaitForSingleObject(procesos_.at(i).hProcess, ms) == WAIT_OBJECT_0; }

  DWORD Salida(size_t i) const {
    DWORD codigo = STILL_ACTIVE;
    GetExitCodeProcess(procesos_.at(i).hProcess, &codigo);
    return codigo;
  }

 private:
  std::vector<PROCESS_INFORMATION> procesos_;
};

// The text of a message box and its OK button.
std::wstring TextoDeMensaje(HWND caja) {
  for (HWND h : Hijas(caja, L"Static"))
    if (!TextoDe(h).empty()) return TextoDe(h);
  return L"";
}

void Responder(HWND caja) { PostMessageW(caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

class ProgramaPropio : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Carpeta().empty()) << "run through programa-propio";
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
                NubeLocal::kActualizaciones);
    // The launcher as the installer leaves it: its Apps row with its own digest and size.
    AbrirBaseConfig(Carpeta());
    PruebaLogin::RegistrarLanzador(Carpeta());
    BaseConfig->Cerrar();
  }
  void TearDown() override {
    NubeLocal::QuitarFalla(L"/1/l");
    NubeLocal::QuitarFalla(L"/qnv");
  }

  // Starts the launcher and waits for its sign-in window.
  HWND Abrir(size_t& i) {
    i = programa_.Iniciar();
    return programa_.EsperarVentana(i, kTituloLogin);
  }

  // Types into the sign-in window's two boxes and presses "Aceptar" (the upper button).
  void Entrar(HWND login, const std::wstring& usuario, const std::wstring& clave) {
    const std::vector<HWND> cajas = Hijas(login, L"EDIT");
    ASSERT_EQ(cajas.size(), 2u);
    Escribir(cajas[0], usuario);
    Escribir(cajas[1], clave);
    ASSERT_TRUE(Esperar([&] { return TextoDe(cajas[0]) == usuario && TextoDe(cajas[1]).size() == clave.size(); }));
    PruebaVentanas::GuardarCaptura(login, L"inicio_login");
    Clic(Aceptar(login));
  }

  // The child of the sign-in window at a point of its design (the test display has 96 DPI).
  static HWND HijaEn(HWND login, int x, int y) {
    return ChildWindowFromPointEx(login, POINT{x, y}, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  }
  static HWND Aceptar(HWND login) { return HijaEn(login, 398, 154); }
  static HWND Cancelar(HWND login) { return HijaEn(login, 398, 203); }
  static HWND Recordar(HWND login) { return HijaEn(login, 90, 231); }

  // Signs in as ana and waits for the dock with its items drawn in the colour given; the
  // sign-in window is gone and the program shows no other window. DuranteElInicio acts once the
  // sign-in has begun (it answers a box the sign-in shows).
  HWND HastaElDock(size_t& quenvaro, COLORREF color, const std::function<void()>& duranteElInicio = {}) {
    HWND login = Abrir(quenvaro);
    if (!login) {
      ADD_FAILURE() << "no sign-in window";
      return nullptr;
    }
    const std::wstring claseForm = ClaseDe(login);
    Entrar(login, L"ana", L"ana123");
    if (duranteElInicio) duranteElInicio();
    std::vector<HWND> ventanas;
    if (!Esperar([&] { return (ventanas = programa_.Ventanas(quenvaro, claseForm)).size() == 1 && !IsWindowVisible(login); }) ||
        !Esperar([&] { return PruebaVentanas::MuestraColor(ventanas[0], color); })) {
      ADD_FAILURE() << "no dock" << (programa_.Termino(quenvaro, 0) ? ": the program ended" : "");
      return nullptr;
    }
    return ventanas[0];
  }

  // Leaves through the dock's menu; the question is the next and only message box.
  void SalirDelDock(size_t quenvaro, HWND dock) {
    EXPECT_TRUE(programa_.Ventanas(quenvaro, L"#32770").empty()) << "a message box is open";
    PostMessageW(dock, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(24, 300));
    ASSERT_TRUE(Esperar([&] { return !programa_.Ventanas(quenvaro, L"#32768").empty(); })) << "no menu";
    PostMessageW(dock, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(dock, WM_KEYDOWN, VK_RETURN, 0);
    const HWND pregunta = programa_.EsperarVentana(quenvaro, L"Confirmar", L"#32770");
    ASSERT_TRUE(pregunta) << "no question before leaving";
    EXPECT_EQ(TextoDeMensaje(pregunta), L"Realmente desea salir de Quenvaro");
    EXPECT_EQ(programa_.Ventanas(quenvaro, L"#32770").size(), 1u) << "another message box";
    PostMessageW(pregunta, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    ASSERT_TRUE(programa_.Termino(quenvaro, kEspera)) << "the program did not end";
    EXPECT_EQ(programa_.Salida(quenvaro), 0u);
  }

  Programa programa_;
};

TEST_F(ProgramaPropio, SignsInToTheDockAndRefusesASecondCopy) {
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login) << "no sign-in window";
  const std::wstring claseForm = ClaseDe(login);
  Entrar(login, L"ana", L"ana123");

  // The sign-in window goes and the dock is the program's one window, on the left edge of the
  // monitor, as wide as the dock at 96 DPI, with the user's two groups in their colours.
  ASSERT_TRUE(Esperar([&] { return !IsWindow(login) || !IsWindowVisible(login); })) << "the sign-in stayed";
  std::vector<HWND> ventanas;
  ASSERT_TRUE(Esperar([&] { return (ventanas = programa_.Ventanas(quenvaro, claseForm)).size() == 1; }));
  const HWND dock = ventanas[0];
  RECT trabajo{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
  const RECT r = Rect(dock);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, trabajo.top);
  EXPECT_EQ(r.right - r.left, 48);
  EXPECT_EQ(r.bottom - r.top, trabajo.bottom - trabajo.top);
  EXPECT_TRUE(Esperar([&] { return PruebaVentanas::MuestraColor(dock, RGB(0x1F, 0x6F, 0xEB)) && PruebaVentanas::MuestraColor(dock, RGB(0x2D, 0xA4, 0x4E)); }))
      << "the groups Operación and Administración are not drawn";
  // The first module under the pointer (the dock also follows the real cursor) shows its card.
  SetCursorPos(24, 82);
  PostMessageW(dock, WM_MOUSEMOVE, 0, MAKELPARAM(24, 82));
  EXPECT_TRUE(Esperar([&] { return programa_.VentanaDeAncho(0, 208) != nullptr; })) << "the module's card";
  PruebaVentanas::GuardarCaptura(dock, L"inicio_dock");

  // A second copy of the same program file refuses to start, with its message.
  const size_t segundo = programa_.Iniciar();
  const HWND aviso = programa_.EsperarVentana(segundo, L"Error al ejecutar", L"#32770");
  ASSERT_TRUE(aviso) << "no message from the second copy";
  EXPECT_EQ(TextoDeMensaje(aviso), L"No se pueden abrir dos instancias de Quenvaro");
  EXPECT_TRUE(programa_.Ventanas(segundo, claseForm).empty()) << "the second copy shows no window";
  Responder(aviso);
  ASSERT_TRUE(programa_.Termino(segundo, kEspera));
  EXPECT_EQ(programa_.Salida(segundo), 0u);
  EXPECT_FALSE(programa_.Termino(quenvaro, 0)) << "the first copy runs on";

  // Leaving through the dock's menu, its last entry "Salir completamente", ends the program.
  PostMessageW(dock, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(24, 300));
  ASSERT_TRUE(Esperar([&] { return !programa_.Ventanas(quenvaro, L"#32768").empty(); })) << "no menu";
  PostMessageW(dock, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(dock, WM_KEYDOWN, VK_RETURN, 0);
  const HWND pregunta = programa_.EsperarVentana(quenvaro, L"Confirmar", L"#32770");
  ASSERT_TRUE(pregunta) << "no question before leaving";
  EXPECT_EQ(TextoDeMensaje(pregunta), L"Realmente desea salir de Quenvaro");
  PostMessageW(pregunta, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
  ASSERT_TRUE(programa_.Termino(quenvaro, kEspera)) << "the program did not end";
  EXPECT_EQ(programa_.Salida(quenvaro), 0u);
}

// No launcher catalogue on the update host: the self-check is skipped and the day goes on.
TEST_F(ProgramaPropio, WithoutALauncherCatalogueSigningInReachesTheDock) {
  const int catalogo = NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"estado","estado":404,"cuerpo":"Not Found")");
  size_t quenvaro = 0;
  const HWND dock = HastaElDock(quenvaro, RGB(0x2D, 0xA4, 0x4E));
  ASSERT_TRUE(dock);
  EXPECT_TRUE(PruebaVentanas::MuestraColor(dock, RGB(0x1F, 0x6F, 0xEB)));
  // The host's own catalogue names this launcher too: the dock alone would show either way.
  EXPECT_GT(NubeLocal::VecesServida(catalogo), 0u) << "the sign-in found no catalogue";
  PruebaVentanas::GuardarCaptura(dock, L"inicio_sin_catalogo_dock");
  SalirDelDock(quenvaro, dock);
}

// A module row without its version is left out of the dock; the user's other modules show.
TEST_F(ProgramaPropio, AModuleRowWithoutItsVersionIsLeftOutAndTheDockShows) {
  const int catalogo = NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[]}")");
  NubeLocal::ArmarFalla(L"/qnv", LR"("tipo":"tabla","accion":"Modulos_Usuario_TB","p0":"15",)"
                                 LR"("columnas":["ID_Aplicacion","Nombre","Grupo","Color","Version"],)"
                                 LR"("filas":[["20","Declaraciones","Operación","#1F6FEB"],)"
                                 LR"(["21","Facturación","Administración","#2DA44E","1"]])");
  size_t quenvaro = 0;
  const HWND dock = HastaElDock(quenvaro, RGB(0x2D, 0xA4, 0x4E));
  ASSERT_TRUE(dock);
  EXPECT_FALSE(PruebaVentanas::MuestraColor(dock, RGB(0x1F, 0x6F, 0xEB))) << "the row without a version shows";
  EXPECT_GT(NubeLocal::VecesServida(catalogo), 0u) << "the sign-in read the empty catalogue";
  PruebaVentanas::GuardarCaptura(dock, L"inicio_fila_sin_version_dock");
  SalirDelDock(quenvaro, dock);
}

// The module list cut inside its last row, with the cut length announced, as a transport that
// hands over part of a body as all of it: the dock says it could not read the list and shows its
// tools alone, as when the gateway does not answer, never the modules before the cut; the trace
// names the list's address.
TEST_F(ProgramaPropio, AModuleListCutShortIsSaidAndShowsTheToolsAlone) {
  const int corte = NubeLocal::ArmarFalla(
      L"/qnv", LR"("tipo":"cortada","forma":"largo-cortado","accion":"Modulos_Usuario_TB","p0":"15")");
  TrazaCapturada traza;
  size_t quenvaro = 0;
  // The tools' header shows once the dock has read its list.
  const HWND dock = HastaElDock(quenvaro, RGB(0x2E, 0xCC, 0x40), [&] {
    const HWND aviso = programa_.EsperarVentana(quenvaro, L"Módulos no disponibles", L"#32770");
    ASSERT_TRUE(aviso) << "the dock says the list did not read";
    EXPECT_NE(TextoDeMensaje(aviso).find(L"No se pudo leer la lista de sus módulos"), std::wstring::npos);
    Responder(aviso);
  });
  ASSERT_TRUE(dock);
  EXPECT_GT(NubeLocal::VecesServida(corte), 0u) << "the dock read the cut list";
  EXPECT_FALSE(PruebaVentanas::MuestraColor(dock, RGB(0x2D, 0xA4, 0x4E))) << "Facturación, before the cut, shows";
  EXPECT_FALSE(PruebaVentanas::MuestraColor(dock, RGB(0x1F, 0x6F, 0xEB))) << "Declaraciones, before the cut, shows";
  EXPECT_TRUE(traza.Incluye(L"Tabla sin su cierre: ")) << Estrecho(traza.Texto());
  EXPECT_TRUE(traza.Incluye(L"https://pasarela.quenvaro.test/qnv — Modulos_Usuario_TB")) << Estrecho(traza.Texto());
  PruebaVentanas::GuardarCaptura(dock, L"inicio_modulos_cortados_dock");
  SalirDelDock(quenvaro, dock);
}

// A settings file that opens neither plain nor with the key: the user is told, naming the
// file, and goes on to the dock instead of handing over to the installer.
TEST_F(ProgramaPropio, AnUnreadableSettingsFileIsNamedAndTheDockShows) {
  const std::wstring ini = Carpeta() + L"\\quenvaro.ini";
  const std::string basura(4096, 'q');
  HANDLE h = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD escritos = 0;
  WriteFile(h, basura.data(), static_cast<DWORD>(basura.size()), &escritos, nullptr);
  CloseHandle(h);
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  const std::wstring claseForm = ClaseDe(login);
  Entrar(login, L"ana", L"ana123");
  const HWND aviso = programa_.EsperarVentana(quenvaro, L"Configuración de Quenvaro", L"#32770");
  ASSERT_TRUE(aviso) << (programa_.Termino(quenvaro, 0) ? "the program ended" : "no message");
  EXPECT_NE(LCase(TextoDeMensaje(aviso)).find(LCase(ini)), std::wstring::npos) << Estrecho(TextoDeMensaje(aviso));
  PruebaVentanas::GuardarCaptura(aviso, L"inicio_config_ilegible");
  Responder(aviso);
  std::vector<HWND> ventanas;
  ASSERT_TRUE(Esperar([&] { return (ventanas = programa_.Ventanas(quenvaro, claseForm)).size() == 1 && !IsWindowVisible(login); }));
  ASSERT_TRUE(Esperar([&] { return PruebaVentanas::MuestraColor(ventanas[0], RGB(0x2D, 0xA4, 0x4E)); }));
  PruebaVentanas::GuardarCaptura(ventanas[0], L"inicio_config_ilegible_dock");
  SalirDelDock(quenvaro, ventanas[0]);
}

TEST_F(ProgramaPropio, CancelEndsTheProgramAndKeepsTheClearedBox) {
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  const HWND recordar = Recordar(login);
  ASSERT_EQ(TextoDe(recordar), L"Guardar Contraseña");
  ASSERT_EQ(SendMessageW(recordar, BM_GETCHECK, 0, 0), BST_CHECKED);
  Clic(recordar);
  ASSERT_TRUE(Esperar([&] { return SendMessageW(recordar, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
  Clic(Cancelar(login));
  ASSERT_TRUE(programa_.Termino(quenvaro, kEspera)) << "Cancel did not end the program";
  EXPECT_EQ(programa_.Salida(quenvaro), 0u);

  // The box's state reached the database, which closed after the window unloaded.
  AbrirBaseConfig(Carpeta());
  EXPECT_EQ(CStr(LeerConfig(2, std::wstring())), L"0");
  BaseConfig->Cerrar();
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Monitor", L"Numero"), L"0");
}

TEST_F(ProgramaPropio, EscapeAnywhereCancels) {
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  const HWND clave = Hijas(login, L"EDIT").at(1);
  PostMessageW(clave, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(programa_.Termino(quenvaro, kEspera)) << "Escape did not end the program";
  EXPECT_EQ(programa_.Salida(quenvaro), 0u);
}

// "/1/l" names a newer launcher than the one installed.
void LanzadorDesactualizado() {
  const std::wstring nueva = std::to_wstring(NubeLocal::kVersionPrograma + 1);
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"Nueva versión\",\"c\":[{\"i\":1,\"v\":)" + nueva +
                                     LR"(}],\"e\":1}")");
}

// The sign-in owns the prompt for administrator rights (which Wine does not show), so that
// Windows brings it to the front: the launcher's trace names the window it gave the shell.
TEST_F(ProgramaPropio, AnOutdatedLauncherHandsOverToTheInstaller) {
  ASSERT_TRUE(CopyFileW((App::Path() + L"\\InstaladorPrueba.exe").c_str(), (Carpeta() + L"\\Instalador.exe").c_str(), FALSE));
  LanzadorDesactualizado();
  TrazaCapturada traza;
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  Entrar(login, L"ana", L"ana123");
  ASSERT_TRUE(programa_.Termino(quenvaro, kEspera)) << "the launcher did not end for its update";
  EXPECT_EQ(programa_.Salida(quenvaro), 0u);
  EXPECT_TRUE(traza.Contiene(L"RevisarAPP — Se inicia el instalador — " + Carpeta() +
                             L"\\Instalador.exe — ventana dueña " + std::to_wstring(reinterpret_cast<uintptr_t>(login))))
      << Estrecho(traza.Texto());
  // The installer copy ran from the program folder, without arguments.
  const std::wstring marca = Carpeta() + L"\\instalador.txt";
  ASSERT_TRUE(Esperar([&] { return ExisteRuta(marca); }));
  const std::vector<char> bytes = LeerArchivo(marca);
  EXPECT_EQ(LCase(Utf8ATexto(std::string_view(bytes.data(), bytes.size()))), LCase(Carpeta() + L"|"));
}

// Without the installer copy (an antivirus took it) the sign-in says why it cannot update, and
// that only installing Quenvaro again mends it, and goes on to the dock with the installed
// version; the failure is remembered for the day, so the next start reaches the dock without a
// word.
TEST_F(ProgramaPropio, WithoutTheInstallerAnOutdatedLauncherSaysWhyAndGoesOnToTheDock) {
  LanzadorDesactualizado();
  size_t quenvaro = 0;
  HWND login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  const std::wstring claseForm = ClaseDe(login);
  Entrar(login, L"ana", L"ana123");
  const HWND aviso = programa_.EsperarVentana(quenvaro, L"Actualización de Quenvaro", L"#32770");
  ASSERT_TRUE(aviso) << (programa_.Termino(quenvaro, 0) ? "the program ended" : "no message");
  EXPECT_EQ(TextoDeMensaje(aviso),
            L"Hay una versión nueva de Quenvaro (" + std::to_wstring(NubeLocal::kVersionPrograma + 1) +
                L"), pero no se pudo iniciar su actualizador \"" + Carpeta() +
                L"\\Instalador.exe\": el archivo no existe.\r\n\r\nQuenvaro seguirá con la versión instalada. Instale "
                L"Quenvaro de nuevo con su instalador (Quenvaro_Setup).");
  PruebaVentanas::GuardarCaptura(aviso, L"inicio_sin_instalador");
  Responder(aviso);
  std::vector<HWND> ventanas;
  ASSERT_TRUE(Esperar([&] { return (ventanas = programa_.Ventanas(quenvaro, claseForm)).size() == 1 && !IsWindowVisible(login); }))
      << (programa_.Termino(quenvaro, 0) ? "the program ended" : "no dock");
  ASSERT_TRUE(Esperar([&] { return PruebaVentanas::MuestraColor(ventanas[0], RGB(0x2D, 0xA4, 0x4E)); }));
  PruebaVentanas::GuardarCaptura(ventanas[0], L"inicio_sin_instalador_dock");
  SalirDelDock(quenvaro, ventanas[0]);

  // The next start of the day, with the user and the password remembered.
  login = Abrir(quenvaro);
  ASSERT_TRUE(login);
  Clic(Aceptar(login));
  ASSERT_TRUE(Esperar([&] { return (ventanas = programa_.Ventanas(quenvaro, claseForm)).size() == 1 && !IsWindowVisible(login); }))
      << (programa_.Termino(quenvaro, 0) ? "the program ended" : "no dock");
  ASSERT_TRUE(Esperar([&] { return PruebaVentanas::MuestraColor(ventanas[0], RGB(0x2D, 0xA4, 0x4E)); }));
  SalirDelDock(quenvaro, ventanas[0]);
}

}  // namespace
