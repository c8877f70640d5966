// File downloads from the local cloud's update host over real HTTPS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "NubeLocal.h"
#include "Texto.h"
#include "cInternet.h"

namespace {

struct Avance {
  long bytes;
  long total;
  short porcentaje;
};

// A client of the update host that records what its events report.
struct Descarga {
  cInternet cliente;
  std::vector<Avance> avances;
  int terminadas = 0;
  bool exito = false;
  std::wstring mensaje;
  bool cancelarEnLaPrimera = false;
  ConexionConAmbito progreso;
  ConexionConAmbito terminada;

  explicit Descarga(const wchar_t* host = NubeLocal::kActualizaciones) {
    cliente.Iniciar(host, L"");
    progreso = cliente.Progreso.Conectar([this](long& b, long& t, short& p, bool& cancelar) {
      avances.push_back({b, t, p});
      cancelar = cancelarEnLaPrimera;
    });
    terminada = cliente.DescargaTerminada.Conectar([this](bool& e, std::wstring& m) {
      ++terminadas;
      exito = e;
      mensaje = m;
    });
  }
};

std::string Utf8(const std::wstring& t) { return TextoAUtf8(t); }

bool TienePatron(const std::vector<char>& datos) {
  for (size_t i = 0; i < datos.size(); ++i) {
    if (static_cast<unsigned char>(datos[i]) != NubeLocal::BytePatron(static_cast<long long>(i))) return false;
  }
  return true;
}

// 100 x bytes / total rounded to the nearest, halves to the even neighbour, in exact integers.
long long PorcentajeEsperado(long long bytes, long long total) {
  long long q = 100 * bytes / total;
  long long resto2 = 2 * (100 * bytes % total);
  if (resto2 > total || (resto2 == total && q % 2 == 1)) ++q;
  return q;
}

}  // namespace

// Every failure returns false, reports once, and leaves a file that was there untouched.
struct Falla {
  const char* nombre;
  const wchar_t* ruta;
  const wchar_t* falla;  // JSON members of the fault armed on the path, or nullptr
  bool cancelar;
  const wchar_t* mensaje;  // expected start of the message
};

void PrintTo(const Falla& f, std::ostream* os) { *os << f.nombre; }

class DescargaFallida : public testing::TestWithParam<Falla> {};

TEST_P(DescargaFallida, ReturnsFalseAndLeavesTheExistingFileUntouched) {
  const Falla& f = GetParam();
  if (f.falla) NubeLocal::ArmarFalla(f.ruta, f.falla);
  CarpetaTemporal carpeta;
  const std::wstring destino = carpeta / L"modulo.exe.7z";
  EscribirArchivo(destino, "la copia anterior");

  Descarga d;
  d.cancelarEnLaPrimera = f.cancelar;
  EXPECT_FALSE(d.cliente.DescargarArchivo(f.ruta, destino));

  EXPECT_EQ(d.terminadas, 1);
  EXPECT_FALSE(d.exito);
  ASSERT_NE(*f.mensaje, L'\0') << "an empty expected start matches every message";
  EXPECT_EQ(d.mensaje.rfind(f.mensaje, 0), 0u) << Utf8(d.mensaje);
  std::vector<char> queda = LeerArchivo(destino);
  EXPECT_EQ(std::string(queda.begin(), queda.end()), "la copia anterior");
  EXPECT_FALSE(ExisteRuta(destino + L".parcial"));
  if (f.cancelar) {
    EXPECT_EQ(d.avances.size(), 1u);
  }
  if (f.falla) NubeLocal::QuitarFalla(f.ruta);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DescargaFallida,
    testing::Values(
        Falla{"NoEncontrado", L"/pruebas/no-existe", nullptr, false, L"HTTP 404"},
        Falla{"ErrorDelServidor", L"/pruebas/falla-500", L"\"tipo\":\"estado\",\"estado\":500", false, L"HTTP 500"},
        Falla{"CanceladaEnElPrimerProgreso", L"/pruebas/bytes/300000", nullptr, true, L"Cancelado por el usuario"},
        Falla{"CuerpoCortado", L"/pruebas/corte", L"\"tipo\":\"corte\",\"largo\":1000000,\"enviar\":300000", false,
              L"Descarga incompleta (300000 de 1000000 bytes)"},
        Falla{"ConexionReiniciada", L"/pruebas/reinicio", L"\"tipo\":\"reinicio\"", false, L"WinHttp"}),
    [](const testing::TestParamInfo<Falla>& i) { return std::string(i.param.nombre); });

