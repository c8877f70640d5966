// The client's own deadline: a host that accepts and never answers, or a download whose bytes
// stop, fails after kPlazoRedMs as a WinHTTP time-out does, while the calling thread's messages
// keep running.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CarpetaTemporal.h"
#include "Formularios.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "Texto.h"
#include "cInternet.h"

namespace {

// Ticks of a thread timer: they run only while the waiting thread pumps its messages.
int ticks = 0;

void CALLBACK Contar(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

struct Resultado {
  bool exito = true;
  std::wstring texto;  // the reply, or the download's message
};

struct Caso {
  const char* nombre;
  const wchar_t* host;
  const wchar_t* falla;  // JSON members of a fault armed on the download's path, or nullptr
  std::function<Resultado(cInternet&)> pedir;
  const wchar_t* texto;  // expected start of the text
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

constexpr wchar_t kRutaDetenida[] = L"/pruebas/plazo-detenida";

Resultado Consulta(cInternet& c) {
  std::shared_ptr<Collection> filas;
  return {c.Consultar(L"Login", filas, {std::wstring(L"ana"), std::wstring(L"ana123")}), L""};
}

Resultado Json(cInternet& c) {
  long estado = 0;
  const auto documento = c.ObtenerJson(L"/1/l", estado);
  return {estado != 0 || !documento->Keys().empty(), L""};
}

Resultado Descarga(cInternet& c, const wchar_t* ruta) {
  CarpetaTemporal carpeta;
  Resultado r;
  ConexionConAmbito fin = c.DescargaTerminada.Conectar([&r](bool&, std::wstring& m) { r.texto = m; });
  r.exito = c.DescargarArchivo(ruta, carpeta / L"modulo.7z");
  EXPECT_FALSE(ExisteRuta(carpeta / L"modulo.7z.parcial"));
  return r;
}

class SinRespuesta : public testing::TestWithParam<Caso> {};

TEST_P(SinRespuesta, FailsAfterTheDeadlineWhileTheThreadKeepsPumping) {
  const Caso& caso = GetParam();
  int falla = 0;
  if (caso.falla) falla = NubeLocal::ArmarFalla(kRutaDetenida, caso.falla);
  cInternet cliente;
  cliente.Iniciar(caso.host, L"/qnv");
  // Linking the forms layer gives the client its pumping wait, as in the programs.
  DoEvents();
  ticks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &Contar);

  const ULONGLONG inicio = GetTickCount64();
  const Resultado r = caso.pedir(cliente);
  const ULONGLONG ms = GetTickCount64() - inicio;
  KillTimer(nullptr, timer);

  EXPECT_FALSE(r.exito);
  EXPECT_TRUE(cliente.SinRespuesta());
  EXPECT_EQ(r.texto.rfind(caso.texto, 0), 0u) << TextoAUtf8(r.texto);
  // The program's own deadline, whatever WinHTTP's limits do.
  EXPECT_GE(ms, kPlazoRedMs - 500);
  EXPECT_LT(ms, kPlazoRedMs + 15000);
  EXPECT_GT(ticks, static_cast<int>(ms / 1000)) << "the thread's timer ran " << ticks << " times in " << ms << " ms";
  if (caso.falla) {
    EXPECT_EQ(NubeLocal::VecesServida(falla), 1u);
    NubeLocal::QuitarFalla(kRutaDetenida);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SinRespuesta,
    testing::Values(
        Caso{"Consulta", NubeLocal::kMudo, nullptr, &Consulta, L""},
        Caso{"DocumentoJson", NubeLocal::kMudo, nullptr, &Json, L""},
        Caso{"Descarga", NubeLocal::kMudo, nullptr, [](cInternet& c) { return Descarga(c, L"/descargas/x.7z"); },
             L"WinHttpSendRequest falló (12002)"},
        // The first piece comes, then nothing for longer than the deadline.
        Caso{"DescargaDetenida", NubeLocal::kActualizaciones,
             L"\"tipo\":\"lento\",\"largo\":131072,\"pieza\":65536,\"pausa\":60000",
             [](cInternet& c) { return Descarga(c, kRutaDetenida); }, L"Error leyendo datos (12002)"}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
