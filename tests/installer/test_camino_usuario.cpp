// A new user's roads through the built programs, each in a Wine prefix and user profile of
// its own (prefijo-nuevo), against the local cloud as it starts for this build, with nothing
// put in place or recorded by hand: the silent install, then the desktop shortcut; the window
// install, then the program its installed copy starts. Each time the sign-in shows, ana signs
// in and the dock appears with no error box on the way. Then ana's work day: each of her
// modules, which the cloud publishes for the demo agency, opens from the dock. And the first
// seconds at the dock: a click as soon as it shows is not lost, internal staff get their whole
// administration, and the first sign-in fetches nothing the setup installed.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "BaseConfig.h"
#include "CaminoInstalado.h"
#include "CarpetaTemporal.h"
#include "DockPrueba.h"
#include "Entorno.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "Texto.h"
#include "VistaOpciones.h"
#include "modApps.h"

namespace {

using namespace CaminoInstalado;

// The user leaves through the dock's menu and answers its question; the program ends.
void SalirDelDock(Quenvaro& q) {
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the exit question";
  EXPECT_TRUE(q.Termino(kEspera));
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
  EXPECT_TRUE(PruebaVentanas::CuadrosDe(q.Pid()).empty()) << "no error box";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(q.Dock(), nombre + L"_dock"), L"");
  ASSERT_NO_FATAL_FAILURE(SalirDelDock(q));
}

void Desinstalar() {
  EXPECT_EQ(EjecutarYEsperar(L"\"" + Instalacion() + L"\\Instalador.exe\" /uninstall /S", App::Path(), kEspera), 0);
  EXPECT_TRUE(EsperarOContar([] { return !ExisteRuta(Instalacion()); }, "the install folder's removal", 30000))
      << "nothing of the install folder is left";
}

// Each road runs on the local cloud. The programs it starts (the setup, the copy that runs it, the
// program the shortcut opens) trace to one file, which a wait that fails shows.
class CaminoUsuario : public testing::Test {
 protected:
  void SetUp() override { ApuntarALaNubeLocal(); }

 private:
  TrazaCapturada traza_;
};

TEST_F(CaminoUsuario, ASilentInstallsShortcutSignsInAndReachesTheDock) {
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  EntrarHastaElDock(L"camino_silencioso");
  Desinstalar();
}

TEST_F(CaminoUsuario, AWindowInstallStartsAProgramThatSignsInAndReachesTheDock) {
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
  const HWND instalando = EsperarTituloOContar(L"Instalando Quenvaro", kEspera);
  ASSERT_TRUE(instalando) << "the installer's window in install mode";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(instalando, L"camino_ventana_bienvenida"), L"");
  // "Agregar acceso directo al escritorio", then "Instalar en este computador".
  POINT casilla{240, 261};
  const HWND chk = PruebaVentanas::HijaEn(instalando, casilla);
  SendMessageW(chk, BM_CLICK, 0, 0);
  ASSERT_EQ(SendMessageW(chk, BM_GETCHECK, 0, 0), BST_CHECKED) << "the desktop-shortcut box";
  PruebaVentanas::ClicEn(instalando, 333, 228);
  EXPECT_TRUE(EsperarOContar([&] { return WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; },
                             "the setup ends once its copy runs", kEspera));
  CloseHandle(info.hProcess);
  EntrarHastaElDock(L"camino_ventana");
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  Desinstalar();
}

// ana's modules, top to bottom in her dock: the gateway orders them by group, "Administración"
// (Facturación) above "Operación" (Declaraciones, Inventario).
struct ModuloDeAna {
  int32_t id;
  const wchar_t* nombre;    // the dock's label, which the module's window shows
  const wchar_t* programa;  // its program file's name without ".exe"
  int item;
  int grupo;    // group headers above its own
  int version;  // as the cloud publishes it when it starts
};

constexpr ModuloDeAna kModulosDeAna[] = {
    {21, L"Facturación", L"Facturacion", 0, 0, 1},
    {20, L"Declaraciones", L"Declaraciones", 1, 1, 3},
    {22, L"Inventario", L"Inventario", 2, 1, 2},
};

