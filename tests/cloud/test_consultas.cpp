// Gateway queries and JSON documents against the local cloud.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "App.h"
#include "CarpetaTemporal.h"
#include "MsgBox.h"
#include "NubeLocal.h"
#include "SHA256.h"
#include "Texto.h"
#include "cInternet.h"

namespace {

// Narrow form of a wide text, for gtest failure messages.
std::string Utf8(const std::wstring& t) { return TextoAUtf8(t); }

// Lowercase hex, two digits per byte: "{" (0x7B) gives "7b". The cloud's log gives each request
// body in this form, so tests compare bodies as hex.
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) h += {d[c >> 4], d[c & 15]};
  return h;
}

// Records the message boxes shown while it lives.
struct Cajas {
  std::vector<MensajeMostrado> vistas;
  GuionMsgBox anterior;
  // Installs a script that records each box and answers vbOK, and keeps the previous script so the
  // destructor can put it back.
  Cajas() {
    anterior = EstablecerGuionMsgBox([this](const MensajeMostrado& m) {
      vistas.push_back(m);
      return vbOK;
    });
  }
  ~Cajas() { EstablecerGuionMsgBox(std::move(anterior)); }
};

using Fila = std::vector<std::pair<std::wstring, std::wstring>>;  // key (or "#<n>" for a position), text

// One gateway query and what it must give. resultado is what Consultar must return; filas holds,
// per row, pairs of key and text, where an empty key means the cell is looked up by position only.
struct Consulta {
  const char* nombre;
  const wchar_t* ruta;  // the client's path
  std::wstring falla;   // JSON members of a fault armed on "/" + ruta, or empty
  std::wstring q;
  std::vector<Variant> parametros;
  bool resultado;
  std::vector<Fila> filas;
  std::wstring cajaEsperada;  // text of the one database-error box, or empty for none
};

// Makes gtest print a case by its nombre instead of dumping its bytes.
void PrintTo(const Consulta& c, std::ostream* os) { *os << c.nombre; }

// Members of a fault whose reply body is tabla. tabla is placed inside a JSON string as it is, so
// callers escape quotes: L"\\\"A<|>1\\\"" reaches the client as "A<|>1", quotes included.
std::wstring Cuerpo(const std::wstring& tabla) { return L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + tabla + L"\""; }

}  // namespace

class Consultar : public testing::TestWithParam<Consulta> {};

TEST_P(Consultar, ReadsTheReplyAsATableOrFailsQuietly) {
  const Consulta& c = GetParam();
  // 0 stands for no fault, since ArmarFalla only gives numbers above 0.
  const int falla = c.falla.empty() ? 0 : NubeLocal::ArmarFalla(std::wstring(L"/") + c.ruta, c.falla);
  cInternet cliente;
  cliente.Iniciar(NubeLocal::kPasarela, c.ruta);
  // filas and anterior point to one collection. After the call, equal pointers show that Consultar
  // left filas alone, and different ones show it set a new table.
  auto anterior = std::make_shared<Collection>();
  auto filas = anterior;
  // Made before the query, so every box the query shows is recorded.
  Cajas cajas;

  ASSERT_EQ(cliente.Consultar(c.q, filas, c.parametros), c.resultado);
  // The gateway has no such path: a failure of its own would read as some shapes do.
  if (falla) {
    EXPECT_EQ(NubeLocal::VecesServida(falla), 1u);
  }

  if (c.cajaEsperada.empty()) {
    EXPECT_TRUE(cajas.vistas.empty());
  } else {
    ASSERT_EQ(cajas.vistas.size(), 1u);
    EXPECT_EQ(cajas.vistas[0].texto, c.cajaEsperada);
    EXPECT_EQ(cajas.vistas[0].titulo, L"Error en base de datos");
    EXPECT_EQ(cajas.vistas[0].botones, vbCritical | vbOKOnly);
  }
  if (!c.resultado) {
    EXPECT_EQ(filas, anterior);  // left as it was
    return;
  }
  ASSERT_NE(filas, anterior);
  ASSERT_EQ(filas->Count(), static_cast<long>(c.filas.size()));
  // Rows are 1-based. Each expected cell is read by key (or by position when the key is empty) and
  // again by position, so both the column names and their order are checked.
  for (size_t i = 0; i < c.filas.size(); ++i) {
    auto fila = filas->Item(static_cast<long>(i + 1)).Como<Collection>();
    ASSERT_TRUE(fila);
    EXPECT_EQ(fila->Count(), static_cast<long>(c.filas[i].size())) << "fila " << i + 1;
    long posicion = 0;
    for (const auto& [clave, texto] : c.filas[i]) {
      ++posicion;
      const Variant& v = clave.empty() ? fila->Item(posicion) : fila->Item(clave);
      ASSERT_TRUE(v.Texto()) << Utf8(clave);
      EXPECT_EQ(*v.Texto(), texto) << "fila " << i + 1 << " " << Utf8(clave);
      EXPECT_EQ(*fila->Item(posicion).Texto(), texto) << "fila " << i + 1 << " posición " << posicion;
    }
  }
}

