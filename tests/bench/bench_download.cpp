// Downloads a file from the local cloud with cInternet::DescargarArchivo and prints the
// throughput, then does the same job with bare WinHTTP calls (64 KiB reads written to a
// file) to show what the platform gives by itself, the two taking turns. Run by
// scripts/bench-download, which compares both with curl on the same address.
// usage: bench_download <host> <path> <target file> [runs]
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "cInternet.h"

namespace {

// One timed run of a step; prints it and returns its throughput in MB/s, -1 when it failed.
double Medir(const wchar_t* nombre, int vuelta, const std::function<long long()>& paso) {
  LARGE_INTEGER frecuencia, inicio, fin;
  QueryPerformanceFrequency(&frecuencia);
  QueryPerformanceCounter(&inicio);
  const long long bytes = paso();
  QueryPerformanceCounter(&fin);
  if (bytes < 0) return -1;
  const double segundos = static_cast<double>(fin.QuadPart - inicio.QuadPart) / frecuencia.QuadPart;
  const double mbs = static_cast<double>(bytes) / segundos / 1e6;
  std::wprintf(L"%ls run %d: %lld bytes in %.3f s, %.1f MB/s\n", nombre, vuelta, bytes, segundos, mbs);
  return mbs;
}

long long DescargarConCliente(const wchar_t* host, const wchar_t* ruta, const wchar_t* destino) {
  cInternet cliente;
  cliente.Iniciar(host, L"");
  long recibidos = 0;
  // A progress handler, as the programs connect one.
  ConexionConAmbito progreso = cliente.Progreso.Conectar([&](long& b, long&, short&, bool&) { recibidos = b; });
  return cliente.DescargarArchivo(ruta, destino) ? recibidos : -1;
}

long long BajarConWinHttp(const wchar_t* host, const wchar_t* ruta, const std::wstring& destino) {
  HINTERNET sesion = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET conexion = WinHttpConnect(sesion, host, INTERNET_DEFAULT_HTTPS_PORT, 0);
  HINTERNET solicitud =
      WinHttpOpenRequest(conexion, L"GET", ruta, nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
  HANDLE archivo = CreateFileW(destino.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  long long total = -1;
  if (archivo != INVALID_HANDLE_VALUE && WinHttpSendRequest(solicitud, nullptr, 0, nullptr, 0, 0, 0) &&
      WinHttpReceiveResponse(solicitud, nullptr)) {
    std::vector<char> pieza(65536);
    DWORD leidos = 0, escritos = 0;
    total = 0;
    while (WinHttpReadData(solicitud, pieza.data(), 65536, &leidos) && leidos &&
           WriteFile(archivo, pieza.data(), leidos, &escritos, nullptr)) {
      total += leidos;
    }
  }
  if (archivo != INVALID_HANDLE_VALUE) CloseHandle(archivo);
  DeleteFileW(destino.c_str());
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
  // The two take turns, so both see the same moments of a shared machine and a warm server.
  double cliente = 0, winhttp = 0;
  for (int i = 1; i <= vueltas; ++i) {
    const double c = Medir(L"cInternet", i, [&] { return DescargarConCliente(argv[1], argv[2], argv[3]); });
    const double w = Medir(L"WinHTTP alone", i, [&] { return BajarConWinHttp(argv[1], argv[2], std::wstring(argv[3]) + L".winhttp"); });
    if (c < 0 || w < 0) {
      std::fwprintf(stderr, L"bench_download: a download failed\n");
      return 1;
    }
    cliente = std::max(cliente, c);
    winhttp = std::max(winhttp, w);
  }
  std::wprintf(L"cInternet best: %.1f MB/s\nWinHTTP alone best: %.1f MB/s\n", cliente, winhttp);
  return 0;
}
