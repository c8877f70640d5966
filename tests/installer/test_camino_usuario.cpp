// A new user's two roads through the built programs, each in a Wine prefix and user profile of
// its own (prefijo-nuevo), against the local cloud as it starts for this build, with nothing
// put in place or recorded by hand: the silent install, then the desktop shortcut; the window
// install, then the program its installed copy starts. Each time the sign-in shows, ana signs
// in and the dock appears with no error box on the way.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App.h"
#include "CanalLocal.h"
#include "CarpetaTemporal.h"
#include "Entorno.h"
#include "HostsNube.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "Texto.h"

namespace {

constexpr DWORD kEspera = 90000;

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }
std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }
std::wstring AccesoEscritorio() { return Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk"; }

// The program's cloud host settings point at the local cloud (they have defaults of their own).
void ApuntarALaNubeLocal() {
  for (const HostsNube::Host& host : HostsNube::kTodos) {
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, host.clave, LCase(host.clave) + L".quenvaro.test");
  }
  CanalLocal::ApuntarHost();
}

// The visible message boxes of a process.
std::vector<HWND> Cuadros(DWORD proceso) {
  struct Busqueda {
    DWORD proceso;
    std::vector<HWND> cuadros;
  } busqueda{proceso, {}};
  EnumWindows(
      [](HWND ventana, LPARAM datos) -> BOOL {
        auto& b = *reinterpret_cast<Busqueda*>(datos);
        DWORD suyo = 0;
        GetWindowThreadProcessId(ventana, &suyo);
        wchar_t clase[32] = {};
        GetClassNameW(ventana, clase, 32);
        if (suyo == b.proceso && IsWindowVisible(ventana) && std::wstring(clase) == L"#32770") b.cuadros.push_back(ventana);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&busqueda));
  return busqueda.cuadros;
}

HWND EsperarTitulo(const wchar_t* titulo, DWORD milisegundos) {
  HWND ventana = nullptr;
  PruebaVentanas::BombearHasta([&] {
    ventana = FindWindowW(nullptr, titulo);
    return ventana && IsWindowVisible(ventana);
  }, milisegundos);
  return ventana;
}

// The installed program, once its sign-in shows, signs in as ana and reaches the dock; then
// the user leaves. A box would stop the sign-in where it stands, so the dock shows only when
// none came. Screenshots <nombre>_inicio_de_sesion and <nombre>_dock.
void EntrarHastaElDock(const std::wstring& nombre) {
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(FindWindowW(nullptr, L"Iniciar sesión en Quenvaro"),
                                           nombre + L"_inicio_de_sesion"),
            L"");
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "the dock appeared";
  EXPECT_TRUE(Cuadros(q.Pid()).empty()) << "no error box";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(q.Dock(), nombre + L"_dock"), L"");
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the exit question";
  EXPECT_TRUE(q.Termino(kEspera));
}

void Desinstalar() {
  EXPECT_EQ(EjecutarYEsperar(L"\"" + Instalacion() + L"\\Instalador.exe\" /uninstall /S", App::Path(), kEspera), 0);
  EXPECT_TRUE(PruebaVentanas::BombearHasta([] { return !ExisteRuta(Instalacion()); }, 30000))
      << "nothing of the install folder is left";
}

TEST(CaminoUsuario, ASilentInstallsShortcutSignsInAndReachesTheDock) {
  ApuntarALaNubeLocal();
  ASSERT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path(), kEspera), 0);
  // The shell opens the shortcut as a double click does: its target in its working folder.
  const HINSTANCE abierto = ShellExecuteW(nullptr, L"open", AccesoEscritorio().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_GT(reinterpret_cast<INT_PTR>(abierto), 32) << "the desktop shortcut opens";
  EntrarHastaElDock(L"camino_silencioso");
  Desinstalar();
}

TEST(CaminoUsuario, AWindowInstallStartsAProgramThatSignsInAndReachesTheDock) {
  ApuntarALaNubeLocal();
  // Run from a download folder of its own, as a downloaded setup program is.
  CarpetaTemporal descargas;
  const std::wstring setup = descargas / L"Quenvaro_Setup.exe";
  ASSERT_TRUE(CopyFileW(Build(L"Quenvaro_Setup.exe").c_str(), setup.c_str(), FALSE));
  std::wstring linea = L"\"" + setup + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, descargas.Ruta().c_str(), &inicio,
                             &info));
  CloseHandle(info.hThread);
  const HWND instalando = EsperarTitulo(L"Instalando Quenvaro", kEspera);
  ASSERT_TRUE(instalando) << "the installer's window in install mode";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(instalando, L"camino_ventana_bienvenida"), L"");
  // "Agregar acceso directo al escritorio", then "Instalar en este computador".
  POINT casilla{240, 261};
  const HWND chk = PruebaVentanas::HijaEn(instalando, casilla);
  SendMessageW(chk, BM_CLICK, 0, 0);
  ASSERT_EQ(SendMessageW(chk, BM_GETCHECK, 0, 0), BST_CHECKED) << "the desktop-shortcut box";
  PruebaVentanas::ClicEn(instalando, 333, 228);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, kEspera), WAIT_OBJECT_0) << "the setup ends once its copy runs";
  CloseHandle(info.hProcess);
  EntrarHastaElDock(L"camino_ventana");
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  Desinstalar();
}

}  // namespace