// ana's session as the dock sends it: "CMD|<key>|0|<user>|<agency>|<user type>|<profile level>".
constexpr wchar_t kSesionDeAna[] = L"|0|15|7|2|";

// The dock's colours: a download's bar under the item's icon, the ready module's dot.
constexpr COLORREF kBarra = RGB(0x7C, 0x6D, 0xFA);
constexpr COLORREF kPuntoListo = RGB(0x2E, 0xCC, 0x40);

std::wstring Archivo(const ModuloDeAna& m) { return std::wstring(m.programa) + L".exe.7z"; }

// The module's archive comes slowly (a fault on this module's path, served once), so that the
// dock shows the download long enough to be seen.
class DescargaLenta : public NubeLocal::FallaArmada {
 public:
  explicit DescargaLenta(const ModuloDeAna& m)
      : FallaArmada(L"/descargas/demo/" + Archivo(m), L"\"tipo\":\"lento\",\"archivo\":\"demo/" + Archivo(m) +
                                                         L"\",\"pieza\":16384,\"pausa\":100,\"veces\":1") {}

  // Whether the download came through this fault: a fast one may show the same bar.
  bool Servida() const { return Veces() == 1; }
};

// A module published anew goes back to the version the cloud started with.
class VersionDeInicio {
 public:
  explicit VersionDeInicio(const ModuloDeAna& m) : m_(m) {}
  ~VersionDeInicio() {
    try {
      NubeLocal::PublicarDemo(m_.id, m_.version);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the cloud kept the newer version: " << e.what();
    }
  }
  VersionDeInicio(const VersionDeInicio&) = delete;
  VersionDeInicio& operator=(const VersionDeInicio&) = delete;

 private:
  const ModuloDeAna& m_;
};

// The dock as the screen shows it has the download's bar in the item's row (the hover stripe at
// the very edge has its colour too), and the card beside the row has its border and bar. The
// download runs on the dock's thread, so the screenshots send the dock nothing.
bool MuestraDescarga(const Quenvaro& q, const ModuloDeAna& m, MapaBits& pantalla, MapaBits& tarjeta) {
  pantalla = PruebaVentanas::CapturaDeLaPantalla(q.Dock());
  RECT fila = q.RectanguloDeItem(m.item, m.grupo);
  fila.left = 4;
  fila.right -= 4;
  if (!PruebaVentanas::MuestraColorEn(pantalla, fila, kBarra)) return false;
  RECT dock;
  GetWindowRect(q.Dock(), &dock);
  MapWindowPoints(q.Dock(), nullptr, reinterpret_cast<POINT*>(&fila), 2);
  tarjeta = PruebaVentanas::CapturaDeLaPantalla(RECT{dock.right + 1, fila.top - 20, dock.right + 240, fila.bottom + 20});
  return PruebaVentanas::MuestraColorEn(tarjeta, RECT{0, 0, LONG_MAX, LONG_MAX}, kBarra);
}

// The item's dot of a ready module, at the bottom of its row.
bool MuestraListo(const Quenvaro& q, const ModuloDeAna& m) {
  const RECT fila = q.RectanguloDeItem(m.item, m.grupo);
  const LONG medio = fila.right / 2;
  return PruebaVentanas::MuestraColorEn(PruebaVentanas::Captura(q.Dock()),
                                        RECT{medio - 4, fila.bottom - 8, medio + 4, fila.bottom}, kPuntoListo);
}

// Lets messages run until condicion holds (true); a message box of the program ends the wait
// at once, with its text in `cuadro`. A wait that times out says why it waited (que).
bool EsperarSinCuadros(const Quenvaro& q, const std::function<bool()>& condicion, const std::string& que,
                       std::wstring& cuadro) {
  bool cumplida = false;
  EsperarOContar([&] {
    const std::vector<HWND> cuadros = PruebaVentanas::CuadrosDe(q.Pid());
    if (!cuadros.empty()) {
      cuadro = TextoDelCuadro(cuadros.front());
      return true;
    }
    cumplida = condicion();
    return cumplida;
  }, que, kEspera);
  return cumplida;
}

std::wstring Log(const ModuloDeAna& m) { return LogModPrueba(Instalacion(), m.programa); }

