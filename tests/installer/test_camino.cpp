// The whole road, in a Wine prefix and user profile of their own (prefijo-nuevo), driven from
// this process: Quenvaro_Setup.exe installs through its window, "Instalador.exe" brings the
// catalogue's components up to date and starts Quenvaro.exe, the user signs in, opens the test
// work module and gets a notification; a new launcher version is published, the launcher hands
// over to the installer once and comes back current; then the user leaves and the installation
// is removed silently.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "App.h"
#include "BaseConfig.h"
#include "CanalLocal.h"
#include "CarpetaTemporal.h"
#include "DockPrueba.h"
#include "Entorno.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "SHA256.h"
#include "Settings.h"
#include "Texto.h"
#include "modApps.h"

using namespace PruebaVentanas;

namespace {

constexpr DWORD kEspera = 90000;
constexpr int32_t kModulo = 5980;
constexpr int32_t kVirtual = 5990;
constexpr int32_t kVersionNueva = 30;

std::wstring Datos(const std::wstring& nombre) { return App::Path() + L"\\testdata\\camino\\" + nombre; }

std::wstring Texto(const std::wstring& ruta) {
  const std::vector<char> bytes = LeerArchivo(ruta);
  return Utf8ATexto(std::string_view(bytes.data(), bytes.size()));
}

// Serves the road's documents in place of the seed's while it lives.
class DocumentosDelCamino {
 public:
  DocumentosDelCamino() {
    actual_ = NubeLocal::ArmarFalla(L"/1/l", Texto(Datos(L"catalogo-actual.txt")));
    NubeLocal::ArmarFalla(L"/1/v", Texto(Datos(L"manifiesto-1.txt")));
    NubeLocal::ArmarFalla(L"/" + std::to_wstring(kVirtual) + L"/v", Texto(Datos(L"manifiesto-virtual.txt")));
  }
  ~DocumentosDelCamino() {
    NubeLocal::QuitarFalla(L"/1/l");
    NubeLocal::QuitarFalla(L"/1/v");
    NubeLocal::QuitarFalla(L"/" + std::to_wstring(kVirtual) + L"/v");
  }
  void PublicarVersionNueva() { NubeLocal::ArmarFalla(L"/1/l", Texto(Datos(L"catalogo-nuevo.txt"))); }
  // The seed's catalogue also names the installer's version and the component: only the served
  // road's catalogue shows that the update read it.
  bool CatalogoActualServido() const { return NubeLocal::VecesServida(actual_) > 0; }

 private:
  int actual_ = 0;
};

constexpr wchar_t kActualizando[] = L"Actualizando Quenvaro";
constexpr wchar_t kInicioDeSesion[] = L"Iniciar sesión en Quenvaro";

// The installer's window in update mode or, when it came and went between two looks (it has
// nothing to download), the sign-in it started, other than salvo: the first of them that shows.
HWND EsperarActualizacionOInicio(HWND salvo = nullptr) {
  return EsperarVentanaOContar([&](HWND v) {
    const std::wstring titulo = TituloDe(v);
    return titulo == kActualizando || (titulo == kInicioDeSesion && v != salvo);
  }, "the installer's update window or the sign-in it starts", kEspera);
}

std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }

size_t Descargas(const std::wstring& archivo) {
  const std::wstring r = NubeLocal::Registro(L"/descargas/" + archivo);
  size_t n = 0;
  for (size_t p = r.find(L"\"metodo\""); p != std::wstring::npos; p = r.find(L"\"metodo\"", p + 1)) ++n;
  return n;
}

bool AlDia(int32_t id, int32_t version) {
  AbrirBaseConfig(Instalacion());
  std::wstring nombre;
  const bool al = AppAlDia(id, version, nombre, Instalacion());
  BaseConfig->Cerrar();
  return al;
}

