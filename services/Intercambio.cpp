#include "Intercambio.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "Bombeo.h"
#include "Manija.h"
#include "PlazoRed.h"
#include "RespuestaHttp.h"
#include "Traza.h"

namespace {

// The body waits in memory while the window thread is busy elsewhere; beyond this much the
// thread stops reading until the window thread has taken some.
constexpr size_t kMaximoEnEspera = 1 << 20;
constexpr DWORD kTamPieza = 65536;
constexpr ULONGLONG kPasoEsperaMs = 200;

}  // namespace

// What the exchange and its thread share. The thread changes it only under `cerrojo` and
// signals `aviso` after each change; it stops at its next step once `suelto` is set.
struct Intercambio::Compartido {
  Compartido(HINTERNET s, std::string b) : solicitud(s), cuerpo(std::move(b)) {}
  ~Compartido() { WinHttpCloseHandle(solicitud); }

  HINTERNET solicitud;
  std::string cuerpo;
  Manija aviso{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::mutex cerrojo;
  std::condition_variable espacio;
  std::deque<std::vector<char>> piezas;
  size_t enEspera = 0;
  bool cabeceras = false;
  bool terminado = false;
  bool suelto = false;
  Paso paso = Paso::Envio;
  DWORD codigo = 0;
  DWORD estado = 0;
  int64_t largo = -1;
  ULONGLONG ultimaSenal = GetTickCount64();

  // One step of the thread, under the lock, then the waiter is told.
  template <class Cambio>
  void Avisar(Cambio cambio) {
    {
      std::lock_guard<std::mutex> l(cerrojo);
      cambio();
      ultimaSenal = GetTickCount64();
    }
    SetEvent(aviso.Get());
  }
  void Fallar(Paso donde, DWORD error) {
    Avisar([&] {
      paso = donde;
      codigo = error;
      terminado = true;
    });
  }
};

Intercambio::Intercambio(HINTERNET solicitud, std::string cuerpo, std::wstring etiqueta, const bool& cancelado)
    : c_(std::make_shared<Compartido>(solicitud, std::move(cuerpo))), etiqueta_(std::move(etiqueta)), cancelado_(cancelado) {
  // Where WinHTTP's limits hold (Windows), the thread ends soon after its caller gives up; they
  // come a little later than the caller's deadline, so that one is what the caller meets.
  const int plazo = static_cast<int>(kPlazoRedMs + kPlazoRedMs / 3);
  WinHttpSetTimeouts(solicitud, plazo, plazo, plazo, plazo);
  auto* propia = new std::shared_ptr<Compartido>(c_);
  HANDLE hilo = CreateThread(nullptr, 0, &Intercambio::Hilo, propia, 0, nullptr);
  if (!hilo) {
    delete propia;
    c_->Fallar(Paso::Envio, GetLastError());
    return;
  }
  CloseHandle(hilo);
}

Intercambio::~Intercambio() {
  {
    std::lock_guard<std::mutex> l(c_->cerrojo);
    c_->suelto = true;
  }
  c_->espacio.notify_all();
}

DWORD WINAPI Intercambio::Hilo(void* datos) {
  const std::unique_ptr<std::shared_ptr<Compartido>> propia(static_cast<std::shared_ptr<Compartido>*>(datos));
  Compartido& c = **propia;
  const DWORD n = static_cast<DWORD>(c.cuerpo.size());
  if (!WinHttpSendRequest(c.solicitud, WINHTTP_NO_ADDITIONAL_HEADERS, 0, n ? c.cuerpo.data() : nullptr, n, n, 0)) {
    c.Fallar(Paso::Envio, GetLastError());
    return 0;
  }
  c.Avisar([&] { c.paso = Paso::Respuesta; });
  if (!WinHttpReceiveResponse(c.solicitud, nullptr)) {
    c.Fallar(Paso::Respuesta, GetLastError());
    return 0;
  }
  const DWORD estado = EstadoHttp(c.solicitud);
  const int64_t largo = LargoAnunciado(c.solicitud);
  c.Avisar([&] {
    c.estado = estado;
    c.largo = largo;
    c.cabeceras = true;
    c.paso = Paso::Lectura;
  });
  for (;;) {
    {
      std::unique_lock<std::mutex> l(c.cerrojo);
      c.espacio.wait(l, [&] { return c.suelto || c.enEspera < kMaximoEnEspera; });
      if (c.suelto) return 0;
    }
    std::vector<char> pieza(kTamPieza);
    DWORD leidos = 0;
    if (!WinHttpReadData(c.solicitud, pieza.data(), kTamPieza, &leidos)) {
      c.Fallar(Paso::Lectura, GetLastError());
      return 0;
    }
    pieza.resize(leidos);
    c.Avisar([&] {
      c.enEspera += leidos;
      c.piezas.push_back(std::move(pieza));
      c.terminado = leidos == 0;
    });
    if (leidos == 0) return 0;
  }
}

template <class Condicion>
bool Intercambio::EsperarHasta(Condicion listo) {
  for (;;) {
    ULONGLONG ultima = 0;
    {
      std::lock_guard<std::mutex> l(c_->cerrojo);
      if (listo()) return true;
      ultima = c_->ultimaSenal;
    }
    if (cancelado_) {
      Terminar(ERROR_WINHTTP_OPERATION_CANCELLED, false);
      return false;
    }
    const ULONGLONG transcurrido = GetTickCount64() - ultima;
    if (transcurrido >= kPlazoRedMs) break;
    // In short steps, so that a cancel the window's messages made is seen at once.
    const DWORD paso = static_cast<DWORD>(std::min<ULONGLONG>(kPlazoRedMs - transcurrido, kPasoEsperaMs));
    if (EsperarBombeando(c_->aviso.Get(), paso) == WAIT_ABANDONED) break;
  }
  Terminar(ERROR_WINHTTP_TIMEOUT, true);
  return false;
}

void Intercambio::Terminar(DWORD codigo, bool sinRespuesta) {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  if (c_->terminado && c_->piezas.empty()) return;
  sinRespuesta_ = sinRespuesta;
  c_->terminado = true;
  c_->codigo = codigo;
  c_->piezas.clear();
  if (sinRespuesta) {
    Traza({L"cInternet", L"Sin respuesta en " + std::to_wstring(kPlazoRedMs / 1000) + L" s", etiqueta_});
  }
}

bool Intercambio::Respuesta() {
  if (!EsperarHasta([this] { return c_->cabeceras || c_->terminado; })) return false;
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->cabeceras;
}

DWORD Intercambio::Estado() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->estado;
}

int64_t Intercambio::Largo() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->largo;
}

bool Intercambio::Leer(std::vector<char>& pieza) {
  if (!EsperarHasta([this] { return !c_->piezas.empty() || c_->terminado; })) return false;
  {
    std::lock_guard<std::mutex> l(c_->cerrojo);
    if (c_->piezas.empty()) return false;
    pieza = std::move(c_->piezas.front());
    c_->piezas.pop_front();
    c_->enEspera -= pieza.size();
  }
  c_->espacio.notify_all();
  return true;
}

Intercambio::Paso Intercambio::FalloEn() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->paso;
}

DWORD Intercambio::Codigo() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->codigo;
}