// The latest run's lines of the module's log, from its "VERSION" line on.
std::wstring UltimaEjecucion(const ModuloDeAna& m) {
  const std::wstring log = Log(m);
  const size_t inicio = log.rfind(L"VERSION ");
  return inicio == std::wstring::npos ? L"" : log.substr(inicio);
}

// A number of the dock's arguments in a module's "ARGS" line: "/wx=", "/ww=", ...
long Argumento(const std::wstring& ejecucion, const std::wstring& nombre) {
  const size_t p = ejecucion.find(L" /" + nombre + L"=");
  return p == std::wstring::npos ? -1 : std::wcstol(ejecucion.c_str() + p + nombre.size() + 3, nullptr, 10);
}

// A click on the module's item installs it (or its newer version) with the download's bar on
// the item, starts it in the dock's rectangle with ana's session, and the item shows it ready.
// Screenshots <captura>_instalando (the dock) and <captura> (the module).
void AbrirModulo(Quenvaro& q, const ModuloDeAna& m, int version, const std::wstring& captura) {
  const std::wstring v = std::to_wstring(version);
  std::wstring cuadro;
  {
    DescargaLenta lenta(m);
    q.Pulsar(m.item, m.grupo);
    MapaBits pantalla, tarjeta;
    const bool muestra =
        EsperarSinCuadros(q, [&] { return MuestraDescarga(q, m, pantalla, tarjeta); }, "the download's bar", cuadro);
    EXPECT_NE(PruebaVentanas::GuardarMapa(pantalla, captura + L"_instalando"), L"");
    if (tarjeta) {
      EXPECT_NE(PruebaVentanas::GuardarMapa(tarjeta, captura + L"_instalando_tarjeta"), L"");
    }
    ASSERT_TRUE(muestra) << "the item and its card show the download; message box: " << Estrecho(cuadro);
    ASSERT_TRUE(EsperarSinCuadros(q, [&] { return UltimaEjecucion(m).starts_with(L"VERSION " + v + L"\r\n"); },
                                  "the module's start at its version", cuadro))
        << "the new program runs; message box: " << Estrecho(cuadro) << "; log: " << Estrecho(Log(m));
    EXPECT_TRUE(lenta.Servida()) << "the archive came slowly";
  }
  const std::wstring cmd = L"RECIBIDO CMD|" + std::wstring(m.programa) + kSesionDeAna;
  ASSERT_TRUE(EsperarSinCuadros(q, [&] { return UltimaEjecucion(m).find(cmd) != std::wstring::npos; },
                                "the module's session from the dock", cuadro))
      << "the module announced itself and got ana's session; message box: " << Estrecho(cuadro) << "; log: "
      << Estrecho(Log(m));
  const std::wstring titulo = std::wstring(m.nombre) + L" — versión " + v;
  const HWND ventana = FindWindowW(L"QuenvaroModPrueba", titulo.c_str());
  ASSERT_TRUE(ventana && IsWindowVisible(ventana)) << Estrecho(titulo);
  const std::wstring ejecucion = UltimaEjecucion(m);
  EXPECT_EQ(Argumento(ejecucion, L"dock"), static_cast<long>(reinterpret_cast<INT_PTR>(q.Dock())));
  RECT r;
  GetWindowRect(ventana, &r);
  EXPECT_EQ(r.left, Argumento(ejecucion, L"wx")) << Estrecho(ejecucion);
  EXPECT_EQ(r.top, Argumento(ejecucion, L"wy"));
  EXPECT_EQ(r.right - r.left, Argumento(ejecucion, L"ww"));
  EXPECT_EQ(r.bottom - r.top, Argumento(ejecucion, L"wh"));
  EXPECT_TRUE(EsperarOContar([&] { return MuestraListo(q, m); }, "the item's ready dot", kEspera))
      << "the item shows it ready";
  EXPECT_TRUE(PruebaVentanas::CuadrosDe(q.Pid()).empty()) << "no message box";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(ventana, captura), L"");
}

