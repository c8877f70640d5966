// Replies cut short on their way: the cloud cuts its real reply (a gateway table inside its
// last row or its header, a JSON document in its middle) and announces the cut length, the
// whole length, or sends it chunked without its last chunk. None reads as a shorter answer.
#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "NubeLocal.h"
#include "Texto.h"
#include "cInternet.h"

namespace {

struct Corte {
  const char* nombre;
  const wchar_t* host;
  const wchar_t* ruta;    // the real path whose reply is cut, without its "/"
  std::wstring miembros;  // the fault's form and place
  bool cuerpoEntero;      // whether the body came as the transport delivers a whole one
  const wchar_t* traza;   // what the trace line that names the address says, or nullptr
};

void PrintTo(const Corte& c, std::ostream* os) { *os << c.nombre; }

// Whether one trace line holds both parts.
bool LineaCon(const std::wstring& traza, const std::wstring& a, const std::wstring& b) {
  for (const std::wstring& linea : Split(traza, L"\r\n"))
    if (linea.find(a) != std::wstring::npos && linea.find(b) != std::wstring::npos) return true;
  return false;
}

constexpr wchar_t kIncompleta[] = L"Respuesta incompleta: ";
constexpr wchar_t kSinCierre[] = L"Tabla sin su cierre: ";

std::wstring Falla(const std::wstring& forma, const std::wstring& extra = L"") {
  return L"\"tipo\":\"cortada\",\"forma\":\"" + forma + L"\"" + extra;
}

// Ana's modules: three rows, the last one cut.
const std::wstring kModulos = L",\"accion\":\"Modulos_Usuario_TB\",\"p0\":\"15\"";

}  // namespace

class Cortada : public testing::TestWithParam<Corte> {};

TEST_P(Cortada, FailsNeverAsAShorterAnswer) {
  const Corte& c = GetParam();
  const std::wstring ruta = std::wstring(L"/") + c.ruta;
  NubeLocal::FallaArmada falla(ruta, c.miembros);
  TrazaCapturada traza;
  cInternet cliente;
  cliente.Iniciar(c.host, c.ruta);

  if (std::wstring(c.host) == NubeLocal::kActualizaciones) {
    long estado = -1;
    EXPECT_TRUE(cliente.ObtenerJson(ruta, estado)->Keys().empty());
    EXPECT_EQ(estado, c.cuerpoEntero ? 200 : 0) << "a body the transport saw cut is a failed request";
  } else {
    auto anterior = std::make_shared<Collection>();
    auto filas = anterior;
    EXPECT_FALSE(cliente.Consultar(L"Modulos_Usuario_TB", filas, {15L}));
    EXPECT_EQ(filas, anterior) << "left as it was";
    // The raw text, which only the table's own end tells cut when the transport cannot.
    std::wstring texto;
    EXPECT_EQ(cliente.ConsultarTexto(L"Modulos_Usuario_TB", texto, {15L}), c.cuerpoEntero) << TextoAUtf8(texto);
    EXPECT_FALSE(!texto.empty() && texto.back() == L'"') << TextoAUtf8(texto);
  }
  EXPECT_GT(falla.Veces(), 0u);
  if (c.traza) {
    EXPECT_TRUE(LineaCon(traza.Texto(), c.traza, L"https://" + std::wstring(c.host) + ruta)) << TextoAUtf8(traza.Texto());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Cortada,
    testing::Values(
        Corte{"TableCutInItsLastRow", NubeLocal::kPasarela, L"7", Falla(L"largo-cortado") + kModulos, true, kSinCierre},
        Corte{"TableCutInItsLastRowChunkedWithoutItsLastChunk", NubeLocal::kPasarela, L"7",
              Falla(L"sin-ultimo-trozo") + kModulos, true, kSinCierre},
        Corte{"TableCutInItsHeader", NubeLocal::kPasarela, L"7",
              Falla(L"largo-cortado", L",\"en\":\"cabecera\"") + kModulos, true, nullptr},
        Corte{"JsonDocumentCut", NubeLocal::kActualizaciones, L"1/l", Falla(L"largo-cortado"), true, nullptr},
        Corte{"AnnouncedLengthLongerThanWhatCame", NubeLocal::kPasarela, L"7", Falla(L"largo-entero") + kModulos,
              false, kIncompleta},
        Corte{"JsonAnnouncedLongerThanWhatCame", NubeLocal::kActualizaciones, L"1/l", Falla(L"largo-entero"), false,
              kIncompleta}),
    [](const testing::TestParamInfo<Corte>& i) { return std::string(i.param.nombre); });

// A table's own end is its closing quote as the body came: a body cut right after an escaped
// quote ends in a quote only once unescaped, and a text that ends in an escaped backslash is
// still closed.
struct FinDeTabla {
  const char* nombre;
  const wchar_t* cuerpo;  // the reply's body as the gateway writes it, in JSON text
  bool entera;
  const wchar_t* ultimoCampo;
};

void PrintTo(const FinDeTabla& f, std::ostream* os) { *os << f.nombre; }

class CierreDeTabla : public testing::TestWithParam<FinDeTabla> {};

TEST_P(CierreDeTabla, SeBuscaEnElCuerpoTalComoLlego) {
  const FinDeTabla& f = GetParam();
  const std::wstring ruta = L"/cierre-" + NombreUnico(L"t");
  NubeLocal::FallaArmada falla(ruta, std::wstring(L"\"tipo\":\"cuerpo\",\"cuerpo\":\"") + f.cuerpo + L"\"");
  TrazaCapturada traza;
  cInternet cliente;
  cliente.Iniciar(NubeLocal::kPasarela, ruta.substr(1));
  std::shared_ptr<Collection> filas;
  EXPECT_EQ(cliente.Consultar(L"Textos_Listar", filas, {7L}), f.entera) << TextoAUtf8(traza.Texto());
  EXPECT_GT(falla.Veces(), 0u);
  if (!f.entera) {
    EXPECT_TRUE(LineaCon(traza.Texto(), kSinCierre, ruta)) << TextoAUtf8(traza.Texto());
    return;
  }
  ASSERT_TRUE(filas && filas->Count() == 1);
  EXPECT_EQ(CStr(filas->Item(1).Como<Collection>()->Item(L"Nombre")), f.ultimoCampo);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CierreDeTabla,
    testing::Values(FinDeTabla{"CutRightAfterAnEscapedQuote", LR"(\"ID~Nombre<|>1~Dice \\\")", false, L""},
                    FinDeTabla{"EndingInAnEscapedBackslash", LR"(\"ID~Nombre<|>1~C:\\\\\")", true, L"C:\\"}),
    [](const testing::TestParamInfo<FinDeTabla>& i) { return std::string(i.param.nombre); });