TEST(Descarga, BodyCutShortIsReportedAsIncomplete) {
  NubeLocal::ArmarFalla(L"/pruebas/corte-mensaje", L"\"tipo\":\"corte\",\"largo\":200000,\"enviar\":70000");
  CarpetaTemporal carpeta;
  Descarga d;
  EXPECT_FALSE(d.cliente.DescargarArchivo(L"/pruebas/corte-mensaje", carpeta / L"x.bin"));
  EXPECT_FALSE(ExisteRuta(carpeta / L"x.bin"));
  // The cloud lets the bytes leave before it drops the connection: all of them are read, then
  // the stream ends short of the announced length.
  EXPECT_EQ(d.mensaje, L"Descarga incompleta (70000 de 200000 bytes)");
  ASSERT_FALSE(d.avances.empty());
  EXPECT_EQ(d.avances.back().bytes, 70000);
}

// A file above 2 GB: the length and the count go on in 64 bits and the events get the largest
// 32-bit count for what does not fit in theirs. Wine's WinHTTP ends every body at 2^31 - 1
// bytes (Windows reads on), so here the count shows the rest missing: a failure, never a
// truncated file reported as a success.
TEST(Descarga, CountsAboveTwoGigabytesGoOnInSixtyFourBits) {
  constexpr long long kTam = (1LL << 31) + (1LL << 20);
  CarpetaTemporal carpeta;
  Descarga d;
  EXPECT_FALSE(d.cliente.DescargarArchivo(L"/pruebas/bytes/" + std::to_wstring(kTam), carpeta / L"x.bin"));
  EXPECT_EQ(d.mensaje, L"Descarga incompleta (2147483647 de 2148532224 bytes)");
  ASSERT_GT(d.avances.size(), 1u);
  for (size_t i = 1; i < d.avances.size(); ++i) {
    ASSERT_EQ(d.avances[i].total, 2147483647L) << i;
    ASSERT_GT(d.avances[i].bytes, d.avances[i - 1].bytes) << i;
    ASSERT_GE(d.avances[i].porcentaje, d.avances[i - 1].porcentaje) << i;
  }
  EXPECT_EQ(d.avances.back().bytes, 2147483647L);
  EXPECT_EQ(d.avances.back().porcentaje, 100);
  EXPECT_FALSE(ExisteRuta(carpeta / L"x.bin"));
}

TEST(Descarga, WithoutLengthReportsMinusOneAndCompletes) {
  CarpetaTemporal carpeta;
  Descarga d;
  ASSERT_TRUE(d.cliente.DescargarArchivo(L"/pruebas/sin-largo/200000", carpeta / L"x.bin")) << Utf8(d.mensaje);
  EXPECT_EQ(d.terminadas, 1);
  EXPECT_TRUE(d.exito);
  EXPECT_EQ(d.mensaje, L"");
  ASSERT_FALSE(d.avances.empty());
  for (const Avance& a : d.avances) {
    EXPECT_EQ(a.total, -1);
    EXPECT_EQ(a.porcentaje, -1);
  }
  EXPECT_EQ(d.avances.back().bytes, 200000);
  std::vector<char> datos = LeerArchivo(carpeta / L"x.bin");
  EXPECT_EQ(datos.size(), 200000u);
  EXPECT_TRUE(TienePatron(datos));
}

TEST(Descarga, EmptyBodyGivesAnEmptyFileWithoutProgress) {
  CarpetaTemporal carpeta;
  Descarga d;
  EXPECT_TRUE(d.cliente.DescargarArchivo(L"/pruebas/bytes/0", carpeta / L"vacio.bin"));
  EXPECT_TRUE(d.avances.empty());
  EXPECT_TRUE(ExisteRuta(carpeta / L"vacio.bin"));
  EXPECT_TRUE(LeerArchivo(carpeta / L"vacio.bin").empty());
}

