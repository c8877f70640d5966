// The web portal window against the local cloud's portal, which echoes the query it received.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Forms.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "frmWEB.h"
#include "modInicio.h"

using namespace PruebaVentanas;

namespace {

using Claves = std::vector<std::pair<std::wstring, std::wstring>>;

// Points the portal setting at the local cloud and sets the user, agency and name that the portal
// address is built from.
void Sesion(int32_t usuario, int16_t empresa, const std::wstring& nombre) {
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPortal.clave, NubeLocal::kPortal);
  IdUsuario = usuario;
  IdEmpresa = empresa;
  NombreUsuario = nombre;
}

// One portal case: a label for the test name, the user id, the user's name, and the exact address
// expected.
struct Caso {
  const char* nombre;
  int32_t usuario;
  std::wstring nombreUsuario;
  std::wstring direccion;
};

// Makes gtest print a case by its label only.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

}  // namespace

class Portal : public testing::TestWithParam<Caso> {};

TEST_P(Portal, OpensTheAddressWithTheNameEncoded) {
  const Caso& c = GetParam();
  // Every case uses agency 7, which is why each expected address holds empresa=7.
  Sesion(c.usuario, 7, c.nombreUsuario);
  EXPECT_EQ(frmWEB::DireccionPortal(), c.direccion);

  frmWEB& f = Instancia<frmWEB>();
  f.Show();
  // Under Wine the control fetches the page, then has no engine to show it.
  ASSERT_TRUE(BombearHasta([&] { return f.Navegador.MuestraRespaldo(); }, 20000));
  EXPECT_EQ(f.Navegador.LocationURL(), c.direccion);

  // The local portal records visits by user id. Exactly one visit must arrive, and its decoded
  // keys must equal the raw values, so the encoding survives the round trip.
  const std::vector<Claves> visitas = NubeLocal::VisitasDelPortal(c.usuario);
  ASSERT_EQ(visitas.size(), 1u);
  const Claves esperadas{{L"usuario", std::to_wstring(c.usuario)}, {L"empresa", L"7"}, {L"nombre", c.nombreUsuario}};
  EXPECT_EQ(visitas[0], esperadas);
  f.Unload();
}

// In the last case, & becomes %26 and # becomes %23; unescaped, they would split the query or
// start a fragment. Non-ASCII letters go as UTF-8 bytes, so ó becomes %C3%B3.
INSTANTIATE_TEST_SUITE_P(
    Nombres, Portal,
    testing::Values(
        Caso{"Simple", 1901, L"Luis", L"https://portal.quenvaro.test/?usuario=1901&empresa=7&nombre=Luis"},
        Caso{"Vacio", 1902, L"", L"https://portal.quenvaro.test/?usuario=1902&empresa=7&nombre="},
        Caso{"ConTildeYBlanco", 1903, L"Ana Gómez",
             L"https://portal.quenvaro.test/?usuario=1903&empresa=7&nombre=Ana%20G%C3%B3mez"},
        Caso{"ConAmpersandYAlmohadilla", 1904, L"Pérez & Hijos #2",
             L"https://portal.quenvaro.test/?usuario=1904&empresa=7&nombre=P%C3%A9rez%20%26%20Hijos%20%232"}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

TEST(frmWEB, ResizesItsBrowserAreaWithTheWindow) {
  Sesion(1905, 7, L"Ana Gómez");
  frmWEB& f = Instancia<frmWEB>();
  f.Show();
  ASSERT_TRUE(BombearHasta([&] { return f.Navegador.MuestraRespaldo(); }, 20000));
  GuardarCaptura(f.hWnd(), L"frmWEB");
  const int ancho = f.Navegador.Width(), alto = f.Navegador.Height();

  // The browser follows the window's size changes one for one: +120/+60, then -300/-200, for a net
  // -180/-140 against the starting size.
  f.Move(f.Left(), f.Top(), f.Width() + 120, f.Height() + 60);
  EXPECT_EQ(f.Navegador.Width(), ancho + 120);
  EXPECT_EQ(f.Navegador.Height(), alto + 60);
  f.Move(f.Left(), f.Top(), f.Width() - 300, f.Height() - 200);
  EXPECT_EQ(f.Navegador.Width(), ancho - 180);
  EXPECT_EQ(f.Navegador.Height(), alto - 140);
  f.Unload();
}
