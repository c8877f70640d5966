// A network that does not answer, met on the installed program's road: one cloud host is the
// local cloud's silent host, which accepts connections and never sends a byte, as a firewall,
// an antivirus or a proxy that swallows the traffic does; its setting points there, the other
// hosts are the local cloud's. Whichever host is silent, from "Aceptar" on some window of the
// program is on the screen, each visible one answers at once, and the program ends its wait by
// its own deadline.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"
#include "CaminoInstalado.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "Texto.h"

namespace {

using namespace CaminoInstalado;

constexpr DWORD kRespuestaMaximaMs = 1000;

BOOL CALLBACK JuntarVisibles(HWND ventana, LPARAM datos) {
  auto* v = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(datos);
  if (PruebaVentanas::ProcesoDe(ventana) == v->first && IsWindowVisible(ventana)) v->second.push_back(ventana);
  return TRUE;
}

// Watches the program's visible top-level windows from a thread of its own while it lives: every
// 100 ms each gets an empty message, whose answer is timed, and a moment with none visible is
// counted.
class Vigia {
 public:
  explicit Vigia(DWORD pid) : pid_(pid), hilo_([this] { Vigilar(); }) {}
  ~Vigia() { Parar(); }
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;

  void Parar() {
    parar_ = true;
    if (hilo_.joinable()) hilo_.join();
  }
  DWORD PeorRespuestaMs() const { return peor_; }
  int MuestrasSinVentana() const { return sinVentana_; }
  // Which window answered slowest, and when (ms after the watch began).
  std::string Peor() const {
    std::lock_guard<std::mutex> l(cerrojo_);
    return peorVentana_;
  }

 private:
  void Vigilar() {
    while (!parar_) {
      std::pair<DWORD, std::vector<HWND>> visibles{pid_, {}};
      EnumWindows(&JuntarVisibles, reinterpret_cast<LPARAM>(&visibles));
      if (visibles.second.empty()) ++sinVentana_;
      for (HWND v : visibles.second) Medir(v);
      Sleep(100);
    }
  }
  void Medir(HWND ventana) {
    const ULONGLONG inicio = GetTickCount64();
    DWORD_PTR r = 0;
    const bool respondio = SendMessageTimeoutW(ventana, WM_NULL, 0, 0, SMTO_NORMAL, 10 * kRespuestaMaximaMs, &r) != 0;
    // A window destroyed meanwhile does not answer, and is not a hung one.
    if (!respondio && !IsWindow(ventana)) return;
    const DWORD ms = static_cast<DWORD>(GetTickCount64() - inicio);
    if (ms <= peor_) return;
    peor_ = ms;
    std::lock_guard<std::mutex> l(cerrojo_);
    peorVentana_ = Estrecho(PruebaVentanas::ClaseDe(ventana)) + " at " + std::to_string(inicio - comienzo_) + " ms";
  }

