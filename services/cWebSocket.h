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

// Window messages of the notification channel. The receive thread posts WM_WS_MENSAJE and
// WM_WS_CERRADO to the owner window with the connection number in LParam; the window passes
// them (and WM_WS_ERROR) to TomarMensaje, AvisarCierre and AvisarErrorHilo, and WM_TIMER
// kIdTemporizador to EnviarPing.
inline constexpr UINT WM_WS_CONECTADO = 0x8010;
inline constexpr UINT WM_WS_MENSAJE = 0x8011;
inline constexpr UINT WM_WS_ERROR = 0x8013;
inline constexpr UINT WM_WS_CERRADO = 0x8014;

// The launcher's notification channel: one wss connection on which the cloud pushes text
// messages. A receive thread stores each complete text message in a ring of 64 texts and
// posts its slot to the owner window; the client raises its events on the window's
// (user-interface) thread when the window hands the notices back. Releasing the client
// closes its connection and waits a few seconds for its thread; a thread still held in a
// receive (a half-open connection) is let go and ends on its own without touching the client.
// The connection's handle is shared by the client and its thread: whichever of the two lets it
// go last closes it, and with it the socket.
class cWebSocket {
 public:
  cWebSocket() = default;
  ~cWebSocket() { Terminar(); }
  cWebSocket(const cWebSocket&) = delete;
  cWebSocket& operator=(const cWebSocket&) = delete;

  static constexpr UINT_PTR kIdTemporizador = 0x7701;
  static constexpr UINT kPeriodoPing = 540000;
  // The close code of a text message that did not fit in memory ("message too big").
  static constexpr short kMensajeDemasiadoGrande = 1009;

  void Inicializar();
  // Opens the session and the connection to Host, port 443; hVentana gets the notices and
  // the keep-alive timer.
  bool Iniciar(const std::wstring& host, HWND hVentana);
  // Opens the WebSocket on Ruta (closing a connection already open), starts the receive
  // thread and the keep-alive timer. Cabeceras: extra header lines separated by CR LF, or empty.
  bool Conectar(const std::wstring& ruta, const std::wstring& cabeceras);
  bool Enviar(const std::wstring& texto);
  // How long releasing the connection waits for the receive thread.
  static constexpr DWORD kEsperaHiloMs = 3000;
  // How it waits (WaitForSingleObject on the thread unless set; empty restores it): tests end
  // the thread inside the wait, just as it gives up, or after it.
  using EsperaHilo = std::function<DWORD(HANDLE hilo, DWORD ms)>;
  static void EstablecerEsperaHilo(EsperaHilo espera);

  // Sends the close frame with Codigo, waits for the receive thread (at most kEsperaHiloMs),
  // then closes the WebSocket.
  void Desconectar(short codigo, const std::wstring& motivo);
  void EnviarPing(UINT_PTR id);
  // Notices whose connection number is not the current connection's are dropped: they were
  // posted by an earlier connection, by a client that this one replaced, or by another program.
  void TomarMensaje(WPARAM indice, LPARAM conexion);
  void AvisarErrorHilo(long codigo, LPARAM conexion);
  void AvisarCierre(WPARAM estado, LPARAM conexion);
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
  using Conexion = std::shared_ptr<void>;
  using Hilo = std::unique_ptr<void, CerrarHandle>;

  // What the receive thread shares with its client: the client sets `suelto` when it lets the
  // thread go; the thread touches the client only while it holds `turno` and `suelto` is unset.
  struct Enlace {
    SRWLOCK turno = SRWLOCK_INIT;
    bool suelto = false;
  };
  struct Arranque;

  static DWORD WINAPI InicioHilo(void* arranque);
  void BucleRecepcion(Enlace& enlace, HINTERNET ws);
  // A receive without the thread's turn held; false when the client let the thread go meanwhile.
  static bool RecibirFuera(Enlace& enlace, HINTERNET ws, BYTE* buffer, DWORD* leidos,
                           WINHTTP_WEB_SOCKET_BUFFER_TYPE* tipo, DWORD* resultado);
  void SoltarHilo();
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
  Manejador hSesion_;
  Manejador hConexion_;
  Conexion hWebSocket_;
  Hilo hHilo_;
  std::shared_ptr<Enlace> enlace_;
  HWND hVentana_ = nullptr;
  std::wstring host_;
  std::wstring ruta_;
  std::wstring cabeceras_;
  size_t maximoMensaje_ = SIZE_MAX;
  std::atomic<long> activo_{0};
  std::atomic<bool> estadoConectado_{false};
  // The number of the open connection (0: none), random; the receive thread tags its notices
  // with numeroHilo_, the number of the connection it serves.
  std::atomic<LPARAM> conexion_{0};
  LPARAM numeroHilo_ = 0;
};
