// Reads and writes a catalogue-like JSON document of about 5 MB with JSONConverter and with
// nlohmann-json, and prints the throughput of each.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "Collection.h"
#include "Dictionary.h"
#include "JSONConverter.h"
#include "Texto.h"

namespace {

// Twenty thousand module objects make the document of about 5 MB; each round reads and writes all
// of it once.
constexpr int kObjetos = 20000;
// Only the fastest of these rounds is reported, so a round slowed by other load does not count.
constexpr int kRondas = 5;

std::string Documento() {
  std::string s = "{\"version\":3,\"generado\":\"2024-03-05T14:07:09.000Z\",\"modulos\":[";
  char buffer[1024];
  for (int i = 0; i < kObjetos; ++i) {
    if (i) s += ',';
    // snprintf truncates rather than overflows if an object ever outgrew the 1024-byte buffer;
    // %016lld pads codigo to sixteen digits.
    snprintf(buffer, sizeof buffer,
             "{\"id\":%d,\"nombre\":\"M\\u00f3dulo %d \\u2014 Pe\\u00f1a\","
             "\"tamano\":%d,\"precio\":%d.%02d,\"factor\":%.6f,\"activo\":%s,"
             "\"codigo\":%016lld,\"etiquetas\":[\"importacion\",\"dian\"],"
             "\"archivos\":[{\"ruta\":\"bin\\/modulo%d.dll\",\"bytes\":%d,\"sha\":\"%08x%08x%08x\"}]}",
             i, i, 1000 + i * 37, i % 5000, i % 100, 1.0 / (i + 3),
             i % 3 ? "true" : "false", 1000000000000000LL + i, i, i * 11, i * 2654435761u, i * 40503u,
             i ^ 0x5bd1e995);
    s += buffer;
  }
  s += "]}";
  return s;
}

// Converts a steady_clock span to seconds as a double.
double Segundos(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Best read and write times of one library across rounds; both start at 1e9 s, so the first
// round's times always replace them.
struct Medida {
  double lectura = 1e9;
  double escritura = 1e9;
};

// One round: the document read and written back; m keeps the best times.
template <class Leer, class Escribir>
void Medir(Medida& m, Leer leer, Escribir escribir) {
  const auto t0 = std::chrono::steady_clock::now();
  auto valor = leer();
  const auto t1 = std::chrono::steady_clock::now();
  auto texto = escribir(valor);
  const auto t2 = std::chrono::steady_clock::now();
  m.lectura = std::min(m.lectura, Segundos(t1 - t0));
  m.escritura = std::min(m.escritura, Segundos(t2 - t1));
  if (texto.empty()) std::printf("empty output\n");
}

}  // namespace

int main() {
  const std::string utf8 = Documento();
  // JSONConverter reads wide text, so the UTF-8 is converted once, outside the timed rounds, while
  // nlohmann reads the UTF-8 itself.
  const std::wstring texto = Utf8ATexto(utf8);
  // Throughput for both libraries divides this UTF-8 size, even though JSONConverter is handed the
  // wide copy.
  const double mb = static_cast<double>(utf8.size()) / (1024.0 * 1024.0);
  std::printf("document: %.2f MB (UTF-8), %d objects, best of %d rounds\n", mb, kObjetos, kRondas);

  // The two take turns, round by round, so a machine that others load weighs on both alike.
  Medida nuestra, nlohmann;
  for (int r = 0; r < kRondas; ++r) {
    // The writer takes a Variant, so the object that LeerJson gives is wrapped before writing.
    Medir(nuestra, [&] { return JSONConverter::LeerJson(texto); },
          [](const Objeto& o) { return JSONConverter::EscribirJson(Variant(o)); });
    Medir(nlohmann, [&] { return nlohmann::json::parse(utf8); }, [](const nlohmann::json& j) { return j.dump(); });
  }

  auto imprimir = [&](const char* nombre, const Medida& m) {
    // MB/s divides the document size by the best time: 5 MB read in 50 ms prints 100 MB/s.
    std::printf("%-14s read %7.1f ms %7.1f MB/s   write %7.1f ms %7.1f MB/s   both %7.1f ms\n", nombre,
                m.lectura * 1000, mb / m.lectura, m.escritura * 1000, mb / m.escritura,
                (m.lectura + m.escritura) * 1000);
  };
  imprimir("JSONConverter", nuestra);
  imprimir("nlohmann-json", nlohmann);
  // A ratio above 1 means JSONConverter took longer than nlohmann-json.
  std::printf("time ratio JSONConverter / nlohmann-json: read %.2f  write %.2f  both %.2f\n",
              nuestra.lectura / nlohmann.lectura, nuestra.escritura / nlohmann.escritura,
              (nuestra.lectura + nuestra.escritura) / (nlohmann.lectura + nlohmann.escritura));
  return 0;
}