// 30 MiB: above 21.5 MB, where 100 x bytes no longer fits in 32 bits.
TEST(Descarga, LargeFileReportsExactProgressAndArrivesWhole) {
  constexpr long kTam = 30L * 1024 * 1024;
  CarpetaTemporal carpeta;
  const std::wstring destino = carpeta / L"grande.bin";
  EscribirArchivo(destino, "la copia anterior");
  Descarga d;
  ASSERT_TRUE(d.cliente.DescargarArchivo(L"/pruebas/bytes/" + std::to_wstring(kTam), destino)) << Utf8(d.mensaje);
  ASSERT_FALSE(d.avances.empty());
  long anterior = 0;
  for (const Avance& a : d.avances) {
    EXPECT_EQ(a.total, kTam);
    EXPECT_GT(a.bytes, anterior);
    anterior = a.bytes;
    EXPECT_EQ(a.porcentaje, PorcentajeEsperado(a.bytes, kTam)) << "at " << a.bytes;
  }
  EXPECT_EQ(d.avances.back().bytes, kTam);
  EXPECT_EQ(d.avances.back().porcentaje, 100);
  std::vector<char> datos = LeerArchivo(destino);
  EXPECT_EQ(datos.size(), static_cast<size_t>(kTam));
  EXPECT_TRUE(TienePatron(datos));
}

TEST(Descarga, ModuleIndexReportsThroughTheHookAndEndsAtHundred) {
  std::vector<std::pair<short, short>> vistos;
  GanchosInternet::EstablecerProgresoModulo([&](short i, short p) { vistos.emplace_back(i, p); });
  CarpetaTemporal carpeta;
  Descarga d;
  EXPECT_TRUE(d.cliente.DescargarArchivo(L"/pruebas/bytes/150000", carpeta / L"m.bin", L"", 3));
  EXPECT_FALSE(d.cliente.DescargarArchivo(L"/pruebas/no-existe", carpeta / L"n.bin", L"", 3));
  GanchosInternet::EstablecerProgresoModulo(nullptr);

  EXPECT_TRUE(d.avances.empty());
  EXPECT_EQ(d.terminadas, 0);
  ASSERT_GE(vistos.size(), 3u);
  for (const auto& [indice, porcentaje] : vistos) EXPECT_EQ(indice, 3);
  EXPECT_EQ(vistos.back().second, 100);  // the failed download still ends the pop-up
  EXPECT_EQ(vistos[vistos.size() - 2].second, 100);
}

TEST(Descarga, CertificateFromAnUnknownAuthorityIsRefused) {
  CarpetaTemporal carpeta;
  Descarga d(NubeLocal::kAjeno);
  EXPECT_FALSE(d.cliente.DescargarArchivo(L"/pruebas/bytes/10", carpeta / L"x.bin"));
  // ERROR_WINHTTP_SECURE_FAILURE on Windows; Wine reports ERROR_WINHTTP_SECURE_CHANNEL_ERROR.
  EXPECT_TRUE(d.mensaje == L"WinHttpSendRequest falló (12175)" || d.mensaje == L"WinHttpSendRequest falló (12157)")
      << Utf8(d.mensaje);
  EXPECT_FALSE(ExisteRuta(carpeta / L"x.bin"));
}

// The archive of the seeded manifest, with and without a length, arrives as the manifest says.
TEST(Descarga, SeededArchiveMatchesItsManifest) {
  cInternet cliente;
  cliente.Iniciar(NubeLocal::kActualizaciones, L"");
  long estado = 0;
  auto manifiesto = cliente.ObtenerJson(L"/90/v", estado);
  ASSERT_EQ(estado, 200);
  const std::wstring ruta = *manifiesto->Item(L"url").Texto() + L"/" + *manifiesto->Item(L"nombre").Texto();
  for (const std::wstring sufijo : {L"", L"?sin-largo"}) {
    CarpetaTemporal carpeta;
    Descarga d;
    ASSERT_TRUE(d.cliente.DescargarArchivo(ruta + sufijo, carpeta / L"a.7z")) << Utf8(d.mensaje);
    EXPECT_EQ(static_cast<long>(LeerArchivo(carpeta / L"a.7z").size()), CLng(manifiesto->Item(L"tamzip")));
    EXPECT_EQ(d.avances.back().total, sufijo.empty() ? CLng(manifiesto->Item(L"tamzip")) : -1);
  }
}