// As these cases have it, a table reply is one quoted text: column names split by "~", then "<|>",
// then rows split by "|*" with cells split by "~". Missing cells read as "" and cells past the
// last column are dropped. A reply that starts or ends at the marker fails, as does a JSON object.
INSTANTIATE_TEST_SUITE_P(
    Casos, Consultar,
    testing::Values(
        // Keys compare without letter case; a \u escape of the reply arrives as its character.
        Consulta{"SignIn", L"qnv", L"", L"Login", {L"ana", L"ana123"}, true,
                 {{{L"res", L"Logon"}, {L"Empresa", L"Agencia Demo S.A.S."}, {L"USUARIO", L"Ana Gómez"},
                   {L"ID_Empresa", L"7"}, {L"ID_Usuario", L"15"}, {L"Admin", L"4"}, {L"Tipo", L"2"},
                   {L"Expira", L""}}}, L""},
        Consulta{"ManyRows", L"7", L"", L"Modulos_Usuario_TB", {15L}, true,
                 {{{L"ID_Aplicacion", L"21"}, {L"Nombre", L"Facturación"}, {L"Grupo", L"Administración"},
                   {L"Color", L"#2DA44E"}, {L"Version", L"1"}},
                  {{L"ID_Aplicacion", L"20"}, {L"Nombre", L"Declaraciones"}, {L"Grupo", L"Operación"},
                   {L"Color", L"#1F6FEB"}, {L"Version", L"3"}},
                  {{L"ID_Aplicacion", L"22"}, {L"Nombre", L"Inventario"}, {L"Grupo", L"Operación"},
                   {L"Color", L"#1F6FEB"}, {L"Version", L"2"}}}, L""},
        Consulta{"EmptyTable", L"7", L"", L"Modulos_Usuario_TB", {99L}, true, {}, L""},
        Consulta{"UnknownActionShowsTheDatabaseError", L"qnv", L"", L"SELECT 1", {}, false, {},
                 L"Could not find stored procedure 'SELECT 1'."},
        Consulta{"DatabaseErrorWinsOverTheMarker", L"t/c-errorbd", L"\"tipo\":\"error-bd\",\"mensaje\":\"a<|>b\"",
                 L"Login", {}, false, {}, L"a<|>b"},
        Consulta{"NoMarker", L"t/c-sinmarca", L"\"tipo\":\"sin-marca\"", L"Login", {}, false, {}, L""},
        Consulta{"Status500", L"t/c-500", L"\"tipo\":\"estado\",\"estado\":500", L"Login", {}, false, {}, L""},
        Consulta{"ShortRowsArePadded", L"t/c-corta", Cuerpo(L"\\\"A~B~C<|>1~2|*|*x\\\""), L"Login", {}, true,
                 {{{L"A", L"1"}, {L"B", L"2"}, {L"C", L""}},
                  {{L"A", L""}, {L"B", L""}, {L"C", L""}},
                  {{L"A", L"x"}, {L"B", L""}, {L"C", L""}}}, L""},
        Consulta{"ColumnsDifferingInCaseKeepTheirPlaces", L"t/c-dup", Cuerpo(L"\\\"ID~id~Nombre<|>1~2~Ana~extra\\\""),
                 L"Login", {}, true, {{{L"ID", L"1"}, {L"", L"2"}, {L"nombre", L"Ana"}}}, L""},
        Consulta{"NoColumnsGiveOneItemPerRow", L"t/c-sincol", Cuerpo(L"\\\"<|>x|*y\\\""), L"Login", {}, true,
                 {{{L"", L"x"}}, {{L"", L"y"}}}, L""},
        Consulta{"MarkerAtTheStart", L"t/c-inicio", Cuerpo(L"<|>1~2\\\""), L"Login", {}, false, {}, L""},
        Consulta{"EndsAtTheMarker", L"t/c-fin", Cuerpo(L"\\\"A<|>"), L"Login", {}, false, {}, L""},
        Consulta{"JsonObjectIsNoTable", L"t/c-json", Cuerpo(L"{\\\"message\\\":\\\"x\\\"}"), L"Login", {}, false,
                 {}, L""}),
    [](const testing::TestParamInfo<Consulta>& i) { return std::string(i.param.nombre); });

