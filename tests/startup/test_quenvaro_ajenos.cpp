// Another local program speaks to the dock of the built Quenvaro.exe: it forges the work-module
// messages and the notification channel's notices (tests/modules/Remitente.exe, a process of its
// own). The dock takes none of them; the genuine messages sent after them still work. And a
// module that hands over to its running copy is still answered after the dock reloaded its list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "CanalLocal.h"
#include "CarpetaTemporal.h"
#include "ComPrueba.h"
#include "DockPrueba.h"
#include "NubeLocal.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Veces.h"
#include "Texto.h"
#include "modApps.h"

namespace {

constexpr DWORD kEspera = 60000;

std::wstring Numero(HWND ventana) { return std::to_wstring(reinterpret_cast<UINT_PTR>(ventana)); }

// Runs Remitente.exe with the arguments and gives its exit code.
long Remitente(const std::wstring& argumentos) {
  return EjecutarYEsperar(L"\"" + App::Path() + L"\\Remitente.exe\" " + argumentos, App::Path());
}

// The program's trace (beside it while the test drives it).
std::wstring Traza(const Quenvaro& q) {
  const std::wstring ruta = q.Carpeta() + L"\\traza.txt";
  if (!ExisteRuta(ruta)) return L"";
  const std::vector<char> bytes = LeerArchivo(ruta);
  return Utf8ATexto(std::string_view(bytes.data(), bytes.size()));
}

bool EsperarEnTraza(const Quenvaro& q, const std::wstring& buscado, size_t veces) {
  return PruebaVentanas::BombearHasta([&] { return Veces(Traza(q), buscado) >= veces; }, kEspera);
}

// Has the module running in the program folder send texto to the dock.
void OrdenarAlModulo(const Quenvaro& q, const std::wstring& texto) {
  EscribirArchivo(q.Carpeta() + L"\\ModPrueba.tmp", Estrecho(texto) + "\r\n");
  MoveFileW((q.Carpeta() + L"\\ModPrueba.tmp").c_str(), (q.Carpeta() + L"\\ModPrueba.ordenes").c_str());
}

// A program outside the program folder that an OPEN may start: a copy of the test module,
// which logs "VERSION 1" to "<nombre>.log" beside itself when it runs.
class Destino {
 public:
  explicit Destino(const std::wstring& nombre) : nombre_(nombre) {
    CopyFileW((App::Path() + L"\\ModPrueba1.exe").c_str(), Ruta().c_str(), FALSE);
  }
  ~Destino() { MatarProceso(nombre_ + L".exe", carpeta_.Ruta()); }
  Destino(const Destino&) = delete;
  Destino& operator=(const Destino&) = delete;

  std::wstring Ruta() const { return carpeta_ / (nombre_ + L".exe"); }
  bool Corre() const { return ProcesoCorriendo(nombre_ + L".exe"); }
  bool EsperarInicio() const { return EsperarEnLog(carpeta_.Ruta(), L"VERSION 1", kEspera, nombre_); }

 private:
  CarpetaTemporal carpeta_;
  std::wstring nombre_;
};

class QuenvaroAjenos : public testing::Test {
 protected:
  // idModulo + 1 is the module's library: tests that run side by side use ids two apart.
  void Entrar(int32_t idModulo) {
    const std::wstring usuario = NombreUnico(L"ajeno");
    idUsuario_ = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
    NubeLocal::PublicarModPruebaPara(idModulo, 1, idUsuario_);
    q_.Preparar(usuario, L"clave123");
    ASSERT_TRUE(q_.Iniciar());
    ASSERT_TRUE(q_.IniciarSesion()) << "the dock appeared";
  }

  // Points at the module's item until its card shows (the dock has loaded its items), then
  // clicks it.
  void AbrirModulo() {
    ASSERT_TRUE(q_.EsperarTarjeta(0)) << "the dock loaded its items";
    q_.Pulsar(0);
  }

