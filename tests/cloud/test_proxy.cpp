// Proxy discovery: each way of the user's Internet settings, seen in the proxy's own log.
#include <gtest/gtest.h>

#include <string>

#include "CarpetaTemporal.h"
#include "Formularios.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "Veces.h"
#include "cInternet.h"

namespace {

const std::string kConexionAlmacen = "CONNECT almacen.quenvaro.test:443";

std::string Texto(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

struct Modo {
  const char* nombre;
  NubeLocal::ModoProxy modo;
  bool porProxy;
  std::vector<std::string> trazas;  // lines the session must trace (UTF-8)
  std::vector<std::string> ausentes;  // and must not
};

}  // namespace

// The settings belong to the whole prefix: they go again however the test ends.
struct ConfiguracionProxyDeLaPrueba {
  ConfiguracionProxyDeLaPrueba() = default;
  ConfiguracionProxyDeLaPrueba(const ConfiguracionProxyDeLaPrueba&) = delete;
  ConfiguracionProxyDeLaPrueba& operator=(const ConfiguracionProxyDeLaPrueba&) = delete;
  ~ConfiguracionProxyDeLaPrueba() { NubeLocal::QuitarConfiguracionProxy(); }
};

// One test walks through every setting in turn: the settings belong to the whole prefix.
TEST(Proxy, EachSettingChoosesItsRoute) {
  const ConfiguracionProxyDeLaPrueba configuracion;
  const std::string pac = "http://pac.quenvaro.test:8080/proxy.pac";
  const std::string directo = "http://pac.quenvaro.test:8080/directo.pac";
  const std::vector<Modo> modos = {
      {"explícito", NubeLocal::ModoProxy::Explicito, true, {"cInternet — Proxy explícito: 127.88.0.1:3128"}, {"PAC"}},
      {"PAC", NubeLocal::ModoProxy::Pac, true,
       {"cInternet — Proxy PAC: " + pac, "cInternet — Proxy via PAC: 127.88.0.1:3128"}, {}},
      {"PAC que dice DIRECT", NubeLocal::ModoProxy::PacDirecto, false, {"cInternet — Proxy PAC: " + directo},
       {"via PAC"}},
      {"lista y PAC", NubeLocal::ModoProxy::ExplicitoYPac, true, {"cInternet — Proxy explícito: 127.88.0.1:3128"},
       {"PAC"}},
      {"auto-detección sin WPAD", NubeLocal::ModoProxy::AutoDetectar, false, {}, {"Proxy", "Sin proxy"}},
      {"directo", NubeLocal::ModoProxy::Directo, false, {"cInternet — Sin proxy — conexión directa"}, {"Proxy"}},
  };
  for (const Modo& m : modos) {
    SCOPED_TRACE(m.nombre);
    CarpetaTemporal carpeta;
    SetEnvironmentVariableW(L"QUENVARO_TRAZA", (carpeta / L"traza.txt").c_str());
    NubeLocal::ConfigurarProxy(m.modo);
    const size_t antes = Veces(NubeLocal::RegistroDelProxy(), kConexionAlmacen);

    cInternet c;
    c.Iniciar(NubeLocal::kAlmacen, L"");
    // No kept-alive connection may carry the next step's request past the proxy.
    EXPECT_TRUE(c.DescargarArchivo(L"/pruebas/bytes/1000", carpeta / L"x.bin", L"Connection: close"));

    size_t despues = Veces(NubeLocal::RegistroDelProxy(), kConexionAlmacen);
    for (int i = 0; i < 20 && m.porProxy && despues == antes; ++i) {
      Sleep(100);  // the proxy writes its log line as it connects
      despues = Veces(NubeLocal::RegistroDelProxy(), kConexionAlmacen);
    }
    EXPECT_EQ(despues - antes, m.porProxy ? 1u : 0u);
    const std::string traza = ExisteRuta(carpeta / L"traza.txt") ? Texto(LeerArchivo(carpeta / L"traza.txt")) : "";
    for (const std::string& t : m.trazas) EXPECT_NE(traza.find(t), std::string::npos) << t << "\n" << traza;
    for (const std::string& t : m.ausentes) EXPECT_EQ(traza.find(t), std::string::npos) << t << "\n" << traza;
    SetEnvironmentVariableW(L"QUENVARO_TRAZA", nullptr);
  }
}

namespace {

int ticks = 0;

void CALLBACK Contar(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

}  // namespace

// Finding the proxy is a network exchange too: a PAC script whose host never answers holds the
// session no longer than the program's deadline, the calling thread's messages run meanwhile, and
// the session then goes straight.
TEST(Proxy, APacHostThatNeverAnswersLeavesTheSessionDirect) {
  const ConfiguracionProxyDeLaPrueba configuracion;
  NubeLocal::ConfigurarProxy(NubeLocal::ModoProxy::PacMudo);
  // Linking the forms layer gives the lookup its pumping wait, as in the programs.
  DoEvents();
  ticks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &Contar);
  // The update host, which only this test of the proxy's would reach through it.
  const std::string conexion = "CONNECT actualizaciones.quenvaro.test:443";
  const size_t antes = Veces(NubeLocal::RegistroDelProxy(), conexion);
  const ULONGLONG inicio = GetTickCount64();
  cInternet c;
  c.Iniciar(NubeLocal::kActualizaciones, L"");
  const ULONGLONG ms = GetTickCount64() - inicio;
  KillTimer(nullptr, timer);

  EXPECT_LT(ms, kPlazoRedMs + 15000);
  EXPECT_GT(ticks, static_cast<int>(ms / 1000)) << "the thread's timer ran " << ticks << " times in " << ms << " ms";
  CarpetaTemporal carpeta;
  EXPECT_TRUE(c.DescargarArchivo(L"/pruebas/bytes/1000", carpeta / L"x.bin", L"Connection: close"));
  EXPECT_EQ(Veces(NubeLocal::RegistroDelProxy(), conexion), antes) << "straight, not through the proxy";
}