// Each case arms a one-row table on a path of its own, so Consultar succeeds. It then looks for
// the exact request body in that path's log: compact JSON with q and the parameter array, even
// when that array is empty.
TEST(Consultar, BodyIsCompactJsonWithTheParameterArray) {
  struct Caso {
    const wchar_t* ruta;
    std::wstring q;
    std::vector<Variant> parametros;
    std::string cuerpo;
  };
  const Caso casos[] = {
      {L"t/cuerpo-sin", L"Accion", {}, R"({"q":"Accion","p":[]})"},
      {L"t/cuerpo-con", L"Modulos_Usuario_TB", {15L}, R"({"q":"Modulos_Usuario_TB","p":[15]})"},
  };
  for (const Caso& c : casos) {
    NubeLocal::ArmarFalla(std::wstring(L"/") + c.ruta, Cuerpo(L"\\\"A<|>1\\\""));
    cInternet cliente;
    cliente.Iniciar(NubeLocal::kPasarela, c.ruta);
    std::shared_ptr<Collection> filas;
    EXPECT_TRUE(cliente.Consultar(c.q, filas, c.parametros));
    const std::string registro = Utf8(NubeLocal::Registro(std::wstring(L"/") + c.ruta));
    EXPECT_NE(registro.find("\"cuerpo_hex\": \"" + Hex(c.cuerpo) + "\""), std::string::npos) << c.cuerpo;
  }
}

// ConsultarTexto hands back the reply text as it came, quotes included, without building a table.
TEST(ConsultarTexto, WritesTheBodyByHandWithTextsEscaped) {
  NubeLocal::ArmarFalla(L"/t/texto", Cuerpo(L"\\\"A<|>1\\\""));
  cInternet cliente;
  cliente.Iniciar(NubeLocal::kPasarela, L"t/texto");
  std::wstring texto;
  EXPECT_TRUE(cliente.ConsultarTexto(L"Acción", texto, {L"a\"b", 15L, 1.5, Variant(Null), L"x"}));
  EXPECT_EQ(texto, L"\"A<|>1\"");
  // Numbers in the user's locale (decimal comma), Null as nothing, texts as JSON strings.
  const std::string esperado = R"({"q":"Acci\u00F3n","p":["a\"b",15,1,5,,"x"]})";
  const std::string registro = Utf8(NubeLocal::Registro(L"/t/texto"));
  EXPECT_NE(registro.find("\"cuerpo_hex\": \"" + Hex(esperado) + "\""), std::string::npos);
}

// The cloud started for this build lists its launcher at the installer's version and
// "virtual.dll" as a component.
TEST(ObtenerJson, ReadsTheCatalogueOfThisBuild) {
  cInternet c;
  c.Iniciar(NubeLocal::kActualizaciones, L"");
  long estado = 0;
  auto catalogo = c.ObtenerJson(L"/1/l", estado);
  EXPECT_EQ(estado, 200);
  // Keys compare without letter case: "m" is checked to hold text, and "M" reads the same member.
  ASSERT_TRUE(catalogo->Item(L"m").Texto());
  EXPECT_EQ(*catalogo->Item(L"M").Texto(), L"Quenvaro está al día");
  auto entradas = catalogo->Item(L"c").Como<Collection>();
  ASSERT_TRUE(entradas);
  ASSERT_EQ(entradas->Count(), 2);
  const struct {
    long id, version;
  } esperadas[] = {{1, NubeLocal::kVersionPrograma}, {NubeLocal::kIdVirtual, NubeLocal::kVersionVirtual}};
  // Collection items are 1-based, while esperadas is 0-based.
  for (long i = 1; i <= 2; ++i) {
    auto entrada = entradas->Item(i).Como<Dictionary>();
    ASSERT_TRUE(entrada);
    EXPECT_EQ(CLng(entrada->Item(L"i")), esperadas[i - 1].id);
    EXPECT_EQ(CLng(entrada->Item(L"v")), esperadas[i - 1].version);
  }
  EXPECT_EQ(CLng(catalogo->Item(L"e")), 1);
}