  size_t Sesiones() const { return Veces(LogModPrueba(q_.Carpeta()), L"RECIBIDO CMD|ModPrueba|"); }
  bool EsperarSesiones(size_t n) const {
    return PruebaVentanas::BombearHasta([&] { return Sesiones() == n; }, kEspera);
  }

  ComPrueba::Turno turno_;
  Quenvaro q_;
  long idUsuario_ = 0;
};

// The module that the dock started runs. Other windows are named as the sender of OPEN: the
// dock's own window; the "Error al ejecutar" box of a second copy of Quenvaro.exe, a program of
// the program folder; the window of a copy of the module's program that this test started from
// the program folder (which also claims the module's key and sends a badge). The dock obeys none
// of them; then the module itself asks for a target, which opens.
TEST_F(QuenvaroAjenos, ForgedModuleMessagesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(Entrar(5962));
  ASSERT_NO_FATAL_FAILURE(AbrirModulo());
  ASSERT_TRUE(EsperarSesiones(1)) << Estrecho(LogModPrueba(q_.Carpeta()));
  const HWND modulo = FindWindowW(L"QuenvaroModPrueba", nullptr);
  ASSERT_TRUE(modulo);
  PruebaVentanas::GuardarCaptura(q_.Dock(), L"ajenos_dock");
  PruebaVentanas::GuardarCaptura(modulo, L"ajenos_modulo");

  const ProgramaIniciado segunda(L"\"" + q_.Carpeta() + L"\\Quenvaro.exe\"", q_.Carpeta());
  const HWND caja = segunda.EsperarVentana(L"#32770", L"Error al ejecutar", kEspera);
  ASSERT_TRUE(caja) << "the second copy's message";
  PruebaVentanas::GuardarCaptura(caja, L"ajenos_segunda_copia");
  // It takes its orders from a file of its own: the module's orders are the module's.
  const ProgramaIniciado copia(L"\"" + q_.Carpeta() + L"\\ModPrueba.exe\" /dock=" + Numero(q_.Dock()) +
                           L" /ordenes=Copia /enviar=BADGE|9",
                       q_.Carpeta());
  const HWND ventanaCopia = copia.EsperarVentana(L"QuenvaroModPrueba", L"", kEspera);
  ASSERT_TRUE(ventanaCopia) << "the copy of the module's program";

  const Destino propia(L"Propia");
  const Destino deLaCaja(L"DeLaCaja");
  const Destino deLaCopia(L"DeLaCopia");
  const struct {
    const char* remitente;
    HWND ventana;
    const Destino& destino;
  } casos[] = {
      {"the dock's own window", q_.Dock(), propia},
      {"the second copy's box", caja, deLaCaja},
      {"a module program's window the dock did not start", ventanaCopia, deLaCopia},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Remitente(Numero(q_.Dock()) + L" copia " + Numero(caso.ventana) + L" \"OPEN|" + caso.destino.Ruta() + L"\""),
              0)
        << caso.remitente << ": the dock took the message";
  }
  EXPECT_TRUE(EsperarEnTraza(q_, L"OPEN de un remitente ajeno", std::size(casos))) << Estrecho(Traza(q_));

  const Destino marca(L"Marca");
  OrdenarAlModulo(q_, L"OPEN|" + marca.Ruta());
  ASSERT_TRUE(marca.EsperarInicio()) << "the module's own OPEN opens its target";
  for (const auto& caso : casos) EXPECT_FALSE(caso.destino.Corre()) << caso.remitente << " opened a program";
  EXPECT_EQ(Sesiones(), 1u) << "the copy got no session";

  OrdenarAlModulo(q_, L"READY");
  EXPECT_TRUE(EsperarSesiones(2)) << "the module's window is still the registered one";
  PruebaVentanas::GuardarCaptura(q_.Dock(), L"ajenos_dock_despues");
}

