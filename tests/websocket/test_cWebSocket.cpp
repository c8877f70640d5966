// The notification channel over real wss to the local cloud, with a real message window that
// routes the client's notices and timer as the dock's window procedure does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CanalLocal.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "cWebSocket.h"

namespace {

struct Cierre {
  short codigo;
  std::wstring motivo;
};

struct Fallo {
  long codigo;
  std::wstring mensaje;
};

// Pumps the thread's messages until Listo holds or Ms pass; gives Listo's last answer.
bool Esperar(const std::function<bool()>& listo, DWORD ms = 15000) {
  const ULONGLONG fin = GetTickCount64() + ms;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (listo()) return true;
    if (GetTickCount64() >= fin) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Hands the window what is in its queue now, without waiting for more: once the thread that
// posts the notices has ended (joined by Desconectar or by releasing the client), that is all
// it will ever deliver.
void Vaciar() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Takes the channel's notices off the queue without handing them to the window, as a
// user-interface thread that has fallen behind leaves them waiting, until N are held. The bound
// is wide: each notice is one request to the cloud, which a loaded machine serves slowly.
std::vector<MSG> Retener(HWND hwnd, size_t n) {
  std::vector<MSG> retenidos;
  const ULONGLONG fin = GetTickCount64() + 90000;
  while (retenidos.size() < n && GetTickCount64() < fin) {
    MSG m;
    if (PeekMessageW(&m, hwnd, WM_WS_MENSAJE, WM_WS_CERRADO, PM_REMOVE)) {
      retenidos.push_back(m);
    } else {
      Sleep(1);
    }
  }
  return retenidos;
}

std::wstring Texto(const std::wstring& t) { return L"\"tipo\":\"texto\",\"texto\":\"" + t + L"\""; }

class CanalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string n = std::string(info->test_suite_name()) + "." + info->name();
    canal_ = std::wstring(n.begin(), n.end()) + L"." + std::to_wstring(GetCurrentProcessId());
    for (auto& c : canal_) {
      if (c == L'/') c = L'.';
    }
    hiloUI_ = GetCurrentThreadId();
    CanalLocal::ApuntarHost();
  }

  // A new client for the window, with its events recorded; the previous one is released.
  cWebSocket& NuevoCliente() {
    conexiones_.clear();
    cliente_.reset();
    cliente_ = std::make_unique<cWebSocket>();
    cliente_->Inicializar();
    conexiones_.push_back(cliente_->Conectado.Conectar([this] { EnUI(), ++conectados_; }));
    conexiones_.push_back(cliente_->Mensaje.Conectar([this](const std::wstring& t) { EnUI(), mensajes_.push_back(t); }));
    conexiones_.push_back(cliente_->Error.Conectar([this](long c, const std::wstring& m) { EnUI(), errores_.push_back({c, m}); }));
    conexiones_.push_back(cliente_->Cerrado.Conectar([this](short c, const std::wstring& m) { EnUI(), cierres_.push_back({c, m}); }));
    return *cliente_;
  }

  cWebSocket& Conectado(const std::wstring& canal) {
    cWebSocket& c = NuevoCliente();
    EXPECT_TRUE(c.Iniciar(HostsNube::Canal(), ventana_.hwnd()));
    EXPECT_TRUE(c.Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal)));
    return c;
  }
  cWebSocket& Conectado() { return Conectado(canal_); }

  // Pushes the marker text and pumps until it arrived, so every message pushed before it
  // has been handled; the marker is taken off the list again.
  void HastaLaMarca() {
    CanalLocal::Empujar(canal_, Texto(L"marca"));
    ASSERT_TRUE(Esperar([this] { return !mensajes_.empty() && mensajes_.back() == L"marca"; }));
    mensajes_.pop_back();
  }

  void EnUI() const { EXPECT_EQ(GetCurrentThreadId(), hiloUI_) << "event raised off the user-interface thread"; }

  // True when the keep-alive timer is set on the window (and stops it).
  bool TemporizadorActivo() { return KillTimer(ventana_.hwnd(), cWebSocket::kIdTemporizador) != FALSE; }

  std::wstring canal_;
  DWORD hiloUI_ = 0;
  std::unique_ptr<cWebSocket> cliente_;
  CanalLocal::VentanaCanal ventana_{[this] { return cliente_.get(); }};
  std::vector<ConexionConAmbito> conexiones_;
  int conectados_ = 0;
  std::vector<std::wstring> mensajes_;
  std::vector<Fallo> errores_;
  std::vector<Cierre> cierres_;
};

