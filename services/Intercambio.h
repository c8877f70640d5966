#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One HTTP exchange whose blocking WinHTTP calls run on a thread of their own, while the
// calling (window) thread waits with its windows answering. The caller keeps the deadline
// itself: an exchange that goes kPlazoRedMs without a sign of life (the request sent, the
// answer's headers, a piece of the body) fails as a WinHTTP time-out does (code 12002). A body
// that does not end whole (a read error, fewer or more bytes than its announced length, a
// cancel) fails the exchange too, with a trace line naming it and the bytes that came. The
// thread of an exchange given up on starts no other WinHTTP call, and the one it is in ends by
// WinHTTP's own limits, set a little beyond the caller's deadline (under Wine, when the peer
// answers or goes). That thread touches only the state it shares with the exchange, never the
// caller's objects, and that state, the request with it, lives until both have let it go.
class Intercambio {
 public:
  // Where an exchange failed, for the caller's message: the same steps as WinHTTP's calls.
  enum class Paso { Envio, Respuesta, Lectura };

  // Takes the opened request (its headers added) and sends it with Cuerpo. Etiqueta names the
  // exchange in the trace when it runs out of time; Cancelado, asked whenever the wait wakes,
  // ends it at once as a failure (ERROR_WINHTTP_OPERATION_CANCELLED).
  Intercambio(HINTERNET solicitud, std::string cuerpo, std::wstring etiqueta, const bool& cancelado);
  ~Intercambio();
  Intercambio(const Intercambio&) = delete;
  Intercambio& operator=(const Intercambio&) = delete;

  // Waits for the answer's headers; false when the exchange failed (see FalloEn, Codigo).
  bool Respuesta();
  DWORD Estado() const;
  // The announced Content-Length; -1 when there is none.
  int64_t Largo() const;
  // Waits for more of the body: true with every byte that came since the last call (Pieza's
  // memory is taken in exchange, to be filled again), or with Pieza empty once the body has
  // ended whole; false when the exchange failed.
  bool Leer(std::vector<char>& pieza);
  // True when the body ended before its announced length (or went past it).
  bool Incompleto() const;

  Paso FalloEn() const;
  // The failure's WinHTTP or system error code.
  DWORD Codigo() const;
  // True when it failed because the deadline passed (or the program ended meanwhile).
  bool SinRespuesta() const { return sinRespuesta_; }

 private:
  struct Compartido;

  static DWORD WINAPI Hilo(void* datos);
  // Waits until Listo holds for the shared state or the deadline passes; false on the latter.
  template <class Condicion>
  bool EsperarHasta(Condicion listo);
  // Ends the exchange as a failure with Codigo; SinRespuesta on a deadline or a wait given up,
  // traced with Motivo.
  void Terminar(DWORD codigo, bool sinRespuesta, const std::wstring& motivo = L"");
  // The failed exchange's trace line, once.
  void TrazarFallo();

  std::shared_ptr<Compartido> c_;
  std::wstring etiqueta_;
  const bool& cancelado_;
  bool sinRespuesta_ = false;
  bool trazado_ = false;
};