  DWORD pid_;
  ULONGLONG comienzo_ = GetTickCount64();
  mutable std::mutex cerrojo_;
  std::string peorVentana_;
  std::atomic<bool> parar_{false};
  std::atomic<DWORD> peor_{0};
  std::atomic<int> sinVentana_{0};
  std::thread hilo_;
};

struct Caso {
  const char* nombre;
  const wchar_t* host;  // the setting of the silent host; nullptr: none is silent
  // What the user sees after "Aceptar", with the program watched meanwhile; the time from
  // "Aceptar" to it in `ms`.
  std::function<void(Quenvaro&, ULONGLONG& ms)> ver;
  // What the user does next, no longer watched (a module's start has waits of its own, none on
  // the network), or nullptr.
  std::function<void(Quenvaro&)> despues = nullptr;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

ULONGLONG Desde(ULONGLONG inicio) { return GetTickCount64() - inicio; }

// A box of the program that says the server did not answer, or nullptr within the time.
HWND EsperarAvisoSinRespuesta(const Quenvaro& q, DWORD ms) {
  HWND cuadro = nullptr;
  PruebaVentanas::BombearHasta([&] {
    const std::vector<HWND> cuadros = PruebaVentanas::CuadrosDe(q.Pid());
    cuadro = cuadros.empty() ? nullptr : cuadros.front();
    return cuadro != nullptr;
  }, ms);
  return cuadro;
}

// The user answers the program's box, which goes.
bool Aceptar(Quenvaro& q) {
  return q.Responder(IDOK, kEspera) && PruebaVentanas::BombearHasta([&] { return PruebaVentanas::CuadrosDe(q.Pid()).empty(); }, kEspera);
}

// The gateway is silent: a box says so within 60 s, and once it is answered the sign-in takes
// another try, which the same box ends again.
void PasarelaMuda(Quenvaro& q, ULONGLONG& ms) {
  const ULONGLONG inicio = GetTickCount64();
  const HWND cuadro = EsperarAvisoSinRespuesta(q, 60000);
  ms = Desde(inicio);
  ASSERT_TRUE(cuadro) << "a box within 60 s";
  EXPECT_GE(ms, kPlazoRedMs - 500) << "the box came from the silent host, after its deadline";
  EXPECT_NE(TextoDelCuadro(cuadro).find(L"no respondió"), std::wstring::npos) << Estrecho(TextoDelCuadro(cuadro));
  EXPECT_NE(PruebaVentanas::GuardarCaptura(cuadro, L"host_mudo_pasarela"), L"");
  ASSERT_TRUE(Aceptar(q));
  ASSERT_TRUE(IsWindowVisible(FindWindowW(nullptr, L"Iniciar sesión en Quenvaro"))) << "the sign-in is back";
  ASSERT_TRUE(q.Entrar());
  EXPECT_TRUE(EsperarAvisoSinRespuesta(q, 60000)) << "a second try meets the same silence";
  EXPECT_TRUE(Aceptar(q));
}

// The update host is silent: its catalogue is skipped as one that does not read.
void ActualizacionesMudas(Quenvaro& q, ULONGLONG& ms) {
  const ULONGLONG inicio = GetTickCount64();
  ASSERT_TRUE(q.EsperarDock(60000)) << "the dock within 60 s";
  ms = Desde(inicio);
  EXPECT_GE(ms, kPlazoRedMs - 500) << "the catalogue was asked of the silent host, until its deadline";
  EXPECT_TRUE(PruebaVentanas::CuadrosDe(q.Pid()).empty()) << "no error box";
}

// No host is silent: the same road, for the time it takes and the windows' answers.
void NingunoMudo(Quenvaro& q, ULONGLONG& ms) {
  const ULONGLONG inicio = GetTickCount64();
  ASSERT_TRUE(q.EsperarDock(60000)) << "the dock";
  ms = Desde(inicio);
}

// The channel is silent: the dock shows at once.
void CanalMudo(Quenvaro& q, ULONGLONG& ms) {
  const ULONGLONG inicio = GetTickCount64();
  ASSERT_TRUE(q.EsperarDock(8000)) << "the dock within 8 s";
  ms = Desde(inicio);
  EXPECT_NE(PruebaVentanas::GuardarCaptura(q.Dock(), L"host_mudo_canal_dock"), L"");
}

// Then a module opens from it, and the channel's end at the silent host is traced.
void ModuloSinCanal(Quenvaro& q) {
  // ana's first item: "Facturación", which the first click installs and opens.
  q.Pulsar(0, 0);
  HWND modulo = nullptr;
  EXPECT_TRUE(PruebaVentanas::BombearHasta([&] {
    modulo = FindWindowW(L"QuenvaroModPrueba", L"Facturación — versión 1");
    return modulo && IsWindowVisible(modulo);
  }, kEspera)) << "the module opens";
  const std::wstring traza = Instalacion() + L"\\traza.txt";
  EXPECT_TRUE(PruebaVentanas::BombearHasta([&] {
    const std::vector<char> t = LeerArchivo(traza);
    return std::string(t.begin(), t.end()).find("Error del canal código=12002") != std::string::npos;
  }, kPlazoRedMs + 30000)) << "the channel's failure is traced";
}

// The test display has no window manager, and Wine then waits up to 2 s for one to withdraw each
// window that goes (its wait_for_withdrawn_state), a wait neither Windows nor a display with a
// manager has. The prefix's windows are left to Wine alone, so that what is timed is the program.
void SinGestorDeVentanas() {
  HKEY clave = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &clave, nullptr),
            ERROR_SUCCESS);
  const wchar_t no[] = L"N";
  RegSetValueExW(clave, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
  RegCloseKey(clave);
}

class HostMudo : public testing::TestWithParam<Caso> {};

TEST_P(HostMudo, TheProgramAnswersAndEndsItsWaitByItsOwnDeadline) {
  const Caso& caso = GetParam();
  ApuntarALaNubeLocal();
  SinGestorDeVentanas();
  if (caso.host) SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, caso.host, NubeLocal::kMudo);
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", (Instalacion() + L"\\traza.txt").c_str());
  ASSERT_NO_FATAL_FAILURE(InstalarYAbrirElAcceso());
  Quenvaro q;
  ASSERT_TRUE(q.Adoptar(Instalacion(), kEspera)) << "the sign-in window shows";

  Vigia vigia(q.Pid());
  ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
  ULONGLONG ms = 0;
  ASSERT_NO_FATAL_FAILURE(caso.ver(q, ms));
  vigia.Parar();
  std::printf("silent host %s: %llu ms from \"Aceptar\"; slowest answer of a window %lu ms\n", caso.nombre, ms,
              static_cast<unsigned long>(vigia.PeorRespuestaMs()));
  EXPECT_LE(vigia.PeorRespuestaMs(), kRespuestaMaximaMs) << vigia.Peor();
  EXPECT_EQ(vigia.MuestrasSinVentana(), 0) << "some window of the program was on the screen throughout";
  if (caso.despues) caso.despues(q);
}

INSTANTIATE_TEST_SUITE_P(
    Silencio, HostMudo,
    testing::Values(Caso{"Pasarela", HostsNube::kPasarela.clave, &PasarelaMuda},
                    Caso{"Actualizaciones", HostsNube::kActualizaciones.clave, &ActualizacionesMudas},
                    Caso{"Canal", HostsNube::kCanal.clave, &CanalMudo, &ModuloSinCanal}, Caso{"Ninguno", nullptr, &NingunoMudo}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
