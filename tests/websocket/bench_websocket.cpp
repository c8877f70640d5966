// Benchmark of the notification channel: the local cloud pushes small messages; prints the
// time from push to Mensaje (median, 99th percentile) and the messages per second. Figures
// only: it never fails on time. Run by scripts/bench-websocket, which starts the cloud.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CanalLocal.h"
#include "HostsNube.h"
#include "cWebSocket.h"

namespace {

constexpr long kMensajes = 10000;

long long AhoraNs() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const long long t = (static_cast<long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (t - 116444736000000000LL) * 100;  // 100 ns since 1601 -> ns since 1970, as the cloud stamps
}

struct Resultado {
  std::vector<long long> latencias;  // ns, of the messages delivered under their own number
  long recibidos = 0;                // Mensaje events
  long duplicados = 0;               // a slot read again after it was overwritten
  double segundos = 0;
};

// One burst of kMensajes; Ventana > 0: the cloud stays at most that far ahead of the reports.
Resultado Rafaga(cWebSocket& cliente, const std::wstring& canal, long ventana) {
  Resultado r;
  long esperado = 0;
  long long primero = 0;
  long long ultimo = 0;
  ConexionConAmbito conexion = cliente.Mensaje.Conectar([&](const std::wstring& t) {
    const long long ahora = AhoraNs();
    ++r.recibidos;
    const wchar_t* pn = std::wcsstr(t.c_str(), L"\"n\":");
    const wchar_t* pt = std::wcsstr(t.c_str(), L"\"t\":");
    if (!pn || !pt) return;
    const long n = std::wcstol(pn + 4, nullptr, 10);
    const long long enviado = std::wcstoll(pt + 4, nullptr, 10);
    if (n >= esperado) {
      r.latencias.push_back(ahora - enviado);
      esperado = n + 1;
    } else {
      ++r.duplicados;
    }
    if (primero == 0) primero = enviado;
    ultimo = ahora;
    if (ventana > 0 && r.recibidos % 16 == 0) cliente.Enviar(L"{\"visto\":" + std::to_wstring(r.recibidos) + L"}");
  });
  std::wstring orden = L"\"tipo\":\"rafaga\",\"n\":" + std::to_wstring(kMensajes);
  if (ventana > 0) orden += L",\"ventana\":" + std::to_wstring(ventana);
  std::thread empuje([&] { CanalLocal::Empujar(canal, orden); });
  CanalLocal::Esperar([&] { return esperado >= kMensajes; }, 120000);
  empuje.join();
  // Notices still queued after the last number arrived are rereads of overwritten slots.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  r.segundos = static_cast<double>(ultimo - primero) / 1e9;
  return r;
}

void Imprimir(const char* nombre, Resultado r) {
  std::sort(r.latencias.begin(), r.latencias.end());
  const size_t n = r.latencias.size();
  const double mediana = n ? r.latencias[n / 2] / 1e6 : 0;
  const double p99 = n ? r.latencias[std::min(n - 1, n * 99 / 100)] / 1e6 : 0;
  std::printf("%-34s delivered %5zu of %ld (lost %ld, reread %ld)  median %7.3f ms  p99 %7.3f ms  %8.0f msg/s\n",
              nombre, n, kMensajes, kMensajes - static_cast<long>(n), r.duplicados, mediana, p99,
              r.segundos > 0 ? n / r.segundos : 0.0);
}

}  // namespace

int main() {
  CanalLocal::ApuntarHost();
  const std::wstring canal = L"banco." + std::to_wstring(GetCurrentProcessId());
  auto cliente = std::make_unique<cWebSocket>();
  const CanalLocal::VentanaCanal ventana([&cliente] { return cliente.get(); });
  cliente->Inicializar();
  if (!cliente->Iniciar(HostsNube::Canal(), ventana.hwnd()) || !CanalLocal::Abrir(*cliente, canal)) {
    std::fprintf(stderr, "bench_websocket: no connection to the local cloud's channel\n");
    return 1;
  }
  std::printf("bench_websocket: %ld messages of about 40 bytes pushed by the local cloud\n", kMensajes);
  Imprimir("window reports every 16, window 32", Rafaga(*cliente, canal, 32));
  Imprimir("unpaced burst", Rafaga(*cliente, canal, 0));
  cliente.reset();
  return 0;
}
