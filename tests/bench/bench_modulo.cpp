// Opening work modules through the built Quenvaro.exe, driven as a user would: the time from
// the click on a module's dock item to the module's READY being answered, for a first install
// of the large module that bench-modulo publishes and for the installed module; then the
// dock's CPU time and working set while it idles for a minute with three modules open.
// Prints figures only.
//
// usage: bench_modulo.exe [SECONDS]    (run by scripts/bench-modulo; default 60 s of idling)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "CarpetaTemporal.h"
#include "DockPrueba.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"

namespace {

constexpr DWORD kEspera = 600000;
constexpr int32_t kPrimerId = 5970;
const wchar_t* const kModulos[] = {L"ModPrueba", L"ModPruebaB", L"ModPruebaC"};

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// Clicks the item and waits until the module got the dock's answer to its READY.
double AbrirHastaListo(Quenvaro& q, int item) {
  const std::wstring modulo = kModulos[item];
  const auto inicio = std::chrono::steady_clock::now();
  q.Pulsar(item);
  const bool listo = PruebaVentanas::BombearHasta(
      [&] { return LogModPrueba(q.Carpeta(), modulo).find(L"RECIBIDO CMD|") != std::wstring::npos; }, kEspera);
  return listo ? Segundos(inicio) : -1;
}

void Cerrar(Quenvaro& q, const std::wstring& modulo) {
  EscribirArchivo(q.Carpeta() + L"\\" + modulo + L".tmp", "@salir\r\n");
  MoveFileW((q.Carpeta() + L"\\" + modulo + L".tmp").c_str(), (q.Carpeta() + L"\\" + modulo + L".ordenes").c_str());
  EsperarEnLog(q.Carpeta(), L"FIN", 30000, modulo);
  DeleteFileW((q.Carpeta() + L"\\" + modulo + L".log").c_str());
}

double CpuSegundos(HANDLE proceso) {
  FILETIME creado, fin, nucleo, usuario;
  GetProcessTimes(proceso, &creado, &fin, &nucleo, &usuario);
  const auto cien_ns = [](FILETIME f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return static_cast<double>(cien_ns(nucleo) + cien_ns(usuario)) / 1e7;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const DWORD reposo = argc > 1 ? static_cast<DWORD>(_wtoi(argv[1])) : 60;
  const std::wstring usuario = L"bench" + std::to_wstring(GetCurrentProcessId());
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  NubeLocal::PublicarModPruebaPara(kPrimerId, 1, idUsuario);
  NubeLocal::PublicarModPruebaPara(kPrimerId + 2, 1, idUsuario, L"ModPruebaB.exe");
  NubeLocal::PublicarModPruebaPara(kPrimerId + 4, 1, idUsuario, L"ModPruebaC.exe");

  Quenvaro q;
  q.Preparar(usuario, L"clave123");
  if (!q.Iniciar() || !q.IniciarSesion()) {
    std::printf("FALLO: el dock no apareció\n");
    return 1;
  }
  // The items are there once the card of the first one shows.
  if (!q.EsperarTarjeta(0)) {
    std::printf("FALLO: el dock no cargó sus módulos\n");
    return 1;
  }

  const double primera = AbrirHastaListo(q, 0);
  std::printf("clic a READY, primera instalación del módulo grande: %.2f s\n", primera);
  Cerrar(q, kModulos[0]);
  const double instalado = AbrirHastaListo(q, 0);
  std::printf("clic a READY, módulo grande instalado y al día: %.2f s\n", instalado);
  for (int item : {1, 2}) std::printf("clic a READY, %ls (primera instalación): %.2f s\n", kModulos[item], AbrirHastaListo(q, item));

  PruebaVentanas::Bombear(2000);
  const double cpuAntes = CpuSegundos(q.Proceso());
  const auto inicio = std::chrono::steady_clock::now();
  // The bench does not pump the dock's messages; it only waits.
  Sleep(reposo * 1000);
  const double transcurrido = Segundos(inicio);
  const double cpu = std::max(0.0, CpuSegundos(q.Proceso()) - cpuAntes);
  PROCESS_MEMORY_COUNTERS memoria{};
  memoria.cb = sizeof memoria;
  GetProcessMemoryInfo(q.Proceso(), &memoria, sizeof memoria);
  std::printf("dock en reposo %.0f s con tres módulos abiertos: CPU %.3f s (%.2f %%); CPU total desde su inicio %.3f s\n",
              transcurrido, cpu, 100.0 * cpu / transcurrido, CpuSegundos(q.Proceso()));
  std::printf("dock: conjunto de trabajo %.1f MB (máximo %.1f MB)\n", memoria.WorkingSetSize / 1048576.0,
              memoria.PeakWorkingSetSize / 1048576.0);
  return 0;
}
