// The notification channel over real wss to the local cloud, with a real message window that
// routes the client's notices and timers as the dock's window procedure does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CanalLocal.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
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

using CanalLocal::Esperar;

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
    if (PeekMessageW(&m, hwnd, WM_WS_CONECTADO, WM_WS_CERRADO, PM_REMOVE)) {
      retenidos.push_back(m);
    } else {
      Sleep(1);
    }
  }
  return retenidos;
}

std::wstring Texto(const std::wstring& t) { return L"\"tipo\":\"texto\",\"texto\":\"" + t + L"\""; }

// How long ending a pending connect, or Conectar itself, may hold the window's thread.
constexpr ULONGLONG kPronto = 1000;

// Sends the window an empty message every 50 ms from a thread of its own while it lives, as
// another program asks whether a window answers; keeps the slowest answer.
class Vigia {
 public:
  explicit Vigia(HWND hwnd) : hilo_([this, hwnd] { Vigilar(hwnd); }) {}
  ~Vigia() {
    fin_ = true;
    hilo_.join();
  }
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;

  // The slowest answer so far, in ms; kSinRespuesta when one did not come within it.
  static constexpr ULONGLONG kSinRespuesta = 1000;
  ULONGLONG Peor() const { return peor_; }
  long Preguntas() const { return preguntas_; }

 private:
  void Vigilar(HWND hwnd) {
    while (!fin_) {
      const ULONGLONG antes = GetTickCount64();
      DWORD_PTR r = 0;
      const bool respondio = SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kSinRespuesta, &r) != 0;
      const ULONGLONG tardo = respondio ? GetTickCount64() - antes : kSinRespuesta;
      if (tardo > peor_) peor_ = tardo;
      ++preguntas_;
      Sleep(50);
    }
  }

  std::atomic<bool> fin_{false};
  std::atomic<ULONGLONG> peor_{0};
  std::atomic<long> preguntas_{0};
  std::thread hilo_;
};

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

  // A new client whose connection on Canal is open.
  cWebSocket& Conectado(const std::wstring& canal) {
    cWebSocket& c = NuevoCliente();
    EXPECT_TRUE(c.Iniciar(HostsNube::Canal(), ventana_.hwnd()));
    EXPECT_TRUE(CanalLocal::Abrir(c, canal));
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
  // The same for the upgrade's deadline.
  bool PlazoActivo() { return KillTimer(ventana_.hwnd(), cWebSocket::kIdPlazo) != FALSE; }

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
  ASSERT_TRUE(CanalLocal::Abrir(c, canal_));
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
  bool devuelve;  // a failed upgrade comes through the window, after Conectar returned True
  std::vector<long> codigos;  // any of them
  std::wstring mensaje;
};

