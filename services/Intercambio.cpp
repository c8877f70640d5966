#include "Intercambio.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "Bombeo.h"
#include "Manija.h"
#include "PlazoRed.h"
#include "RespuestaHttp.h"
#include "Traza.h"

namespace {

// The body waits in memory while the window thread is busy elsewhere; beyond this much the
// thread stops reading until the window thread has taken it.
constexpr size_t kMaximoEnEspera = 4 << 20;
// The window thread is woken once this much waits (or the body has ended), not for every read:
// each wake is a round trip through the system for both threads, and a busy machine makes it
// wait for a processor. Less than this is taken at the wait's next step (kPasoEsperaMs).
constexpr size_t kAvisoDesde = 1 << 20;
constexpr DWORD kTamLectura = 65536;
constexpr ULONGLONG kPasoEsperaMs = 200;

}  // namespace

// What the exchange and its thread share. The thread changes it only under `cerrojo` and
// signals `aviso` after each change; it stops at its next step once `suelto` is set.
struct Intercambio::Compartido {
  Compartido(HINTERNET s, std::string b) : solicitud(s), cuerpo(std::move(b)) {}
  ~Compartido() {
    if (solicitud) WinHttpCloseHandle(solicitud);
  }

  HINTERNET solicitud;
  std::string cuerpo;
  Manija aviso{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::mutex cerrojo;
  std::condition_variable espacio;
  // What came and the caller has not taken yet, in one run: the caller takes it all at once.
  std::vector<char> enEspera;
  int64_t recibidos = 0;
  bool cabeceras = false;
  // Terminado: nothing more will come; Completo: because the body ended whole.
  bool terminado = false;
  bool completo = false;
  bool incompleto = false;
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
  // Runs Llamada, one WinHTTP call on the request, unless the caller has let go; false when it
  // has (before or during the call): the thread then ends without touching anything more. The
  // request is closed only once both have let this state go, never under a call or just before
  // one: a handle closed there could already be another request's, as WinHTTP reuses the values.
  template <class Llamada>
  bool Llamar(Llamada llamada) {
    {
      std::lock_guard<std::mutex> l(cerrojo);
      if (suelto) return false;
    }
    llamada(solicitud);
    std::lock_guard<std::mutex> l(cerrojo);
    return !suelto;
  }
  // Lets the thread go: it starts no other call, and a call it is in ends by WinHTTP's own
  // limits, set a little beyond the caller's deadline.
  void Soltar() {
    {
      std::lock_guard<std::mutex> l(cerrojo);
      suelto = true;
    }
    espacio.notify_all();
  }
  void Fallar(Paso donde, DWORD error) {
    Avisar([&] {
      paso = donde;
      codigo = error;
      terminado = true;
    });
  }
  // Bytes read, added to what waits. The waiter is woken when what waits first reaches
  // kAvisoDesde; below that it finds the bytes at its wait's next step.
  void Agregar(const char* bytes, DWORD n) {
    bool avisar = false;
    {
      std::lock_guard<std::mutex> l(cerrojo);
      avisar = enEspera.size() < kAvisoDesde && enEspera.size() + n >= kAvisoDesde;
      enEspera.insert(enEspera.end(), bytes, bytes + n);
      recibidos += n;
      ultimaSenal = GetTickCount64();
    }
    if (avisar) SetEvent(aviso.Get());
  }
  // The body's end: whole only with as many bytes as were announced.
  void Concluir() {
    Avisar([&] {
      terminado = true;
      incompleto = largo >= 0 && recibidos != largo;
      completo = !incompleto;
      if (incompleto) codigo = ERROR_WINHTTP_CONNECTION_ERROR;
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

Intercambio::~Intercambio() { c_->Soltar(); }

DWORD WINAPI Intercambio::Hilo(void* datos) {
  const std::unique_ptr<std::shared_ptr<Compartido>> propia(static_cast<std::shared_ptr<Compartido>*>(datos));
  Compartido& c = **propia;
  const DWORD n = static_cast<DWORD>(c.cuerpo.size());
  BOOL hecho = FALSE;
  DWORD error = 0;
  if (!c.Llamar([&](HINTERNET h) {
        hecho = WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, n ? c.cuerpo.data() : nullptr, n, n, 0);
        error = GetLastError();
      })) {
    return 0;
  }
  if (!hecho) {
    c.Fallar(Paso::Envio, error);
    return 0;
  }
  c.Avisar([&] { c.paso = Paso::Respuesta; });
  if (!c.Llamar([&](HINTERNET h) {
        hecho = WinHttpReceiveResponse(h, nullptr);
        error = GetLastError();
      })) {
    return 0;
  }
  if (!hecho) {
    c.Fallar(Paso::Respuesta, error);
    return 0;
  }
  // Reading the received headers does not block, so it runs under the lock.
  c.Avisar([&] {
    c.estado = EstadoHttp(c.solicitud);
    c.largo = LargoAnunciado(c.solicitud);
    c.cabeceras = true;
    c.paso = Paso::Lectura;
  });
  std::vector<char> lectura(kTamLectura);
  for (;;) {
    {
      std::unique_lock<std::mutex> l(c.cerrojo);
      c.espacio.wait(l, [&] { return c.suelto || c.enEspera.size() < kMaximoEnEspera; });
      if (c.suelto) return 0;
    }
    DWORD leidos = 0;
    if (!c.Llamar([&](HINTERNET h) {
          hecho = WinHttpReadData(h, lectura.data(), kTamLectura, &leidos);
          error = GetLastError();
        })) {
      return 0;
    }
    if (!hecho) {
      c.Fallar(Paso::Lectura, error);
      return 0;
    }
    if (leidos == 0) {
      c.Concluir();
      return 0;
    }
    c.Agregar(lectura.data(), leidos);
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
    if (EsperarBombeando(c_->aviso.Get(), paso) == WAIT_ABANDONED) {
      Terminar(ERROR_WINHTTP_TIMEOUT, true, L"Espera abandonada");
      return false;
    }
  }
  Terminar(ERROR_WINHTTP_TIMEOUT, true, L"Sin respuesta en " + std::to_wstring(kPlazoRedMs / 1000) + L" s");
  return false;
}

void Intercambio::Terminar(DWORD codigo, bool sinRespuesta, const std::wstring& motivo) {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  if (c_->terminado && c_->enEspera.empty()) return;
  sinRespuesta_ = sinRespuesta;
  c_->terminado = true;
  c_->completo = false;
  c_->codigo = codigo;
  c_->enEspera.clear();
  if (sinRespuesta) Traza({L"cInternet", motivo, etiqueta_});
}

void Intercambio::TrazarFallo() {
  if (trazado_) return;
  trazado_ = true;
  int64_t recibidos = 0, largo = -1;
  DWORD codigo = 0;
  {
    std::lock_guard<std::mutex> l(c_->cerrojo);
    recibidos = c_->recibidos;
    largo = c_->largo;
    codigo = c_->codigo;
  }
  const std::wstring de = largo >= 0 ? L" de " + std::to_wstring(largo) : L" de un largo no anunciado";
  Traza({L"cInternet", L"Respuesta incompleta: " + std::to_wstring(recibidos) + de + L" bytes (" + std::to_wstring(codigo) + L")",
         etiqueta_});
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
  pieza.clear();
  if (EsperarHasta([this] { return !c_->enEspera.empty() || c_->terminado; })) {
    bool lleno = false;
    {
      std::lock_guard<std::mutex> l(c_->cerrojo);
      if (c_->enEspera.empty() && c_->completo) return true;
      lleno = c_->enEspera.size() >= kMaximoEnEspera;
      pieza.swap(c_->enEspera);
    }
    if (lleno) c_->espacio.notify_all();
    if (!pieza.empty()) return true;
  }
  TrazarFallo();
  return false;
}

bool Intercambio::Incompleto() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->incompleto;
}

Intercambio::Paso Intercambio::FalloEn() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->paso;
}

DWORD Intercambio::Codigo() const {
  std::lock_guard<std::mutex> l(c_->cerrojo);
  return c_->codigo;
}
