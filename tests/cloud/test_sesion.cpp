// The client's session, header block, reply reader and un-escaping, over real HTTPS.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "HostsNube.h"
#include "NubeLocal.h"
#include "Settings.h"
#include "cInternet.h"

namespace {

// Measures the UTF-8 length with a first call, then writes into a string of exactly that size; an
// empty input gives n of 0 and an empty string.
std::string Utf8(const std::wstring& t) {
  int n = WideCharToMultiByte(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The value of one header in the cloud's log of a path that saw a single request.
std::string Cabecera(const std::string& registro, const std::string& nombre) {
  // Reads the first match of the log's "Name": "value" form, so it only holds for a log of one
  // request; an absent header gives "<ninguna>", which the tests compare against.
  std::smatch m;
  if (!std::regex_search(registro, m, std::regex("\"" + nombre + "\": \"([^\"]*)\""))) return "<ninguna>";
  return m[1];
}

// Two lowercase digits per byte, high nibble first: "ñ" in UTF-8, bytes c3 b1, becomes "c3b1", the
// form of the log's cuerpo_hex.
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) h += {d[c >> 4], d[c & 15]};
  return h;
}

}  // namespace

// The body holds two ñ, so its 24 characters become 26 UTF-8 bytes, and Content-Length must count
// the bytes, not the wide characters.
TEST(Cabeceras, BodyRequestCarriesTheWholeBlock) {
  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"qnv");
  const std::wstring cuerpo = L"{\"q\":\"Año\",\"p\":[\"Peña\"]}";
  long estado = 0;
  c.EnviarPost(L"/t/cabeceras", cuerpo, estado, L"X-Prueba: uno\r\nX-Otra: dos");
  SYSTEMTIME ahora;
  GetLocalTime(&ahora);

  const std::string r = Utf8(NubeLocal::Registro(L"/t/cabeceras"));
  EXPECT_EQ(Cabecera(r, "Host"), "pasarela.quenvaro.test");
  EXPECT_EQ(Cabecera(r, "User-Agent"), "dunek-AWS/1.0");
  EXPECT_EQ(Cabecera(r, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(Cabecera(r, "Content-Length"), std::to_string(Utf8(cuerpo).size()));
  EXPECT_EQ(Cabecera(r, "X-Prueba"), "uno");
  EXPECT_EQ(Cabecera(r, "X-Otra"), "dos");
  EXPECT_NE(r.find("\"cuerpo_hex\": \"" + Hex(Utf8(cuerpo)) + "\""), std::string::npos);

  // Local time (not UTC) with a literal Z, read just before the request.
  const std::string fecha = Cabecera(r, "X-Amz-Date");
  ASSERT_TRUE(std::regex_match(fecha, std::regex("\\d{8}T\\d{6}Z"))) << fecha;
  char hoy[9];
  snprintf(hoy, sizeof(hoy), "%04d%02d%02d", ahora.wYear, ahora.wMonth, ahora.wDay);
  EXPECT_EQ(fecha.substr(0, 8), hoy);
  // Seconds of the day from the hhmmss after the T, at offsets 9, 11 and 13 of yyyymmddThhmmssZ.
  const int segundos = std::stoi(fecha.substr(9, 2)) * 3600 + std::stoi(fecha.substr(11, 2)) * 60 + std::stoi(fecha.substr(13, 2));
  const int ahoraSegundos = ahora.wHour * 3600 + ahora.wMinute * 60 + ahora.wSecond;
  // The clock is read after the call, so the stamp may trail it by up to 5 s but never lead it.
  EXPECT_LE(ahoraSegundos - segundos, 5);
  EXPECT_GE(ahoraSegundos - segundos, 0);
}

// With no body, both an absent Content-Length and one of "0" are accepted.
TEST(Cabeceras, EmptyBodySendsNoContentType) {
  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"");
  long estado = 0;
  c.EnviarDelete(L"/t/sin-cuerpo", estado);
  const std::string r = Utf8(NubeLocal::Registro(L"/t/sin-cuerpo"));
  EXPECT_EQ(Cabecera(r, "Content-Type"), "<ninguna>");
  const std::string largo = Cabecera(r, "Content-Length");
  EXPECT_TRUE(largo == "<ninguna>" || largo == "0") << largo;
  EXPECT_NE(r.find("\"cuerpo_hex\": \"\""), std::string::npos);
}

// The reply body comes back whatever the status, read whole, and un-escaped.
struct Respuesta {
  const char* nombre;
  const wchar_t* ruta;
  std::wstring falla;
  long estado;
  std::wstring cuerpo;
};

void PrintTo(const Respuesta& r, std::ostream* os) { *os << r.nombre; }

class LecturaDeRespuesta : public testing::TestWithParam<Respuesta> {};

