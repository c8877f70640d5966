// Installs the large module that bench-install publishes (id 350) from the local cloud and
// times each stage: the manifest, the download, the archive's digest, the unpacking, the
// file's digest, then the whole installation as the launcher runs it. Prints figures only.
// With /decodificar, one round of the decoder alone on an archive: its process start, then its
// decoding.
//
// usage: bench_install.exe HOST FOLDER    (run by scripts/bench-install; FOLDER must not exist)
//        bench_install.exe /decodificar ARCHIVE FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

#include "App.h"
#include "Archivos.h"
#include "BaseConfig.h"
#include "ClienteModulos.h"
#include "Descomprimir.h"
#include "Procesos.h"
#include "Texto.h"
#include "cInternet.h"
#include "modApps.h"

namespace {

constexpr int32_t kId = 350;

class Cronometro {
 public:
  Cronometro() { QueryPerformanceCounter(&inicio_); }
  double Segundos() const {
    LARGE_INTEGER ahora, frecuencia;
    QueryPerformanceCounter(&ahora);
    QueryPerformanceFrequency(&frecuencia);
    return static_cast<double>(ahora.QuadPart - inicio_.QuadPart) / static_cast<double>(frecuencia.QuadPart);
  }

 private:
  LARGE_INTEGER inicio_;
};

void Etapa(const char* nombre, double segundos) { std::printf("ETAPA %s %.3f\n", nombre, segundos); }

long long Largo(const std::wstring& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &d)) return -1;
  return (static_cast<long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

// The decoder as Descomprimir runs it: hidden, in the folder it unpacks into, given the
// archive's bare name. A run without arguments does no work (it prints its usage): that is the
// cost of starting its process, which the extraction's time then leaves out.
int Decodificar(const std::wstring& archivo, const std::wstring& carpeta) {
  const std::wstring decodificador = UnirRuta(App::Path(), L"7zdec.dll");
  const std::wstring nombre = NombreEnRuta(archivo);
  CreateDirectoryW(carpeta.c_str(), nullptr);
  if (!CopyFileW(archivo.c_str(), (carpeta + L"\\" + nombre).c_str(), FALSE)) {
    std::printf("the archive could not be copied into the folder\n");
    return 1;
  }
  Cronometro arranque;
  const CorridaOculta vacia = CorrerOculto(decodificador, L"", carpeta);
  const double segundosArranque = arranque.Segundos();
  Cronometro extraccion;
  const CorridaOculta corrida = CorrerOculto(decodificador, L"e \"" + nombre + L"\"", carpeta);
  const double segundosExtraccion = extraccion.Segundos();
  const std::wstring modulo = carpeta + L"\\" + nombre.substr(0, nombre.size() - 3);
  if (vacia.fin != CorridaOculta::Fin::Termino || corrida.fin != CorridaOculta::Fin::Termino || corrida.codigo != 0 ||
      Largo(modulo) <= 0) {
    std::printf("the decoder failed\n");
    return 1;
  }
  Etapa("arranque-7zdec", segundosArranque);
  Etapa("decodificacion", segundosExtraccion - segundosArranque);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"/decodificar") return Decodificar(argv[2], argv[3]);
  if (argc < 3) {
    std::printf("usage: bench_install HOST FOLDER | /decodificar ARCHIVE FOLDER\n");
    return 2;
  }
  const std::wstring host = argv[1];
  const std::wstring carpeta = argv[2];
  // Each pass in a folder of its own: the stages one by one, then the whole installation.
  const std::wstring etapas = carpeta + L"\\etapas";
  const std::wstring programa = carpeta + L"\\programa";
  CreateDirectoryW(carpeta.c_str(), nullptr);
  CreateDirectoryW(etapas.c_str(), nullptr);
  CreateDirectoryW(programa.c_str(), nullptr);
  cInternet internet;
  internet.Iniciar(host, L"");
  ClienteModulosInternet cliente(internet);

  Cronometro manifiesto;
  const auto m = cliente.ObtenerJson(L"/" + std::to_wstring(kId) + L"/v");
  Etapa("manifiesto", manifiesto.Segundos());
  if (!ExisteClave(*m, L"nombre")) {
    std::printf("no manifest for %d on the update host\n", kId);
    return 1;
  }
  const std::wstring nombre = CStr(m->Item(L"nombre"));
  const std::wstring archivo = etapas + L"\\" + nombre;
  const std::wstring modulo = archivo.substr(0, archivo.size() - 3);

  Cronometro descarga;
  const bool descargado = cliente.DescargarArchivo(UnirURL(CStr(m->Item(L"url")), nombre), archivo);
  Etapa("descarga", descarga.Segundos());
  Cronometro shaArchivo;
  const bool archivoBien = CalcularSHA256(archivo) == CStr(m->Item(L"shazip"));
  Etapa("sha-archivo", shaArchivo.Segundos());
  const long long tamArchivo = Largo(archivo);
  Cronometro desempaque;
  const bool desempacado = Descomprimir(archivo, etapas, Decodificador(UnirRuta(App::Path(), L"7zdec.dll")));
  Etapa("desempaque", desempaque.Segundos());
  Cronometro shaModulo;
  const bool moduloBien = CalcularSHA256(modulo) == CStr(m->Item(L"sha256"));
  Etapa("sha-modulo", shaModulo.Segundos());
  std::printf("archivo %lld bytes, modulo %lld bytes, %s\n", tamArchivo, Largo(modulo),
              descargado && archivoBien && desempacado && moduloBien ? "verificados" : "CON ERRORES");

  AbrirBaseConfig(programa);
  Cronometro instalacion;
  const bool instalado = InstalarApp(kId, cliente, programa);
  Etapa("instalacion", instalacion.Segundos());
  std::printf("InstalarApp: %s\n", instalado ? "instalado" : "FALLO");
  return instalado ? 0 : 1;
}