class Fallos : public CanalTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(Fallos, RaiseErrorOnceAndNeverConnect) {
  cWebSocket& c = NuevoCliente();
  EXPECT_EQ(GetParam().hacer(c, ventana_.hwnd()), GetParam().devuelve);
  ASSERT_TRUE(Esperar([this] { return !errores_.empty(); }));
  // The thread ended with its notice: all it posted is in the queue.
  Vaciar();
  ASSERT_EQ(errores_.size(), 1u);
  EXPECT_THAT(GetParam().codigos, ::testing::Contains(errores_[0].codigo));
  EXPECT_EQ(errores_[0].mensaje, GetParam().mensaje);
  EXPECT_FALSE(c.EstaConectado());
  EXPECT_EQ(conectados_, 0);
  EXPECT_FALSE(TemporizadorActivo());
  EXPECT_FALSE(PlazoActivo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Fallos,
    ::testing::Values(
        CasoFallo{"ConectarSinIniciar", [](cWebSocket& c, HWND) { return c.Conectar(CanalLocal::kRuta, L""); },
                  false, {0}, L"Llama Iniciar() primero"},
        CasoFallo{"EnviarSinConectar",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(HostsNube::Canal(), v) && c.Enviar(L"hola"); },
                  false, {0}, L"No conectado"},
        CasoFallo{"RutaSinWebSocket",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(HostsNube::Canal(), v) && c.Conectar(L"/nada", L""); },
                  true, {ERROR_WINHTTP_INVALID_SERVER_RESPONSE}, L"WinHttpWebSocketCompleteUpgrade falló"},
        // The certificate is checked: a host signed by an unknown authority is refused
        // (Windows: ERROR_WINHTTP_SECURE_FAILURE; Wine: ERROR_WINHTTP_SECURE_CHANNEL_ERROR).
        CasoFallo{"CertificadoAjeno",
                  [](cWebSocket& c, HWND v) { return c.Iniciar(NubeLocal::kAjeno, v) && c.Conectar(CanalLocal::kRuta, L""); },
                  true, {ERROR_WINHTTP_SECURE_FAILURE, ERROR_WINHTTP_SECURE_CHANNEL_ERROR}, L"WinHttpSendRequest falló"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// --- connecting off the window's thread -------------------------------------------------------

// Conectar starts the upgrade and returns; the window hears of it, and only then is the
// connection open, with its keep-alive, and its messages arrive.
TEST_F(CanalTest, ConectarReturnsBeforeTheUpgradeAndTheConnectionOpensWhenTheWindowHearsOfIt) {
  cWebSocket& c = NuevoCliente();
  ASSERT_TRUE(c.Iniciar(HostsNube::Canal(), ventana_.hwnd()));
  ASSERT_TRUE(c.Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
  EXPECT_EQ(conectados_, 0) << "Conectado before the window heard of the upgrade";
  EXPECT_FALSE(TemporizadorActivo()) << "the keep-alive before the connection opened";
  ASSERT_TRUE(Esperar([this] { return conectados_ == 1; }));
  EXPECT_TRUE(c.EstaConectado());
  EXPECT_TRUE(TemporizadorActivo());
  EXPECT_FALSE(PlazoActivo()) << "the deadline outlived the upgrade";
  CanalLocal::Empujar(canal_, Texto(L"hola"));
  HastaLaMarca();
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{L"hola"});
  EXPECT_TRUE(errores_.empty());
}

// A host that accepts the connection and never answers: Conectar returns at once, the window
// answers all along, and the connect fails when the deadline passes, not before.
TEST_F(CanalTest, OnASilentHostConectarReturnsAtOnceAndErrorComesAtTheDeadline) {
  cWebSocket& c = NuevoCliente();
  ASSERT_TRUE(c.Iniciar(NubeLocal::kMudo, ventana_.hwnd()));
  ULONGLONG vuelta = 0, error = 0, peor = 0;
  long preguntas = 0;
  {
    const Vigia vigia(ventana_.hwnd());
    const ULONGLONG inicio = GetTickCount64();
    ASSERT_TRUE(c.Conectar(CanalLocal::kRuta, L""));
    vuelta = GetTickCount64() - inicio;
    ASSERT_TRUE(Esperar([this] { return !errores_.empty(); }, kPlazoRedMs + 15000));
    error = GetTickCount64() - inicio;
    peor = vigia.Peor();
    preguntas = vigia.Preguntas();
  }
  std::cout << "Conectar returned after " << vuelta << " ms; Error came after " << error << " ms; the window answered "
            << preguntas << " empty messages, the slowest after " << peor << " ms\n";
  EXPECT_LT(peor, Vigia::kSinRespuesta) << "the window stopped answering";
  EXPECT_LT(vuelta, kPronto);
  EXPECT_GE(error, kPlazoRedMs);
  EXPECT_LT(error, kPlazoRedMs + 5000);
  Vaciar();
  ASSERT_EQ(errores_.size(), 1u);
  EXPECT_EQ(errores_[0].codigo, static_cast<long>(ERROR_WINHTTP_TIMEOUT));
  EXPECT_EQ(errores_[0].mensaje, L"El canal no respondió en 30 s");
  EXPECT_EQ(conectados_, 0);
  EXPECT_TRUE(mensajes_.empty());
  EXPECT_TRUE(cierres_.empty());
  EXPECT_FALSE(c.EstaConectado());
  EXPECT_FALSE(TemporizadorActivo());
  EXPECT_FALSE(PlazoActivo());
}

// A pending connect is ended by releasing its client, by Desconectar or by a new Conectar; the
// window's next connect follows.
enum class Fin { Liberar, Desconectar, Conectar };

struct CasoPendiente {
  const char* nombre;
  Fin fin;
};

class Pendientes : public CanalTest, public ::testing::WithParamInterface<CasoPendiente> {
 protected:
  // A new client of Host with its connect pending.
  void Pendiente(const std::wstring& host) {
    cWebSocket& c = NuevoCliente();
    ASSERT_TRUE(c.Iniciar(host, ventana_.hwnd()));
    ASSERT_TRUE(c.Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
  }

  // Ends the pending connect as the case says and leaves the next one pending on Host: the one
  // Conectar makes, or one made after the end. Gives how long the end held the thread.
  ULONGLONG TerminarYSeguir(const std::wstring& host) {
    const ULONGLONG inicio = GetTickCount64();
    switch (GetParam().fin) {
      case Fin::Liberar:
        cliente_.reset();
        break;
      case Fin::Desconectar:
        cliente_->Desconectar(1000, L"");
        break;
      case Fin::Conectar:
        EXPECT_TRUE(cliente_->Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
        break;
    }
    const ULONGLONG duracion = GetTickCount64() - inicio;
    if (GetParam().fin == Fin::Liberar) Pendiente(host);
    if (GetParam().fin == Fin::Desconectar) {
      EXPECT_TRUE(cliente_->Conectar(CanalLocal::kRuta, CanalLocal::Cabecera(canal_)));
    }
    return duracion;
  }
};

// The end does not wait for the handshake, and the ended connect's deadline is gone with it: the
// one Error is the next connect's, a full deadline after that connect began.
TEST_P(Pendientes, OnASilentHostTheEndIsAtOnceAndOnlyTheNextConnectsDeadlineCounts) {
  ASSERT_NO_FATAL_FAILURE(Pendiente(NubeLocal::kMudo));
  // Two seconds between the two deadlines, so that the first one's would show.
  Esperar([] { return false; }, 2000);
  const ULONGLONG inicio = GetTickCount64();
  EXPECT_LT(TerminarYSeguir(NubeLocal::kMudo), kPronto) << "the end waited for the handshake";
  ASSERT_TRUE(Esperar([this] { return !errores_.empty(); }, kPlazoRedMs + 15000));
  const ULONGLONG error = GetTickCount64() - inicio;
  EXPECT_GE(error, kPlazoRedMs) << "the ended connect's deadline ended the next one";
  Vaciar();
  ASSERT_EQ(errores_.size(), 1u);
  EXPECT_EQ(errores_[0].codigo, static_cast<long>(ERROR_WINHTTP_TIMEOUT));
  EXPECT_EQ(conectados_, 0);
}

// The upgrade completed but the window had not heard of it yet when the connect was ended: that
// connection is closed as an open one, and its notice, handed over while the next connect is
// pending, is not taken for the next one's.
TEST_P(Pendientes, OnTheChannelAnEndedConnectsNoticeIsDroppedAndItsConnectionClosed) {
  ASSERT_NO_FATAL_FAILURE(Pendiente(HostsNube::Canal()));
  std::vector<MSG> tardio = Retener(ventana_.hwnd(), 1);
  ASSERT_EQ(tardio.size(), 1u);
  ASSERT_EQ(tardio[0].message, WM_WS_CONECTADO);
  TerminarYSeguir(HostsNube::Canal());
  DispatchMessageW(&tardio[0]);
  EXPECT_EQ(conectados_, 0) << "the ended connect's notice opened the next connect";
  ASSERT_TRUE(Esperar([this] { return conectados_ == 1; }));
  CanalLocal::Empujar(canal_, Texto(L"propio"));
  HastaLaMarca();
  EXPECT_EQ(mensajes_, std::vector<std::wstring>{L"propio"});
  EXPECT_TRUE(errores_.empty());
  const CanalLocal::Registro r = CanalLocal::LeerRegistro(canal_);
  EXPECT_EQ(r.conexiones, 2);
  EXPECT_EQ(r.abiertas, 1);
  EXPECT_EQ(r.cierres, std::vector<long>{1000});
}

INSTANTIATE_TEST_SUITE_P(Casos, Pendientes,
                         ::testing::Values(CasoPendiente{"Liberar", Fin::Liberar},
                                           CasoPendiente{"Desconectar", Fin::Desconectar},
                                           CasoPendiente{"Conectar", Fin::Conectar}),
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
  ASSERT_TRUE(Esperar([this] { return conectados_ == 2; }));
  Vaciar();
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