bool Iniciar(const std::wstring& programa) {
  std::wstring linea = L"\"" + programa + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, Instalacion().c_str(), &inicio, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

TEST(Camino, FromTheInstallerWindowToAWorkingModuleAndBack) {
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
              NubeLocal::kActualizaciones);
  CanalLocal::ApuntarHost();
  // The installed program's trace, which the copies the installer starts inherit.
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", (Instalacion() + L"\\traza.txt").c_str());
  const std::wstring usuario = NombreUnico(L"camino");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  NubeLocal::PublicarModPruebaPara(kModulo, 1, idUsuario);
  DocumentosDelCamino documentos;

  // The installer's window, run from a folder of its own as a downloaded setup is (beside
  // "base.dll" it would update that folder): "Instalar en este computador" with the shortcut.
  CarpetaTemporal descargas;
  ASSERT_TRUE(CopyFileW((App::Path() + L"\\Quenvaro_Setup.exe").c_str(), (descargas / L"Quenvaro_Setup.exe").c_str(), FALSE));
  ProgramaIniciado setup(L"\"" + (descargas / L"Quenvaro_Setup.exe") + L"\"", descargas.Ruta());
  ASSERT_TRUE(setup.Inicio()) << "error " << setup.ErrorAlIniciar();
  const HWND instalando = EsperarTituloOContar(L"Instalando Quenvaro", kEspera);
  ASSERT_TRUE(instalando) << "the installer's window in install mode";
  GuardarCaptura(instalando, L"camino_instalador_bienvenida");
  POINT casilla{240, 261};
  HWND chk = HijaEn(instalando, casilla);
  SendMessageW(chk, BM_CLICK, 0, 0);
  ASSERT_EQ(SendMessageW(chk, BM_GETCHECK, 0, 0), BST_CHECKED) << "the desktop-shortcut box";
  ClicEn(instalando, 333, 228);
  ASSERT_TRUE(setup.Termino(kEspera)) << "the setup ends once the copy runs";

  // The setup installed virtual.dll with its row: the installed copy in update mode finds it
  // current, downloads nothing and starts the main program.
  const HWND actualizando = EsperarActualizacionOInicio();
  ASSERT_TRUE(actualizando) << "the installed copy runs";
  if (TituloDe(actualizando) == kActualizando) GuardarCaptura(actualizando, L"camino_instalador_actualizando");
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "Quenvaro.exe started by Instalador.exe";
  EXPECT_TRUE(ExisteArchivo(Instalacion() + L"\\virtual.dll"));
  EXPECT_EQ(Descargas(L"virtual.dll.7z"), 0u);
  EXPECT_TRUE(AlDia(kVirtual, NubeLocal::kVersionVirtual));
  EXPECT_TRUE(documentos.CatalogoActualServido());
  EXPECT_TRUE(ExisteArchivo(Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk"));

  // Sign in, open the test module, a notification.
  ASSERT_TRUE(q.IniciarSesion(usuario, L"clave123")) << "the dock appeared";
  GuardarCaptura(q.Dock(), L"camino_dock");
  ASSERT_TRUE(q.EsperarTarjeta(0));
  q.Pulsar(0);
  const std::wstring cmd = L"RECIBIDO CMD|ModPrueba|0|" + std::to_wstring(idUsuario) + L"|7|2|0";
  ASSERT_TRUE(EsperarEnLog(q.Carpeta(), cmd, kEspera)) << Estrecho(LogModPrueba(q.Carpeta()));
  ASSERT_TRUE(q.EsperarCanal(kEspera));
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"noti\\\",\\\"titulo\\\":\\\"Declaración aceptada\\\",\\\"mensaje\\\":\\\"DIAN aceptó la 1234\\\"}\"");
  const HWND toast = q.EsperarVentana([](const RECT& r) { return r.right - r.left == 300; }, 30000);
  ASSERT_TRUE(toast) << "the notification's toast";
  EXPECT_TRUE(EsperarOContar([&] { return Quenvaro::ToastEnSuSitio(toast); }, "the end of the toast's slide", 30000));
  GuardarCaptura(toast, L"camino_notificacion");

  // A new launcher version: leaving and starting again, the sign-in's check hands over to the
  // installer once, which replaces the program and starts it; it then finds itself current.
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the exit question";
  ASSERT_TRUE(q.Termino(kEspera));
  ASSERT_TRUE(EsperarOContar([] { return !ProcesoCorriendo(L"ModPrueba.exe"); }, "the end of ModPrueba.exe with the dock",
                             kEspera));
  documentos.PublicarVersionNueva();
  ASSERT_TRUE(Iniciar(Instalacion() + L"\\Quenvaro.exe"));
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera));
  const HWND login = FindWindowW(nullptr, kInicioDeSesion);
  ASSERT_TRUE(q.Entrar(usuario, L"clave123"));
  ASSERT_TRUE(q.Termino(kEspera)) << "the outdated launcher ended for its update";
  const HWND entrega = EsperarActualizacionOInicio(login);
  ASSERT_TRUE(entrega) << "the launcher handed over to the installer";
  if (TituloDe(entrega) == kActualizando) GuardarCaptura(entrega, L"camino_entrega_al_instalador");
  ASSERT_TRUE(EsperarVentanaOContar([&](HWND v) { return v != login && TituloDe(v) == kInicioDeSesion; },
                                    "the sign-in of the new launcher", kEspera))
      << "the installer started the new launcher";
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera));
  EXPECT_EQ(CalcularSHA256(Instalacion() + L"\\Quenvaro.exe"), CalcularSHA256(Datos(L"programa-nuevo.exe")));
  EXPECT_TRUE(AlDia(1, kVersionNueva));
  ASSERT_TRUE(q.IniciarSesion(usuario, L"clave123")) << "the new launcher found itself current";
  EXPECT_EQ(Descargas(L"Quenvaro.exe.7z"), 1u) << "one hand-over";
  GuardarCaptura(q.Dock(), L"camino_dock_tras_actualizar");

  // Leaving; the installer started again finds everything current and downloads nothing.
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera));
  ASSERT_TRUE(q.Termino(kEspera));
  ASSERT_TRUE(Iniciar(Instalacion() + L"\\Instalador.exe"));
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the installer started the launcher at once";
  EXPECT_EQ(Descargas(L"Quenvaro.exe.7z"), 1u);
  EXPECT_EQ(Descargas(L"virtual.dll.7z"), 0u);
  PostMessageW(FindWindowW(nullptr, kInicioDeSesion), WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(q.Termino(kEspera));

  // The silent uninstall removes it all.
  EXPECT_EQ(EjecutarYEsperar(L"\"" + Instalacion() + L"\\Instalador.exe\" /uninstall /S", App::Path(), kEspera), 0);
  EXPECT_TRUE(EsperarOContar([] { return !ExisteArchivo(Instalacion()); }, "the install folder's removal", 30000));
  EXPECT_FALSE(ExisteArchivo(Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk"));
}

}  // namespace