// A module that keeps one copy running: after "Actualizar Permisos" the dock no longer knows its
// window, so a click starts its program again; that copy hands over to the running one and
// ends, and the running one announces itself again. The dock started it, so it is answered.
TEST_F(QuenvaroAjenos, ARunningCopyThatTakesOverAfterAReloadIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(Entrar(5964));
  ASSERT_TRUE(EsperarEnTraza(q_, L"{\"Tipo\":\"pong\"}", 1)) << "the channel is open";
  ASSERT_NO_FATAL_FAILURE(AbrirModulo());
  ASSERT_TRUE(EsperarSesiones(1)) << Estrecho(LogModPrueba(q_.Carpeta()));
  OrdenarAlModulo(q_, L"@unica");
  ASSERT_TRUE(EsperarEnLog(q_.Carpeta(), L"UNICA", kEspera));

  q_.ActualizarPermisos();
  ASSERT_TRUE(EsperarEnTraza(q_, L"{\"Tipo\":\"pong\"}", 2)) << "the list was read again: " << Estrecho(Traza(q_));
  q_.Pulsar(0);
  ASSERT_TRUE(EsperarEnLog(q_.Carpeta(), L"TRASPASO RECIBIDO", kEspera)) << Estrecho(LogModPrueba(q_.Carpeta()));
  EXPECT_TRUE(EsperarSesiones(2)) << "the running copy got the session again: " << Estrecho(LogModPrueba(q_.Carpeta()));
  PruebaVentanas::GuardarCaptura(q_.Dock(), L"ajenos_traspaso");
}

// After a genuine notification, another program posts the channel's notices with the small
// connection numbers: a replay of every ring slot, an error and a close. The genuine messages
// that follow show the dock dropped them all.
TEST_F(QuenvaroAjenos, ForgedChannelNoticesAreDropped) {
  ASSERT_NO_FATAL_FAILURE(Entrar(5966));
  ASSERT_TRUE(EsperarEnTraza(q_, L"{\"Tipo\":\"pong\"}", 1)) << "the channel is open";
  const std::wstring primera = L"Aviso único";
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"noti\\\",\\\"titulo\\\":\\\"" + primera +
                               L"\\\"}\"");
  ASSERT_TRUE(EsperarEnTraza(q_, primera, 1)) << Estrecho(Traza(q_));
  const HWND toast = q_.EsperarVentana([](const RECT& r) { return r.right - r.left == 300; }, kEspera);
  ASSERT_TRUE(toast);
  EXPECT_TRUE(PruebaVentanas::BombearHasta([&] { return Quenvaro::ToastEnSuSitio(toast); }, kEspera)) << "the slide ends";
  PruebaVentanas::GuardarCaptura(toast, L"ajenos_toast");

  const std::wstring dock = Numero(q_.Dock());
  EXPECT_EQ(Remitente(dock + L" avisos 0x8011 0 63 1 8"), 0);
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"otro\\\",\\\"marca\\\":1}\"");
  ASSERT_TRUE(EsperarEnTraza(q_, L"\"marca\":1", 1)) << Estrecho(Traza(q_));
  EXPECT_EQ(Veces(Traza(q_), primera), 1u) << "no old message was replayed";

  EXPECT_EQ(Remitente(dock + L" avisos 0x8013 5 5 1 8"), 0);
  EXPECT_EQ(Remitente(dock + L" avisos 0x8014 1000 1000 1 8"), 0);
  // The keep-alive's own timer message, posted after the forged notices: a channel still open
  // sends its ping.
  EXPECT_EQ(Remitente(dock + L" avisos 0x113 0x7701 0x7701 0 0"), 0);
  EXPECT_TRUE(EsperarEnTraza(q_, L"Ping enviado", 1)) << Estrecho(Traza(q_));
  EXPECT_TRUE(EsperarEnTraza(q_, L"{\"Tipo\":\"pong\"}", 2));
  EXPECT_EQ(Traza(q_).find(L"Cerrado código="), std::wstring::npos);
}

}  // namespace