// The module's own "Cerrar" button, as the user closes it; its program ends.
void Cerrar(const ModuloDeAna& m, int version) {
  const std::wstring titulo = std::wstring(m.nombre) + L" — versión " + std::to_wstring(version);
  const HWND ventana = FindWindowW(L"QuenvaroModPrueba", titulo.c_str());
  ASSERT_TRUE(ventana);
  const HWND boton = FindWindowExW(ventana, nullptr, L"Button", L"Cerrar");
  ASSERT_TRUE(boton);
  SendMessageW(boton, BM_CLICK, 0, 0);
  const std::wstring exe = std::wstring(m.programa) + L".exe";
  ASSERT_TRUE(EsperarOContar([&] { return !ProcesoCorriendo(exe); }, "the end of " + Estrecho(exe), kEspera))
      << "the module ended";
}

TEST_F(CaminoUsuario, AnasModulesInstallAndOpenFromTheDock) {
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "the dock appeared";
  // The items are there once the first one's card shows.
  ASSERT_TRUE(q.EsperarTarjeta(0));

  for (const ModuloDeAna& m : kModulosDeAna) {
    SCOPED_TRACE(Estrecho(m.nombre));
    ASSERT_NO_FATAL_FAILURE(AbrirModulo(q, m, m.version, L"modulo_demo_" + std::wstring(m.programa)));
  }
  EXPECT_NE(PruebaVentanas::GuardarCaptura(q.Dock(), L"modulo_demo_dock"), L"");

  // A newer Declaraciones on the cloud: closed, then the next click updates it.
  const ModuloDeAna& declaraciones = kModulosDeAna[1];
  VersionDeInicio restaurar(declaraciones);
  ASSERT_NO_FATAL_FAILURE(Cerrar(declaraciones, declaraciones.version));
  NubeLocal::PublicarDemo(declaraciones.id, declaraciones.version + 1);
  ASSERT_NO_FATAL_FAILURE(AbrirModulo(q, declaraciones, declaraciones.version + 1, L"modulo_demo_actualizado"));

  // The modules run until the dock closes.
  ASSERT_NO_FATAL_FAILURE(SalirDelDock(q));
  for (const ModuloDeAna& m : kModulosDeAna) {
    const std::wstring exe = std::wstring(m.programa) + L".exe";
    EXPECT_TRUE(EsperarOContar([&] { return !ProcesoCorriendo(exe); }, "the end of " + Estrecho(exe), kEspera));
  }
  Desinstalar();
}

// ana clicks her first module as soon as the dock shows: the click installs it (the cloud is
// asked for its archive) and opens it. Screenshots primer_clic_dock and primer_clic (the module).
TEST_F(CaminoUsuario, AClickOnAModuleAsSoonAsTheDockShowsOpensIt) {
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";
  const ModuloDeAna& m = kModulosDeAna[0];
  std::wstring cuadro;
  {
    DescargaLenta descarga(m);
    ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
    ASSERT_TRUE(q.EsperarDock(kEspera)) << "the dock appeared";
    q.Pulsar(m.item, m.grupo);
    EXPECT_NE(PruebaVentanas::GuardarCaptura(q.Dock(), L"primer_clic_dock"), L"");
    const std::wstring version = L"VERSION " + std::to_wstring(m.version) + L"\r\n";
    ASSERT_TRUE(
        EsperarSinCuadros(q, [&] { return UltimaEjecucion(m).starts_with(version); }, "the module's start", cuadro))
        << "the module runs; message box: " << Estrecho(cuadro) << "; log: " << Estrecho(Log(m));
    EXPECT_TRUE(descarga.Servida()) << "the cloud was asked for the module's archive";
  }
  const std::wstring titulo = std::wstring(m.nombre) + L" — versión " + std::to_wstring(m.version);
  const HWND ventana = EsperarVentanaOContar(
      [&](HWND v) {
        return PruebaVentanas::ClaseDe(v) == L"QuenvaroModPrueba" && PruebaVentanas::TituloDe(v) == titulo;
      },
      "the module's window \"" + Estrecho(titulo) + "\"", kEspera);
  EXPECT_TRUE(ventana) << Estrecho(titulo);
  EXPECT_NE(PruebaVentanas::GuardarCaptura(ventana, L"primer_clic"), L"");
  ASSERT_NO_FATAL_FAILURE(SalirDelDock(q));
  const std::wstring exe = std::wstring(m.programa) + L".exe";
  EXPECT_TRUE(EsperarOContar([&] { return !ProcesoCorriendo(exe); }, "the end of " + Estrecho(exe), kEspera));
  Desinstalar();
}

