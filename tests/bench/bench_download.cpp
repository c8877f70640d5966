// Downloads a file from the local cloud with cInternet::DescargarArchivo and prints the
// throughput, then reads the same file with bare WinHTTP calls (64 KiB reads, no file) to
// show what the platform's HTTPS stack gives by itself. Run by scripts/bench-download, which
// compares both with curl on the same address.
// usage: bench_download <host> <path> <target file> [runs]
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "cInternet.h"

namespace {

// Runs the measured step `vueltas` times; returns the best throughput in MB/s.
double Medir(const wchar_t* nombre, int vueltas, const std::function<long long()>& paso) {
  LARGE_INTEGER frecuencia;
  QueryPerformanceFrequency(&frecuencia);
  double mejor = 0;
  for (int i = 0; i < vueltas; ++i) {
    LARGE_INTEGER inicio, fin;
    QueryPerformanceCounter(&inicio);
    const long long bytes = paso();
    QueryPerformanceCounter(&fin);
    if (bytes < 0) return -1;
    const double segundos = static_cast<double>(fin.QuadPart - inicio.QuadPart) / frecuencia.QuadPart;
    const double mbs = static_cast<double>(bytes) / segundos / 1e6;
    std::wprintf(L"%ls run %d: %lld bytes in %.3f s, %.1f MB/s\n", nombre, i + 1, bytes, segundos, mbs);
    if (mbs > mejor) mejor = mbs;
  }
  return mejor;
}

long long DescargarConCliente(const wchar_t* host, const wchar_t* ruta, const wchar_t* destino) {
  cInternet cliente;
  cliente.Iniciar(host, L"");
  long recibidos = 0;
  // A progress handler, as the programs connect one.
  ConexionConAmbito progreso = cliente.Progreso.Conectar([&](long& b, long&, short&, bool&) { recibidos = b; });
  return cliente.DescargarArchivo(ruta, destino) ? recibidos : -1;
}

long long LeerConWinHttp(const wchar_t* host, const wchar_t* ruta) {
  HINTERNET sesion = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET conexion = WinHttpConnect(sesion, host, INTERNET_DEFAULT_HTTPS_PORT, 0);
  HINTERNET solicitud =
      WinHttpOpenRequest(conexion, L"GET", ruta, nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
  long long total = -1;
  if (WinHttpSendRequest(solicitud, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(solicitud, nullptr)) {
    std::vector<char> pieza(65536);
    DWORD leidos = 0;
    total = 0;
    while (WinHttpReadData(solicitud, pieza.data(), 65536, &leidos) && leidos) total += leidos;
  }
  WinHttpCloseHandle(solicitud);
  WinHttpCloseHandle(conexion);
  WinHttpCloseHandle(sesion);
  return total;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fwprintf(stderr, L"usage: bench_download <host> <path> <target file> [runs]\n");
    return 2;
  }
  const int vueltas = argc > 4 ? _wtoi(argv[4]) : 3;
  const double cliente = Medir(L"cInternet", vueltas, [&] { return DescargarConCliente(argv[1], argv[2], argv[3]); });
  const double winhttp = Medir(L"WinHTTP alone", vueltas, [&] { return LeerConWinHttp(argv[1], argv[2]); });
  if (cliente < 0 || winhttp < 0) {
    std::fwprintf(stderr, L"bench_download: a download failed\n");
    return 1;
  }
  std::wprintf(L"cInternet best: %.1f MB/s\nWinHTTP alone best: %.1f MB/s\n", cliente, winhttp);
  return 0;
}