// The status starts at -7 so a call that never sets it fails the check; the sizes are compared
// apart so a length mismatch shows on its own, and only the first 200 characters are printed.
TEST_P(LecturaDeRespuesta, ReturnsTheBodyAndStatus) {
  const Respuesta& p = GetParam();
  NubeLocal::ArmarFalla(p.ruta, p.falla);
  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"");
  long estado = -7;
  std::wstring r = c.EnviarPost(p.ruta, L"{}", estado);
  EXPECT_EQ(estado, p.estado);
  EXPECT_EQ(r.size(), p.cuerpo.size());
  EXPECT_TRUE(r == p.cuerpo) << Utf8(r.substr(0, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LecturaDeRespuesta,
    testing::Values(
        Respuesta{"Estado500", L"/t/r500", L"\"tipo\":\"estado\",\"estado\":500,\"cuerpo\":\"{\\\"message\\\":\\\"x\\\"}\"",
                  500, L"{\"message\":\"x\"}"},
        Respuesta{"Estado404", L"/t/r404", L"\"tipo\":\"estado\",\"estado\":404,\"cuerpo\":\"no hay\"", 404, L"no hay"},
        Respuesta{"Vacia", L"/t/rvacia", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"\"", 200, L""},
        Respuesta{"UnaPiezaExacta", L"/t/r64k", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + std::wstring(65536, L'a') + L"\"",
                  200, std::wstring(65536, L'a')},
        Respuesta{"VariasPiezas", L"/t/r200k", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + std::wstring(200001, L'ñ') + L"\"",
                  200, std::wstring(200001, L'ñ')},
        Respuesta{"Escapada", L"/t/resc", L"\"tipo\":\"cuerpo\",\"cuerpo\":\"a\\\\tb\\\\u00e1\"", 200, L"a\tbá"}),
    [](const testing::TestParamInfo<Respuesta>& i) { return std::string(i.param.nombre); });

// A failed request leaves the caller's status at -7 and returns text starting "ERROR: "; both
// WinHTTP codes are accepted, as in the download tests.
TEST(Solicitud, NetworkFailuresComeBackAsErrorTextsAndLeaveTheStatus) {
  cInternet ajeno;
  ajeno.Iniciar(NubeLocal::kAjeno, L"");
  long estado = -7;
  std::wstring r = ajeno.EnviarPost(L"/t/ajeno", L"{}", estado);
  EXPECT_TRUE(r == L"ERROR: WinHttpSendRequest falló (12175)" || r == L"ERROR: WinHttpSendRequest falló (12157)")
      << Utf8(r);
  EXPECT_EQ(estado, -7);

  NubeLocal::ArmarFalla(L"/t/reinicio", L"\"tipo\":\"reinicio\"");
  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"");
  r = c.EnviarPost(L"/t/reinicio", L"{}", estado);
  EXPECT_EQ(r.rfind(L"ERROR: WinHttp", 0), 0u) << Utf8(r);
  EXPECT_EQ(estado, -7);
}

// An empty host keeps the open connection and only sets the path, and a new host with an empty
// path keeps the path "7"; the 405 shows the request went to the second host.
TEST(Sesion, IniciarWithoutHostKeepsTheConnectionAndSetsThePath) {
  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"qnv");
  c.Iniciar(L"", L"7");
  EXPECT_EQ(c.Host(), NubeLocal::kPasarela);
  EXPECT_EQ(c.Ruta(), L"7");
  c.Iniciar(NubeLocal::kActualizaciones, L"");
  EXPECT_EQ(c.Ruta(), L"7");
  long estado = 0;
  c.EnviarPost(L"/1/l", L"", estado);
  EXPECT_EQ(estado, 405);  // the update host answers GET only: the request reached it
}

struct Escapado {
  std::wstring entrada;
  std::wstring salida;
};

// Names the case by its input; a character that a test name cannot hold is written "_<hex>".
void PrintTo(const Escapado& e, std::ostream* os) {
  *os << "entrada_";
  for (wchar_t c : e.entrada) {
    if (iswalnum(c) && c < 128) {
      *os << static_cast<char>(c);
    } else {
      *os << '_' << std::hex << static_cast<int>(c) << std::dec;
    }
  }
}

class Desescapar : public testing::TestWithParam<Escapado> {};

TEST_P(Desescapar, UndoesTheReplyEscapes) { EXPECT_EQ(cInternet::DesescaparTexto(GetParam().entrada), GetParam().salida); }

INSTANTIATE_TEST_SUITE_P(
    Tabla, Desescapar,
    testing::Values(Escapado{L"a\\tb", L"a\tb"}, Escapado{L"\\u00e1", L"á"}, Escapado{L"\\U00E1", L"á"},
                    Escapado{L"\\u00g1", L"\\u00g1"}, Escapado{L"x\\u00e", L"x\\u00e"},
                    Escapado{L"\\\\u0041", L"\\u0041"}, Escapado{L"\\\\n", L"\\\r\n"}, Escapado{L"a\\r\\nb", L"a\r\nb"},
                    Escapado{L"a\\nb\\rc", L"a\r\nbc"}, Escapado{L"\\\"x\\\" \\'y\\'", L"\"x\" 'y'"},
                    Escapado{L"\\/\\b\\f", L"\\/\\b\\f"}, Escapado{L"\x0001", L"\\"},
                    Escapado{L"\\u00f1\\u00F1o", L"ññ" L"o"}, Escapado{L"", L""}));

// An empty setting still falls back to the default; the key is deleted at the end so later runs
// see the default again.
TEST(HostsNube, SettingOverridesTheDefault) {
  const HostsNube::Host prueba{L"HostDePrueba", L"predeterminado.quenvaro.test"};
  EXPECT_EQ(HostsNube::Nombre(prueba), L"predeterminado.quenvaro.test");
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, prueba.clave, L"");
  EXPECT_EQ(HostsNube::Nombre(prueba), L"predeterminado.quenvaro.test");
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, prueba.clave, L"pasarela.quenvaro.test");
  EXPECT_EQ(HostsNube::Nombre(prueba), L"pasarela.quenvaro.test");
  DeleteSetting(HostsNube::kAplicacion, HostsNube::kSeccion, prueba.clave);
}
