#pragma once

#include <windows.h>
#include <winhttp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Evento.h"
#include "SenalDeVida.h"

// Window messages of the notification channel. The client's thread posts them to the owner
// window with the connection number in LParam: WM_WS_CONECTADO and WM_WS_ERROR when the upgrade
// succeeded or failed, then WM_WS_MENSAJE and WM_WS_CERRADO. The window passes them to
// AvisarConectado, AvisarErrorHilo, TomarMensaje and AvisarCierre, and WM_TIMER kIdTemporizador
// to EnviarPing and kIdPlazo to AvisarPlazo.
inline constexpr UINT WM_WS_CONECTADO = 0x8010;
inline constexpr UINT WM_WS_MENSAJE = 0x8011;
inline constexpr UINT WM_WS_ERROR = 0x8013;
inline constexpr UINT WM_WS_CERRADO = 0x8014;

// The launcher's notification channel: one wss connection on which the cloud pushes text
// messages. The client's thread makes the upgrade, then goes on as the receive thread: it stores
// each complete text message in a ring of 64 texts and posts its slot to the owner window; the
// client raises its events on the window's (user-interface) thread when the window hands the
// notices back. The window keeps the upgrade's deadline itself (kPlazoRedMs): WinHTTP's limits do
// not bound every handshake. A thread that cannot be waited for (still in its upgrade, or held in
// a receive on a half-open connection) is let go and ends on its own without touching the client.
// The handles are shared by the client and its thread: whichever of the two lets one go last
// closes it, and with the connection's, the socket.
class cWebSocket {
 public:
  cWebSocket() = default;
  ~cWebSocket() { Terminar(); }
  cWebSocket(const cWebSocket&) = delete;
  cWebSocket& operator=(const cWebSocket&) = delete;

  static constexpr UINT_PTR kIdTemporizador = 0x7701;
  static constexpr UINT kPeriodoPing = 540000;
  // The timer that ends an upgrade not completed within kPlazoRedMs.
  static constexpr UINT_PTR kIdPlazo = 0x7702;
  // The close code of a text message that did not fit in memory ("message too big").
  static constexpr short kMensajeDemasiadoGrande = 1009;

  void Inicializar();
  // Opens the session and the connection to Host, port 443; hVentana gets the notices and
  // the timers.
  bool Iniciar(const std::wstring& host, HWND hVentana);
  // Starts opening the WebSocket on Ruta (ending a connection already open or pending) and
  // returns at once: the window hears of the upgrade, and the client raises Conectado and
  // starts the keep-alive, or raises Error. Cabeceras: extra header lines separated by CR LF,
  // or empty. False (with Error) when the connect could not start.
  bool Conectar(const std::wstring& ruta, const std::wstring& cabeceras);
  bool Enviar(const std::wstring& texto);
  // How long releasing an open connection waits for the receive thread.
  static constexpr DWORD kEsperaHiloMs = 3000;
  // How it waits (WaitForSingleObject on the thread unless set; empty restores it): tests end
  // the thread inside the wait, just as it gives up, or after it.
  using EsperaHilo = std::function<DWORD(HANDLE hilo, DWORD ms)>;
  static void EstablecerEsperaHilo(EsperaHilo espera);

  // Ends a pending connect at once; on an open connection sends the close frame with Codigo,
  // waits for the receive thread (at most kEsperaHiloMs), then closes the WebSocket.
  void Desconectar(short codigo, const std::wstring& motivo);
  void EnviarPing(UINT_PTR id);
  // Notices whose connection number is not the current connection's are dropped: they were
  // posted by an earlier connection, by a client that this one replaced, or by another program.
  void AvisarConectado(LPARAM conexion);
  void TomarMensaje(WPARAM indice, LPARAM conexion);
  // The upgrade failed: raises Error with the failure's code and text.
  void AvisarErrorHilo(long codigo, LPARAM conexion);
  void AvisarCierre(WPARAM estado, LPARAM conexion);
  // The upgrade's deadline passed: a connect still pending ends as a failed one.
  void AvisarPlazo(UINT_PTR id);
  bool EstaConectado() const { return estadoConectado_; }
  // The largest text message taken, in bytes; a larger one ends the receiving as one that
  // does not fit in memory does. No limit but memory unless set (before Conectar).
  void LimitarMensaje(size_t bytes) { maximoMensaje_ = bytes; }
  static constexpr UINT_PTR IdTemporizador() { return kIdTemporizador; }

