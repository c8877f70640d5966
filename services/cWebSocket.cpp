// cWebSocket: the upgrade on the client's own thread under the window's deadline, the receive
// loop with its ring, the notices the thread posts and the keep-alive.
#include "cWebSocket.h"

#include <bcrypt.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "PlazoRed.h"
#include "RespuestaHttp.h"
#include "SesionProxy.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr wchar_t kAgenteWs[] = L"dunek-WS/1.0";
constexpr wchar_t kEtiqueta[] = L"cWebSocket";
constexpr DWORD kTamBuffer = 8192;
constexpr DWORD kErrorTiempoAgotado = 12002;  // ERROR_WINHTTP_TIMEOUT

// A connection's number: random, so that another program cannot guess one and have the
// window take its forged notice as the connection's.
LPARAM NumeroDeConexion() {
  LPARAM numero = 0;
  while (numero == 0) {
    BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&numero), sizeof(numero), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  }
  return numero;
}

// Holds an SRW lock for one scope, exclusive or shared.
class Cerrojo {
 public:
  Cerrojo(SRWLOCK& lock, bool exclusivo) : lock_(lock), exclusivo_(exclusivo) {
    exclusivo_ ? AcquireSRWLockExclusive(&lock_) : AcquireSRWLockShared(&lock_);
  }
  ~Cerrojo() { exclusivo_ ? ReleaseSRWLockExclusive(&lock_) : ReleaseSRWLockShared(&lock_); }
  Cerrojo(const Cerrojo&) = delete;
  Cerrojo& operator=(const Cerrojo&) = delete;

 private:
  SRWLOCK& lock_;
  bool exclusivo_;
};

// Who set each of a window's timers. The clients of one window share the timer ids: a client
// replaced while its connect was pending (a reload during its proxy lookup) ends only a timer it
// set itself, never the deadline or keep-alive of the client that replaced it.
std::map<std::pair<HWND, UINT_PTR>, const cWebSocket*>& Duenos() {
  static std::map<std::pair<HWND, UINT_PTR>, const cWebSocket*> duenos;
  return duenos;
}

void PonerTemporizador(HWND ventana, UINT_PTR id, UINT ms, const cWebSocket* dueno) {
  if (SetTimer(ventana, id, ms, nullptr)) Duenos()[{ventana, id}] = dueno;
}

void QuitarTemporizador(HWND ventana, UINT_PTR id, const cWebSocket* dueno) {
  const auto it = Duenos().find({ventana, id});
  if (it == Duenos().end() || it->second != dueno) return;
  Duenos().erase(it);
  KillTimer(ventana, id);
}

// The close handshake waits for the peer's close frame within WinHTTP's receive limit, which
// Wine does not keep: it runs on a thread of its own, which holds the connection, and the window
// goes on at once. Without a thread it is left to the handle's release.
struct Cierre {
  std::shared_ptr<void> ws;
  USHORT codigo;
};

DWORD WINAPI HiloDeCierre(void* dato) {
  const std::unique_ptr<Cierre> cierre(static_cast<Cierre*>(dato));
  WinHttpWebSocketClose(cierre->ws.get(), cierre->codigo, nullptr, 0);
  return 0;
}

void CerrarAparte(std::shared_ptr<void> ws, USHORT codigo) {
  auto cierre = std::make_unique<Cierre>(Cierre{std::move(ws), codigo});
  HANDLE hilo = CreateThread(nullptr, 0, &HiloDeCierre, cierre.get(), 0, nullptr);
  if (!hilo) return;
  cierre.release();
  CloseHandle(hilo);
}

cWebSocket::EsperaHilo& EsperaDelHilo() {
  static cWebSocket::EsperaHilo espera;
  return espera;
}

}  // namespace

// The thread's start: its client, the link they share, the thread's own holds on the session
// and the connection (the client may be gone before the upgrade ends) and what it asks for.
struct cWebSocket::Arranque {
  cWebSocket* cliente;
  std::shared_ptr<Enlace> enlace;
  Compartido sesion;
  Compartido conexion;
  std::wstring ruta;
  std::wstring cabeceras;
};