// soporte (internal staff) opens the administration from the dock's bottom strip as soon as
// the dock shows, and gets all six pages. Screenshot primer_clic_soporte.
TEST_F(CaminoUsuario, InternalStaffOpeningTheAdministrationAsSoonAsTheDockShowsGetAllSixPages) {
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";
  ASSERT_TRUE(q.Entrar(L"soporte", L"soporte123"));
  ASSERT_TRUE(q.EsperarDock(kEspera)) << "the dock appeared";
  q.PulsarPie();
  const HWND opciones = q.EsperarTitulo(VistaOpciones::kTitulo, kEspera);
  ASSERT_TRUE(opciones) << "the administration window showed";
  std::vector<std::pair<int, int>> pestanas;
  ASSERT_TRUE(VistaOpciones::EsperarEnSuSitio(opciones, kEspera, pestanas)) << "the window shows in its place";
  EXPECT_NE(PruebaVentanas::GuardarCaptura(opciones, L"primer_clic_soporte"), L"");
  EXPECT_EQ(pestanas.size(), 6u) << "\"Contraseña\", \"Usuarios\", \"Permisos\", \"Grupos\", \"Textos\", \"Tarifas\"";
  EXPECT_TRUE(PruebaVentanas::CuadrosDe(q.Pid()).empty()) << "no message box";
  ASSERT_NO_FATAL_FAILURE(SalirDelDock(q));
  Desinstalar();
}

// The launcher's catalogue as the cloud publishes it for this build, served to this run's
// programs alone: that the sign-in read it shows that the run's requests are the ones counted.
class CatalogoDelLanzador : public NubeLocal::FallaArmada {
 public:
  CatalogoDelLanzador()
      : FallaArmada(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"Quenvaro\",\"c\":[{\"i\":1,\"v\":)" +
                                 std::to_wstring(NubeLocal::kVersionPrograma) + LR"(},{\"i\":)" +
                                 std::to_wstring(NubeLocal::kIdVirtual) + LR"(,\"v\":)" +
                                 std::to_wstring(NubeLocal::kVersionVirtual) + LR"(}],\"e\":1}")") {}

  bool Servido() const { return Veces() > 0; }
};

// The archive of "virtual.dll" as the cloud publishes it, its requests by this run counted.
class ArchivoVirtual : public NubeLocal::FallaArmada {
 public:
  ArchivoVirtual()
      : FallaArmada(L"/descargas/programas/virtual.dll.7z",
                    LR"("tipo":"lento","archivo":"programas/virtual.dll.7z","pieza":1048576,"pausa":0)") {}

  size_t Descargas() const { return Veces(); }
};

// The setup installs "virtual.dll" and records it as the launcher's catalogue lists it: the
// first sign-in, whose program has loaded that library, finds it current and fetches nothing.
TEST_F(CaminoUsuario, TheFirstSignInAfterASilentInstallDoesNotDownloadVirtualDllAgain) {
  CatalogoDelLanzador catalogo;
  ArchivoVirtual virtualDll;
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";
  {
    AbrirBaseConfig(Instalacion());
    std::wstring nombre;
    EXPECT_TRUE(AppAlDia(NubeLocal::kIdVirtual, NubeLocal::kVersionVirtual, nombre, Instalacion()))
        << "the setup recorded virtual.dll as the catalogue lists it";
    BaseConfig->Cerrar();
  }
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "the dock appeared";
  EXPECT_TRUE(PruebaVentanas::CuadrosDe(q.Pid()).empty()) << "no message box";
  ASSERT_TRUE(catalogo.Servido()) << "the sign-in checked the launcher's catalogue";
  EXPECT_EQ(virtualDll.Descargas(), 0u) << "virtual.dll was downloaded again";
  ASSERT_NO_FATAL_FAILURE(SalirDelDock(q));
  Desinstalar();
}

}  // namespace