// --- messages -------------------------------------------------------------------------------

struct CasoMensaje {
  const char* nombre;
  std::wstring orden;
  std::vector<std::wstring> esperados;
};

class Mensajes : public CanalTest, public ::testing::WithParamInterface<CasoMensaje> {};

TEST_P(Mensajes, EachTextMessageRaisesOneMensajeWithTheWholeText) {
  Conectado();
  CanalLocal::Empujar(canal_, GetParam().orden);
  HastaLaMarca();
  EXPECT_EQ(mensajes_, GetParam().esperados);
  EXPECT_TRUE(errores_.empty());
  EXPECT_TRUE(cierres_.empty());
  EXPECT_TRUE(cliente_->EstaConectado());
}

const std::wstring kAcentos = L"Declaración — aduana ñandú €";

INSTANTIATE_TEST_SUITE_P(
    Casos, Mensajes,
    ::testing::Values(
        CasoMensaje{"UnMarco", Texto(kAcentos), {kAcentos}},
        // Cuts fall inside two- and three-byte characters.
        CasoMensaje{"TresFragmentos", Texto(kAcentos) + L",\"tipo\":\"fragmentos\",\"partes\":3", {kAcentos}},
        CasoMensaje{"SieteFragmentos", Texto(kAcentos) + L",\"tipo\":\"fragmentos\",\"partes\":7", {kAcentos}},
        CasoMensaje{"JustoElBuffer", L"\"tipo\":\"grande\",\"largo\":8192", {CanalLocal::TextoGrande(8192)}},
        CasoMensaje{"UnByteMasQueElBuffer", L"\"tipo\":\"grande\",\"largo\":8193", {CanalLocal::TextoGrande(8193)}},
        CasoMensaje{"Grande", L"\"tipo\":\"grande\",\"largo\":50000", {CanalLocal::TextoGrande(50000)}},
        CasoMensaje{"Binario", L"\"tipo\":\"binario\",\"largo\":20000", {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// --- the end of a connection ----------------------------------------------------------------

struct CasoCierre {
  const char* nombre;
  std::wstring orden;
  short codigo;
  std::wstring motivo;
};

class Cierres : public CanalTest, public ::testing::WithParamInterface<CasoCierre> {};

TEST_P(Cierres, TheServersEndRaisesCerradoOnceAndStopsTheKeepAlive) {
  Conectado();
  CanalLocal::Empujar(canal_, GetParam().orden);
  ASSERT_TRUE(Esperar([this] { return !cierres_.empty(); }));
  ASSERT_EQ(cierres_.size(), 1u);
  EXPECT_EQ(cierres_[0].codigo, GetParam().codigo);
  EXPECT_EQ(cierres_[0].motivo, GetParam().motivo);
  EXPECT_FALSE(cliente_->EstaConectado());
  EXPECT_FALSE(TemporizadorActivo());
  EXPECT_TRUE(errores_.empty());
  // Nothing reconnects, and the keep-alive sends nothing any more.
  cliente_->EnviarPing(cWebSocket::kIdTemporizador);
  EXPECT_EQ(CanalLocal::LeerRegistro(canal_).conexiones, 1);
  EXPECT_TRUE(CanalLocal::LeerRegistro(canal_).recibidos.empty());
  // Releasing the client waits for its receive thread: no second end is left behind it.
  conexiones_.clear();
  cliente_.reset();
  MSG resto;
  EXPECT_FALSE(PeekMessageW(&resto, ventana_.hwnd(), WM_WS_CERRADO, WM_WS_CERRADO, PM_REMOVE))
      << "a second end notice";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Cierres,
    ::testing::Values(
        CasoCierre{"Normal", L"\"tipo\":\"cierre\",\"codigo\":1000", 1000, L"Cierre normal"},
        CasoCierre{"SeVa", L"\"tipo\":\"cierre\",\"codigo\":1001", 1001, L"Conexión cortada — código=1001"},
        // A connection dropped without a close frame: Wine reports the end of the stream as
        // ERROR_WINHTTP_INVALID_SERVER_RESPONSE (Windows: ERROR_WINHTTP_CONNECTION_ERROR, 12030).
        CasoCierre{"Corte", L"\"tipo\":\"corte\"", 12152, L"Conexión cortada — código=12152"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A message that does not fit (here: above the client's limit) ends the channel with a reason
// the window hears, and the keep-alive stops.
TEST_F(CanalTest, AMessageThatDoesNotFitRaisesCerradoAndStopsTheKeepAlive) {
  cWebSocket& c = NuevoCliente();
  c.LimitarMensaje(20000);
  ASSERT_TRUE(c.Iniciar(HostsNube::Canal(), ventana_.hwnd()));
  ASSERT_TRUE(c.Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
  CanalLocal::Empujar(canal_, L"\"tipo\":\"grande\",\"largo\":20001");
  ASSERT_TRUE(Esperar([this] { return !cierres_.empty(); }));
  ASSERT_EQ(cierres_.size(), 1u);
  EXPECT_EQ(cierres_[0].codigo, cWebSocket::kMensajeDemasiadoGrande);
  EXPECT_EQ(cierres_[0].motivo, L"Mensaje demasiado grande: no cabe en memoria");
  EXPECT_TRUE(mensajes_.empty());
  EXPECT_FALSE(c.EstaConectado());
  EXPECT_FALSE(TemporizadorActivo());
}

TEST_F(CanalTest, DesconectarSendsTheCloseStatusWaitsForTheThreadAndRaisesNoCerrado) {
  cWebSocket& c = Conectado();
  c.Desconectar(1000, L"se ignora");
  EXPECT_FALSE(c.EstaConectado());
  EXPECT_FALSE(TemporizadorActivo());
  Vaciar();
  EXPECT_TRUE(cierres_.empty());
  const CanalLocal::Registro r = CanalLocal::LeerRegistro(canal_);
  EXPECT_EQ(r.abiertas, 0);
  EXPECT_EQ(r.cierres, std::vector<long>{1000});
}

// A connection gone silent (the peer answers nothing, not even the close) does not hold the
// thread that releases the client; the receive thread, let go, ends once the connection drops
// and raises nothing, and the window's next connection works.
TEST_F(CanalTest, ReleasingASilentConnectionReturnsAndItsThreadEndsOnItsOwn) {
  Conectado();
  CanalLocal::Empujar(canal_, L"\"tipo\":\"mudo\"");
  conexiones_.clear();
  std::unique_ptr<cWebSocket> cliente = std::move(cliente_);
  HANDLE liberado = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread liberar([&cliente, liberado] {
    cliente.reset();
    SetEvent(liberado);
  });
  const bool volvio = WaitForSingleObject(liberado, 30000) == WAIT_OBJECT_0;
  if (!volvio) {
    liberar.detach();
    FAIL() << "releasing the client waits for the silent connection";
  }
  liberar.join();
  CloseHandle(liberado);

  CanalLocal::Empujar(canal_, L"\"tipo\":\"corte\"");
  ASSERT_TRUE(Esperar([this] { return CanalLocal::LeerRegistro(canal_).abiertas == 0; }));
  Conectado();
  HastaLaMarca();
  EXPECT_TRUE(cierres_.empty());
  EXPECT_TRUE(errores_.empty());
}

// Releases the client on a thread of its own, as a window's thread would; false when that
// does not return within 30 s (the thread is then left).
bool LiberarAparte(std::unique_ptr<cWebSocket> cliente) {
  HANDLE liberado = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread liberar([&cliente, liberado] {
    cliente.reset();
    SetEvent(liberado);
  });
  const bool volvio = WaitForSingleObject(liberado, 30000) == WAIT_OBJECT_0;
  volvio ? liberar.join() : liberar.detach();
  CloseHandle(liberado);
  return volvio;
}

// The release's wait for the receive thread, as a case sets it, for as long as it lives.
class EsperaDelHilo {
 public:
  explicit EsperaDelHilo(cWebSocket::EsperaHilo espera) { cWebSocket::EstablecerEsperaHilo(std::move(espera)); }
  ~EsperaDelHilo() { cWebSocket::EstablecerEsperaHilo(nullptr); }
  EsperaDelHilo(const EsperaDelHilo&) = delete;
  EsperaDelHilo& operator=(const EsperaDelHilo&) = delete;
};

// A silent peer that lets go (reads again, answers the close and keeps its side open until the
// client closes its own) finds the connection closed whether its receive thread ends inside the
// release's wait, just as that wait gives up, or after the release gave the thread up: the client
// or its thread, whichever ends last, closes the handle and the socket.
TEST_F(CanalTest, ASilentPeerThatLetsGoFindsTheConnectionClosed) {
  enum class Cuando { DuranteLaEspera, AlRendirse, Despues };
  const struct {
    const char* nombre;
    Cuando cuando;
  } casos[] = {{"inside the release's wait", Cuando::DuranteLaEspera},
               {"just as the release gives up", Cuando::AlRendirse},
               {"after the release gave the thread up", Cuando::Despues}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Conectado();
    HastaLaMarca();
    CanalLocal::Empujar(canal_, L"\"tipo\":\"mudo\"");
    conexiones_.clear();
    // The peer lets go and the thread's receive returns; pushed from the releasing thread, a
    // refused order is counted, not thrown.
    bool suelta = false;
    const auto soltar = [&] {
      try {
        CanalLocal::Empujar(canal_, L"\"tipo\":\"suelta\"");
        suelta = true;
      } catch (...) {
      }
    };
    // Inside the wait, the thread is waited for until it ended; as the wait gives up, it has
    // ended and the wait answers that it gave up; after it, the wait is the client's own.
    DWORD finDelHilo = WAIT_FAILED;
    const EsperaDelHilo espera([&](HANDLE hilo, DWORD ms) -> DWORD {
      if (caso.cuando == Cuando::Despues) return WaitForSingleObject(hilo, ms);
      soltar();
      finDelHilo = WaitForSingleObject(hilo, 30000);
      return caso.cuando == Cuando::AlRendirse ? WAIT_TIMEOUT : finDelHilo;
    });
    ASSERT_TRUE(LiberarAparte(std::move(cliente_))) << "releasing the client waits for the silent connection";
    if (caso.cuando == Cuando::Despues) soltar();
    ASSERT_TRUE(suelta) << "the peer let go";
    if (caso.cuando != Cuando::Despues) {
      ASSERT_EQ(finDelHilo, WAIT_OBJECT_0) << "the thread ended inside the wait";
    }
    EXPECT_TRUE(Esperar([this] { return CanalLocal::LeerRegistro(canal_).abiertas == 0; }, 30000))
        << "the client still holds its connection";
  }
  Conectado();
  HastaLaMarca();
  EXPECT_TRUE(cierres_.empty());
  EXPECT_TRUE(errores_.empty());
}

// --- keep-alive and sending -----------------------------------------------------------------

TEST_F(CanalTest, TheKeepAliveTimerSendsThePingAndOtherTimersSendNothing) {
  Conectado();
  ASSERT_TRUE(TemporizadorActivo());
  PostMessageW(ventana_.hwnd(), WM_TIMER, cWebSocket::kIdTemporizador + 1, 0);
  PostMessageW(ventana_.hwnd(), WM_TIMER, cWebSocket::kIdTemporizador, 0);
  ASSERT_TRUE(Esperar([this] { return !mensajes_.empty(); }));
  HastaLaMarca();
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{L"{\"Tipo\":\"pong\"}"});
  EXPECT_EQ(CanalLocal::LeerRegistro(canal_).recibidos, std::vector<std::wstring>{L"{\"action\":\"ping\"}"});
}

TEST_F(CanalTest, EnviarSendsUtf8TextAndRefusesEmptyTextWithoutAnEvent) {
  cWebSocket& c = Conectado();
  EXPECT_TRUE(c.Enviar(kAcentos));
  EXPECT_FALSE(c.Enviar(L""));
  EXPECT_TRUE(errores_.empty());
  c.Desconectar(1000, L"");
  EXPECT_EQ(CanalLocal::LeerRegistro(canal_).recibidos, std::vector<std::wstring>{kAcentos});
}

struct CasoFallo {
  const char* nombre;
  std::function<bool(cWebSocket&, HWND)> hacer;
  std::vector<long> codigos;  // any of them
  std::wstring mensaje;
};

class Fallos : public CanalTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(Fallos, RaiseErrorAndReturnFalse) {
  cWebSocket& c = NuevoCliente();
  EXPECT_FALSE(GetParam().hacer(c, ventana_.hwnd()));
  ASSERT_EQ(errores_.size(), 1u);
  EXPECT_THAT(GetParam().codigos, ::testing::Contains(errores_[0].codigo));
  EXPECT_EQ(errores_[0].mensaje, GetParam().mensaje);
  EXPECT_FALSE(c.EstaConectado());
  EXPECT_EQ(conectados_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Fallos,
    ::testing::Values(
        CasoFallo{"ConectarSinIniciar", [](cWebSocket& c, HWND) { return c.Conectar(CanalLocal::kRuta, L""); },
                  {0}, L"Llama Iniciar() primero"},
        CasoFallo{"EnviarSinConectar",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(HostsNube::Canal(), v) && c.Enviar(L"hola"); },
                  {0}, L"No conectado"},
        CasoFallo{"RutaSinWebSocket",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(HostsNube::Canal(), v) && c.Conectar(L"/nada", L""); },
                  {ERROR_WINHTTP_INVALID_SERVER_RESPONSE}, L"WinHttpWebSocketCompleteUpgrade falló"},
        // The certificate is checked: a host signed by an unknown authority is refused
        // (Windows: ERROR_WINHTTP_SECURE_FAILURE; Wine: ERROR_WINHTTP_SECURE_CHANNEL_ERROR).
        CasoFallo{"CertificadoAjeno",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(NubeLocal::kAjeno, v) && c.Conectar(CanalLocal::kRuta, L""); },
                  {ERROR_WINHTTP_SECURE_FAILURE, ERROR_WINHTTP_SECURE_CHANNEL_ERROR}, L"WinHttpSendRequest falló"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// --- replacing a connection or a client -------------------------------------------------------

// The old connection's notices still waiting in the queue (here two messages) must not
// reach the new connection's events.
TEST_F(CanalTest, ConectarWhileConnectedClosesTheOldConnectionAndKeepsTheNewOne) {
  cWebSocket& c = Conectado();
  for (const wchar_t* t : {L"uno", L"dos"}) CanalLocal::Empujar(canal_, Texto(t));
  std::vector<MSG> tardios = Retener(ventana_.hwnd(), 2);
  ASSERT_EQ(tardios.size(), 2u);

  ASSERT_TRUE(c.Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
  for (MSG& m : tardios) DispatchMessageW(&m);
  Vaciar();
  EXPECT_EQ(conectados_, 2);
  EXPECT_TRUE(mensajes_.empty());
  EXPECT_TRUE(cierres_.empty());
  EXPECT_TRUE(c.EstaConectado());
  const CanalLocal::Registro r = CanalLocal::LeerRegistro(canal_);
  EXPECT_EQ(r.conexiones, 2);
  EXPECT_EQ(r.abiertas, 1);
  EXPECT_EQ(r.cierres, std::vector<long>{1000});
  CanalLocal::Empujar(canal_, Texto(L"nueva"));
  HastaLaMarca();
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{L"nueva"});
  EXPECT_TRUE(TemporizadorActivo());
}

// The server ends a client's connection; before the window handles that and three earlier
// messages, the client is replaced. The successor must not take them as its own: no empty
// messages from its own empty slots, no Cerrado, and its keep-alive goes on.
TEST_F(CanalTest, AReplacedClientsLateNoticesAreIgnoredByItsSuccessor) {
  Conectado();
  for (const wchar_t* t : {L"uno", L"dos", L"tres"}) CanalLocal::Empujar(canal_, Texto(t));
  CanalLocal::Empujar(canal_, L"\"tipo\":\"cierre\",\"codigo\":1001");
  std::vector<MSG> tardios = Retener(ventana_.hwnd(), 4);
  ASSERT_EQ(tardios.size(), 4u);
  EXPECT_EQ(tardios.back().message, WM_WS_CERRADO);

  const std::wstring sucesor = canal_ + L".sucesor";
  Conectado(sucesor);
  for (MSG& m : tardios) DispatchMessageW(&m);
  Vaciar();
  EXPECT_TRUE(mensajes_.empty());
  EXPECT_TRUE(cierres_.empty());
  EXPECT_TRUE(cliente_->EstaConectado());
  EXPECT_EQ(CanalLocal::LeerRegistro(canal_).abiertas, 0);

  CanalLocal::Empujar(sucesor, Texto(L"propio"));
  ASSERT_TRUE(Esperar([this] { return !mensajes_.empty(); }));
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{L"propio"});
  EXPECT_TRUE(TemporizadorActivo());
}

// --- the ring ---------------------------------------------------------------------------------

// The cloud keeps at most 32 messages ahead of what the window reports handled, so the
// window keeps up by construction; sending the reports also exercises sending while the
// receive thread receives. (Unpaced, a burst written at once outruns a window under Wine:
// the receive thread needs one server call per message, the window more; see bench_websocket.)
TEST_F(CanalTest, ABurstOfAThousandArrivesInOrderWhileTheWindowKeepsUp) {
  Conectado();
  long vistos = 0;
  ConexionConAmbito acuse = cliente_->Mensaje.Conectar([&](const std::wstring&) {
    if (++vistos % 16 == 0) cliente_->Enviar(L"{\"visto\":" + std::to_wstring(vistos) + L"}");
  });
  std::thread empuje([this] { CanalLocal::Empujar(canal_, L"\"tipo\":\"rafaga\",\"n\":1000,\"ventana\":32"); });
  const bool llegaron = Esperar([this] { return mensajes_.size() >= 1000; }, 60000);
  empuje.join();
  ASSERT_TRUE(llegaron) << mensajes_.size() << " messages arrived";
  HastaLaMarca();
  ASSERT_EQ(mensajes_.size(), 1000u);
  for (size_t i = 0; i < mensajes_.size(); ++i) {
    ASSERT_EQ(mensajes_[i].rfind(L"{\"n\":" + std::to_wstring(i) + L",", 0), 0u) << "message " << i;
  }
  EXPECT_TRUE(errores_.empty());
}

// A window that falls more than 64 messages behind finds the older slots overwritten: each
// notice delivers what its slot holds when it is handled, so the first texts are lost and
// the newest come twice.
TEST_F(CanalTest, AWindowBehindByMoreThanTheRingGetsTheSlotsAsTheyAreWhenItCatchesUp) {
  Conectado();
  std::thread empuje([this] {
    for (int i = 0; i < 66; ++i) CanalLocal::Empujar(canal_, Texto(L"m" + std::to_wstring(i)));
  });
  std::vector<MSG> retenidos = Retener(ventana_.hwnd(), 66);
  empuje.join();
  ASSERT_EQ(retenidos.size(), 66u);
  for (MSG& m : retenidos) DispatchMessageW(&m);

  std::vector<std::wstring> esperados = {L"m64", L"m65"};
  for (int i = 2; i < 64; ++i) esperados.push_back(L"m" + std::to_wstring(i));
  esperados.insert(esperados.end(), {L"m64", L"m65"});
  EXPECT_EQ(mensajes_, esperados);

  // A slot is read again as often as it is asked for; index 64 is slot 0.
  mensajes_.clear();
  cliente_->TomarMensaje(64, retenidos[0].lParam);
  cliente_->TomarMensaje(64, retenidos[0].lParam);
  EXPECT_EQ(mensajes_, (std::vector<std::wstring>{L"m64", L"m64"}));
}

}  // namespace