// What an upgrade gave: the WebSocket's handle, or the failure's code and text.
struct cWebSocket::Apertura {
  Compartido ws;
  long codigo = 0;
  std::wstring fallo;
};

void cWebSocket::Inicializar() {
  for (auto& slot : cola_) slot.clear();
}

bool cWebSocket::Iniciar(const std::wstring& host, HWND hVentana) {
  host_ = host;
  hVentana_ = hVentana;
  hSesion_ = AbrirSesion();
  if (!hSesion_) {
    Error(0, L"No se pudo abrir sesión WinHTTP");
    return false;
  }
  hConexion_ = Manejador(WinHttpConnect(hSesion_.get(), host_.c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
  if (!hConexion_) {
    Error(static_cast<long>(GetLastError()), L"WinHttpConnect falló: " + host_);
    return false;
  }
  Traza({kEtiqueta, L"Inicializado", host_});
  return true;
}

bool cWebSocket::Conectar(const std::wstring& ruta, const std::wstring& cabeceras) {
  if (!hConexion_) {
    Error(0, L"Llama Iniciar() primero");
    return false;
  }
  // Also after the server ended the connection: its thread must be gone before the next one.
  if (hWebSocket_ || hHilo_) Desconectar(1000, L"Normal closure");
  ruta_ = ruta;
  cabeceras_ = cabeceras;

  numeroHilo_ = NumeroDeConexion();
  activo_ = 1;
  enlace_ = std::make_shared<Enlace>();
  auto arranque = std::make_unique<Arranque>(Arranque{this, enlace_, hSesion_, hConexion_, ruta_, cabeceras_});
  DWORD idHilo = 0;
  hHilo_.reset(CreateThread(nullptr, 0, &cWebSocket::InicioHilo, arranque.get(), 0, &idHilo));
  if (!hHilo_) {
    const long codigo = static_cast<long>(GetLastError());
    activo_ = 0;
    enlace_.reset();
    Error(codigo, L"CreateThread falló");
    return false;
  }
  // The thread owns its start from here.
  arranque.release();
  conexion_ = numeroHilo_;
  pendiente_ = true;
  PonerTemporizador(hVentana_, kIdPlazo, kPlazoRedMs, this);
  Traza({kEtiqueta, L"Conectando hilo=" + std::to_wstring(idHilo)});
  return true;
}

void cWebSocket::EstablecerEsperaHilo(EsperaHilo espera) { EsperaDelHilo() = std::move(espera); }

bool cWebSocket::Enviar(const std::wstring& texto) {
  if (!hWebSocket_ || !estadoConectado_) {
    Error(0, L"No conectado");
    return false;
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return false;
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), bytes.data(), n, nullptr, nullptr);
  const DWORD r = WinHttpWebSocketSend(hWebSocket_.get(), WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                                       bytes.data(), static_cast<DWORD>(n));
  if (r != 0) {
    Error(static_cast<long>(r), L"WinHttpWebSocketSend falló (" + std::to_wstring(r) + L")");
    return false;
  }
  return true;
}

void cWebSocket::Desconectar(short codigo, const std::wstring&) {
  QuitarTemporizador(hVentana_, kIdTemporizador, this);
  // From here on this connection's notices still in the window's queue are dropped.
  conexion_ = 0;
  activo_ = 0;
  // A pending connect is not waited for; one whose thread has just opened the connection is
  // closed below as an open one.
  if (pendiente_ && !TerminarEspera()) Traza({kEtiqueta, L"Conexión pendiente abandonada; su hilo termina solo"});
  // Only the receive thread reads the connection: the close frame goes out here, the
  // server's answer ends the thread's receive, and the handshake completes once it has ended.
  // A thread that still runs is sent the close whatever EstaConectado says, or it would
  // never end.
  if (hWebSocket_ && hHilo_ && WaitForSingleObject(hHilo_.get(), 0) == WAIT_TIMEOUT) {
    WinHttpWebSocketShutdown(hWebSocket_.get(), static_cast<USHORT>(codigo), nullptr, 0);
  }
  if (hHilo_) {
    const EsperaHilo& espera = EsperaDelHilo();
    const DWORD fin = espera ? espera(hHilo_.get(), kEsperaHiloMs) : WaitForSingleObject(hHilo_.get(), kEsperaHiloMs);
    if (fin == WAIT_TIMEOUT) {
      SoltarHilo();
      Traza({kEtiqueta, L"El hilo de recepción no terminó a tiempo; termina solo"});
    }
    hHilo_.reset();
  }
  enlace_.reset();
  estadoConectado_ = false;
  // Held here only when the thread ended: a thread let go has the last hold.
  if (hWebSocket_) CerrarAparte(std::move(hWebSocket_), static_cast<USHORT>(codigo));
  Traza({kEtiqueta, L"Desconectado código=" + std::to_wstring(codigo)});
}

void cWebSocket::EnviarPing(UINT_PTR id) {
  if (id != kIdTemporizador || !estadoConectado_) return;
  Enviar(L"{\"action\":\"ping\"}");
  Traza({kEtiqueta, L"Ping enviado"});
}

// The thread left its connection under the turn before it posted the notice.
void cWebSocket::AvisarConectado(LPARAM conexion) {
  if (!pendiente_ || conexion == 0 || conexion != conexion_) return;
  if (TerminarEspera()) Abierta();
}

void cWebSocket::TomarMensaje(WPARAM indice, LPARAM conexion) {
  if (conexion == 0 || conexion != conexion_) return;
  std::wstring texto;
  {
    Cerrojo cerrojo(cerrojo_, false);
    texto = cola_[indice % cola_.size()];
  }
  const SenalDeVida::Testigo vivo = vida_.Antes();
  Mensaje(texto);
  vivo.Comprobar(L"cWebSocket");
}

void cWebSocket::AvisarErrorHilo(long codigo, LPARAM conexion) {
  if (!pendiente_ || conexion == 0 || conexion != conexion_) return;
  std::wstring fallo;
  {
    Cerrojo turno(enlace_->turno, true);
    fallo = enlace_->fallo;
  }
  // The thread ends right after its notice.
  TerminarEspera();
  Fallida(codigo, fallo);
}

void cWebSocket::AvisarCierre(WPARAM estado, LPARAM conexion) {
  if (conexion == 0 || conexion != conexion_) return;
  estadoConectado_ = false;
  QuitarTemporizador(hVentana_, kIdTemporizador, this);
  const long valor = static_cast<long>(estado);
  if (valor == 1000) {
    Cerrado(1000, L"Cierre normal");
  } else if (valor == kMensajeDemasiadoGrande) {
    Cerrado(kMensajeDemasiadoGrande, L"Mensaje demasiado grande: no cabe en memoria");
  } else {
    Cerrado(static_cast<short>(valor), L"Conexión cortada — código=" + std::to_wstring(valor));
  }
}

// An upgrade that completed just as the time ran out is kept: its notice, still on its way,
// is dropped.
void cWebSocket::AvisarPlazo(UINT_PTR id) {
  if (id != kIdPlazo || !pendiente_) return;
  if (TerminarEspera()) return Abierta();
  Traza({kEtiqueta, L"Sin respuesta en " + std::to_wstring(kPlazoRedMs) + L" ms; su hilo termina solo"});
  Fallida(static_cast<long>(kErrorTiempoAgotado),
          L"El canal no respondió en " + std::to_wstring(kPlazoRedMs / 1000) + L" s");
}

// Ends the wait for the pending connect. The connection its thread opened meanwhile becomes the
// client's (true); without one, the thread is let go with its upgrade.
bool cWebSocket::TerminarEspera() {
  pendiente_ = false;
  QuitarTemporizador(hVentana_, kIdPlazo, this);
  if (!SoltarHilo()) return true;
  hHilo_.reset();
  enlace_.reset();
  return false;
}

void cWebSocket::Abierta() {
  PonerTemporizador(hVentana_, kIdTemporizador, kPeriodoPing, this);
  Traza({kEtiqueta, L"Conectado"});
  Conectado();
}

void cWebSocket::Fallida(long codigo, const std::wstring& mensaje) {
  conexion_ = 0;
  activo_ = 0;
  Traza({kEtiqueta, mensaje, L"código=" + std::to_wstring(codigo)});
  Error(codigo, mensaje);
}

// Lets the thread go: it touches nothing more of the client and ends on its own, with its holds.
// A thread that cannot be waited for would hold the window's thread for ever: one in a receive
// that does not end (a half-open connection; under Wine a receive never times out) or in an
// upgrade that hangs (under Wine WinHTTP's limits do not bound a TLS handshake). A connection
// that the thread opened and the window has not taken yet is the client's to close: under the
// same turn it is taken instead, and the thread is kept (false). A thread that ended just as a
// wait gave up has let its hold go already, so the client's is the last and closes it here.
bool cWebSocket::SoltarHilo() {
  {
    Cerrojo turno(enlace_->turno, true);
    if (enlace_->ws) {
      hWebSocket_ = std::move(enlace_->ws);
      return false;
    }
    enlace_->suelto = true;
  }
  hWebSocket_.reset();
  return true;
}

DWORD WINAPI cWebSocket::InicioHilo(void* datos) {
  // The thread's holds go with its start, when it ends.
  const std::unique_ptr<Arranque> arranque(static_cast<Arranque*>(datos));
  // Without the turn: a client that lets the thread go meanwhile does not wait for the upgrade.
  Apertura apertura = AbrirWebSocket(arranque->conexion.get(), arranque->ruta, arranque->cabeceras);
  Enlace& enlace = *arranque->enlace;
  Cerrojo turno(enlace.turno, false);
  if (!enlace.suelto) arranque->cliente->TrasLaApertura(enlace, apertura);
  return 0;
}

cWebSocket::Apertura cWebSocket::AbrirWebSocket(HINTERNET conexion, const std::wstring& ruta,
                                                const std::wstring& cabeceras) {
  const auto fallo = [](const wchar_t* texto) {
    return Apertura{nullptr, static_cast<long>(GetLastError()), texto};
  };
  Manejador solicitud(WinHttpOpenRequest(conexion, L"GET", ruta.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!solicitud) return fallo(L"WinHttpOpenRequest falló");
  if (!WinHttpSetOption(solicitud.get(), WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
    return fallo(L"WinHttpSetOption UPGRADE falló");
  }
  WinHttpSetTimeouts(solicitud.get(), 10000, 10000, 10000, 30000);
  if (!cabeceras.empty()) {
    std::wstring lineas = cabeceras;
    if (lineas.size() < 2 || lineas.compare(lineas.size() - 2, 2, L"\r\n") != 0) lineas += L"\r\n";
    WinHttpAddRequestHeaders(solicitud.get(), lineas.c_str(), static_cast<DWORD>(-1L), WINHTTP_ADDREQ_FLAG_ADD);
  }
  if (!WinHttpSendRequest(solicitud.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return fallo(L"WinHttpSendRequest falló");
  }
  if (!WinHttpReceiveResponse(solicitud.get(), nullptr)) return fallo(L"WinHttpReceiveResponse falló");
  // Wine completes an upgrade that the server refused; Windows fails it, with this code.
  if (EstadoHttp(solicitud.get()) != HTTP_STATUS_SWITCH_PROTOCOLS) {
    return Apertura{nullptr, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, L"WinHttpWebSocketCompleteUpgrade falló"};
  }
  const HINTERNET ws = WinHttpWebSocketCompleteUpgrade(solicitud.get(), 0);
  solicitud.reset();
  if (!ws) return fallo(L"WinHttpWebSocketCompleteUpgrade falló");
  return Apertura{Compartido(ws, CerrarInternet{}), 0, L""};
}

void cWebSocket::TrasLaApertura(Enlace& enlace, const Apertura& apertura) {
  if (!apertura.ws) {
    enlace.fallo = apertura.fallo;
    Avisar(WM_WS_ERROR, static_cast<WPARAM>(apertura.codigo));
    return;
  }
  enlace.ws = apertura.ws;
  // Set before the notice: the loop clears it when the connection ends at once.
  estadoConectado_ = true;
  Avisar(WM_WS_CONECTADO, 0);
  BucleRecepcion(enlace, apertura.ws.get());
}

// Runs with the thread's turn held; returns at once, touching nothing more of the client, when
// the client let the thread go.
void cWebSocket::BucleRecepcion(Enlace& enlace, HINTERNET ws) {
  while (activo_ == 1) {
    std::wstring texto = RecibirMensaje(enlace, ws);
    if (enlace.suelto) return;
    if (!texto.empty()) Avisar(WM_WS_MENSAJE, EncolarMensaje(std::move(texto)));
  }
  estadoConectado_ = false;
}

bool cWebSocket::RecibirFuera(Enlace& enlace, HINTERNET ws, BYTE* buffer, DWORD* leidos,
                              WINHTTP_WEB_SOCKET_BUFFER_TYPE* tipo, DWORD* resultado) {
  ReleaseSRWLockShared(&enlace.turno);
  *resultado = WinHttpWebSocketReceive(ws, buffer, kTamBuffer, leidos, tipo);
  AcquireSRWLockShared(&enlace.turno);
  return !enlace.suelto;
}

std::wstring cWebSocket::RecibirMensaje(Enlace& enlace, HINTERNET ws) {
  try {
    return RecibirTexto(enlace, ws);
  } catch (const std::bad_alloc&) {
    // A message larger than the memory left ends the connection's receiving; the window
    // hears of it as the channel's end.
    if (activo_ == 1) Avisar(WM_WS_CERRADO, static_cast<WPARAM>(kMensajeDemasiadoGrande));
    activo_ = 0;
    return L"";
  }
}

std::wstring cWebSocket::RecibirTexto(Enlace& enlace, HINTERNET ws) {
  std::vector<BYTE> buffer(kTamBuffer);
  std::vector<char> acumulado;
  for (;;) {
    DWORD leidos = 0;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE tipo{};
    DWORD r = 0;
    if (!RecibirFuera(enlace, ws, buffer.data(), &leidos, &tipo, &r)) return L"";
    if (r == kErrorTiempoAgotado) return L"";
    if (r != 0) {
      if (activo_ == 1) Avisar(WM_WS_CERRADO, r);
      activo_ = 0;
      return L"";
    }
    if (tipo == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
      USHORT estado = 0;
      BYTE motivo[256];
      DWORD largoMotivo = 0;
      WinHttpWebSocketQueryCloseStatus(ws, &estado, motivo, 255, &largoMotivo);
      Avisar(WM_WS_CERRADO, static_cast<WPARAM>(static_cast<long>(static_cast<short>(estado))));
      activo_ = 0;
      return L"";
    }
    if (tipo == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE || tipo == WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE) {
      break;
    }
    AgregarBytes(acumulado, buffer.data(), leidos);
    if (tipo == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE) break;
  }
  return Utf8ATexto(acumulado.data(), static_cast<long>(acumulado.size()));
}

cWebSocket::Manejador cWebSocket::AbrirSesion() {
  return Manejador(AbrirSesionSegunProxy(kAgenteWs, L"wss://" + host_, kEtiqueta));
}

unsigned cWebSocket::EncolarMensaje(std::wstring texto) {
  Cerrojo cerrojo(cerrojo_, true);
  const unsigned slot = totalEncolados_ % cola_.size();
  // The slot's old text leaves with `texto`, after the lock is released.
  std::swap(cola_[slot], texto);
  ++totalEncolados_;
  return slot;
}

void cWebSocket::AgregarBytes(std::vector<char>& acumulado, const BYTE* datos, DWORD largo) const {
  if (largo == 0) return;
  if (largo > maximoMensaje_ - std::min(acumulado.size(), maximoMensaje_)) throw std::bad_alloc();
  acumulado.insert(acumulado.end(), datos, datos + largo);
}

std::wstring cWebSocket::Utf8ATexto(const char* bytes, long largo) {
  if (largo <= 0) return L"";
  return ::Utf8ATexto(std::string_view(bytes, static_cast<size_t>(largo)));
}

void cWebSocket::Terminar() {
  Desconectar(1000, L"Normal closure");
  hConexion_.reset();
  hSesion_.reset();
}

void cWebSocket::Avisar(UINT mensaje, WPARAM valor) const { PostMessageW(hVentana_, mensaje, valor, numeroHilo_); }