// Each manifest of that catalogue names an archive that the update host serves, whose digest
// and length are the manifest's.
TEST(ObtenerJson, TheBuildsProgramsArePublishedWithTheirArchives) {
  cInternet c;
  c.Iniciar(NubeLocal::kActualizaciones, L"");
  CarpetaTemporal carpeta;
  // For the launcher and for virtual.dll alike, the manifest's sha256 must match the built file
  // beside App::Path(). The archive fetched from its url must match shaZip and tamZip.
  for (const auto& [id, programa] : {std::pair{1L, L"Quenvaro.exe"}, std::pair{long{NubeLocal::kIdVirtual}, L"virtual.dll"}}) {
    long estado = 0;
    auto manifiesto = c.ObtenerJson(L"/" + std::to_wstring(id) + L"/v", estado);
    ASSERT_EQ(estado, 200) << id;
    ASSERT_TRUE(manifiesto->Item(L"nombre").Texto());
    EXPECT_EQ(*manifiesto->Item(L"nombre").Texto(), std::wstring(programa) + L".7z");
    EXPECT_EQ(*manifiesto->Item(L"sha256").Texto(), CalcularSHA256(App::Path() + L"\\" + programa));
    const std::wstring archivo = carpeta / (std::wstring(programa) + L".7z");
    ASSERT_TRUE(c.DescargarArchivo(*manifiesto->Item(L"url").Texto() + L"/" + programa + L".7z", archivo));
    EXPECT_EQ(CalcularSHA256(archivo), *manifiesto->Item(L"shaZip").Texto());
    EXPECT_EQ(static_cast<long>(LeerArchivo(archivo).size()), CLng(manifiesto->Item(L"tamZip")));
  }
}

TEST(ObtenerJson, MissingManifestGivesItsBodyAndStatus) {
  cInternet c;
  c.Iniciar(NubeLocal::kActualizaciones, L"");
  long estado = 0;
  // A 404 body is still read as JSON, and the status is passed back.
  auto documento = c.ObtenerJson(L"/999/v", estado);
  EXPECT_EQ(estado, 404);
  EXPECT_EQ(*documento->Item(L"message").Texto(), L"Not Found");
}

TEST(ObtenerJson, AnythingButAnObjectGivesAnEmptyDictionary) {
  struct Caso {
    const wchar_t* ruta;
    std::wstring falla;
  };
  const Caso casos[] = {
      {L"/t/json-arreglo", Cuerpo(L"[{\\\"i\\\":1},2]")},
      {L"/t/json-html", L"\"tipo\":\"sin-marca\""},
      {L"/t/json-vacio", Cuerpo(L"")},
      {L"/t/json-roto", Cuerpo(L"{\\\"a\\\":")},
  };
  // An array, a non-JSON page, an empty body and a cut-off object all read, without throwing, as
  // an empty dictionary with status 200.
  for (const Caso& k : casos) {
    NubeLocal::ArmarFalla(k.ruta, k.falla);
    cInternet c;
    c.Iniciar(NubeLocal::kActualizaciones, L"");
    long estado = 0;
    std::shared_ptr<Dictionary> documento;
    EXPECT_NO_THROW(documento = c.ObtenerJson(k.ruta, estado)) << Utf8(k.ruta);
    ASSERT_TRUE(documento);
    EXPECT_TRUE(documento->Keys().empty()) << Utf8(k.ruta);
    EXPECT_EQ(estado, 200);
  }
  cInternet ajeno;
  ajeno.Iniciar(NubeLocal::kAjeno, L"");
  // -7 marks the status as untouched: this host's certificate is refused, so no reply or status
  // arrives, yet an empty dictionary still comes back.
  long estado = -7;
  EXPECT_TRUE(ajeno.ObtenerJson(L"/1/l", estado)->Keys().empty());
  EXPECT_EQ(estado, -7);
}