  Evento<> Conectado;
  Evento<const std::wstring&> Mensaje;
  Evento<long, const std::wstring&> Error;
  Evento<short, const std::wstring&> Cerrado;

 private:
  struct CerrarInternet {
    void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
  };
  struct CerrarHandle {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  using Manejador = std::unique_ptr<void, CerrarInternet>;
  using Compartido = std::shared_ptr<void>;
  using Hilo = std::unique_ptr<void, CerrarHandle>;

  // What the thread shares with its client: the client sets `suelto` when it lets the thread
  // go; the thread touches the client only while it holds `turno` and `suelto` is unset. Under
  // the turn the thread leaves there the connection it opened, or why it could not.
  struct Enlace {
    SRWLOCK turno = SRWLOCK_INIT;
    bool suelto = false;
    Compartido ws;
    std::wstring fallo;
  };
  struct Arranque;
  struct Apertura;

  static DWORD WINAPI InicioHilo(void* arranque);
  static Apertura AbrirWebSocket(HINTERNET conexion, const std::wstring& ruta, const std::wstring& cabeceras);
  // Runs with the thread's turn held: hands the upgrade's outcome to the window, then receives.
  void TrasLaApertura(Enlace& enlace, const Apertura& apertura);
  void BucleRecepcion(Enlace& enlace, HINTERNET ws);
  // A receive without the thread's turn held; false when the client let the thread go meanwhile.
  static bool RecibirFuera(Enlace& enlace, HINTERNET ws, BYTE* buffer, DWORD* leidos,
                           WINHTTP_WEB_SOCKET_BUFFER_TYPE* tipo, DWORD* resultado);
  bool SoltarHilo();
  bool TerminarEspera();
  void Abierta();
  void Fallida(long codigo, const std::wstring& mensaje);
  std::wstring RecibirMensaje(Enlace& enlace, HINTERNET ws);
  std::wstring RecibirTexto(Enlace& enlace, HINTERNET ws);
  Manejador AbrirSesion();
  // Stores Texto in the next slot and gives that slot.
  unsigned EncolarMensaje(std::wstring texto);
  void AgregarBytes(std::vector<char>& acumulado, const BYTE* datos, DWORD largo) const;
  static std::wstring Utf8ATexto(const char* bytes, long largo);
  void Terminar();
  void Avisar(UINT mensaje, WPARAM valor) const;

  std::array<std::wstring, 64> cola_;
  std::uint32_t totalEncolados_ = 0;  // wraps at 2^32, a multiple of 64, so slots stay in order
  SRWLOCK cerrojo_ = SRWLOCK_INIT;
  Compartido hSesion_;
  Compartido hConexion_;
  Compartido hWebSocket_;
  Hilo hHilo_;
  std::shared_ptr<Enlace> enlace_;
  HWND hVentana_ = nullptr;
  std::wstring host_;
  std::wstring ruta_;
  std::wstring cabeceras_;
  size_t maximoMensaje_ = SIZE_MAX;
  std::atomic<long> activo_{0};
  std::atomic<bool> estadoConectado_{false};
  // True from Conectar until the window hears of the upgrade, its deadline passes or the
  // connect is ended.
  bool pendiente_ = false;
  // The number of the current connection, open or pending (0: none), random; the thread tags
  // its notices with numeroHilo_, the number of the connection it serves.
  std::atomic<LPARAM> conexion_{0};
  LPARAM numeroHilo_ = 0;
  SenalDeVida vida_;
};
