// The permissions page against the local cloud, with real windows.
#include <gtest/gtest.h>

#include "PruebaPaginas.h"
#include "Texto.h"
#include "pagPermisos.h"

using namespace PruebaVentanas;

namespace {

TEST(CodigoPermisosTest, LeeCualquierCadenaYEscribeQuince) {
  struct Caso {
    const char* nombre;
    std::wstring leida;
    std::wstring escrita;
  } casos[] = {
      {"buena", L"101000000000001", L"101000000000001"},
      {"todas", L"111111111111111", L"111111111111111"},
      {"corta", L"1010", L"101000000000000"},
      {"vacía", L"", L"000000000000000"},
      {"larga", L"10100000000000111111", L"101000000000001"},
      {"no dígitos", L"1x1?-1 1\u00B9\u0661100000", L"101001010010000"},
  };
  for (const Caso& c : casos) {
    const std::wstring escrita = pagPermisos::EscribirPermisos(pagPermisos::LeerPermisos(c.leida));
    EXPECT_EQ(escrita, c.escrita) << c.nombre;
    EXPECT_EQ(escrita.size(), pagPermisos::kModulos) << c.nombre;
  }
}

class PermisosTest : public ::testing::Test {
 protected:
  void TearDown() override { CerrarOpciones(); }
  frmOptions& Abrir(int32_t usuario, int16_t empresa, const std::wstring& ruta) {
    frmOptions& f = AbrirPagina(usuario, empresa, ruta, 2);
    g_ = &static_cast<pagPermisos&>(*f.ObjetoPagina(2)).grlPermisos;
    return f;
  }
  Grilla& g() { return *g_; }
  long FilaDe(int32_t id) { return g().FindRow(static_cast<long>(id)); }
  std::wstring Casillas(long fila) {
    std::wstring r;
    for (long c = 2; c < g().Cols(); ++c) r += g().ValueMatrix(fila, c) != 0 ? L'1' : L'0';
    return r;
  }
  Grilla* g_ = nullptr;
};

TEST_F(PermisosTest, ListaMarcaYEnviaLaFilaEntera) {
  const std::wstring ruta = L"9510";
  frmOptions& f = Abrir(7801, 78, ruta);
  // "Admin Sistema" is listed for internal staff only.
  ASSERT_EQ(g().Rows(), 6);
  EXPECT_EQ(FilaDe(7806), -1);
  EXPECT_TRUE(g().ColHidden(0));
  EXPECT_TRUE(g().ColHidden(16));
  EXPECT_EQ(Casillas(FilaDe(7802)), L"101000000000000");
  EXPECT_EQ(Casillas(FilaDe(7803)), L"101000000000000");  // "1010": the rest clear
  EXPECT_EQ(Casillas(FilaDe(7804)), L"101000000000000");  // 20 characters: the first 15
  EXPECT_EQ(Casillas(FilaDe(7805)), L"101000000000000");  // "1x1?…": only "1" ticks
  GuardarCaptura(f.hWnd(), L"paginas_permisos");

  ClicCelda(g(), FilaDe(7803), 3);  // "Base Expo" of the short string
  ClicCelda(g(), FilaDe(7805), 2);  // "Alertas" of the string with other characters
  ClicCelda(g(), FilaDe(7801), 4);  // the own row cannot change
  EXPECT_EQ(Casillas(FilaDe(7801)), L"111111111111111");
  const auto pedidos = Pedidos(L"/" + ruta, "Usuario_Permisos_UPD_TB");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0], R"({"q":"Usuario_Permisos_UPD_TB","p":[7803,"111000000000000"]})");
  EXPECT_EQ(pedidos[1], R"({"q":"Usuario_Permisos_UPD_TB","p":[7805,"001000000000000"]})");

  f.Pestanas()->Seleccionada(0);
  f.Pestanas()->Seleccionada(2);  // back on the tab: the stored state
  EXPECT_EQ(Casillas(FilaDe(7803)), L"111000000000000");
  EXPECT_EQ(Casillas(FilaDe(7805)), L"001000000000000");

  pagPermisos& p = static_cast<pagPermisos&>(*f.ObjetoPagina(2));
  p.txtBusPer.Text(L"DIANA");
  PasoTimer(f.tmBusPer);
  for (long r = 1; r < g().Rows(); ++r) EXPECT_EQ(g().RowHidden(r), r != FilaDe(7804)) << r;
  p.txtBusPer.Text(L"comercial operación");  // every word must be in the one name
  Clic(p.btnBusPer);
  for (long r = 1; r < g().Rows(); ++r) EXPECT_TRUE(g().RowHidden(r)) << r;
  Clic(p.btnClearPer);
  PasoTimer(f.tmBusPer);
  for (long r = 1; r < g().Rows(); ++r) EXPECT_FALSE(g().RowHidden(r)) << r;
}

// Internal staff see every account and the ids; a change keeps the hidden 15th flag.
TEST_F(PermisosTest, InternoVeTodoYElFlagOcultoViaja) {
  const std::wstring ruta = L"9511";
  Abrir(5, 79, ruta);
  ASSERT_EQ(g().Rows(), 7);
  EXPECT_GT(FilaDe(7906), 0);
  EXPECT_FALSE(g().ColHidden(0));
  ClicCelda(g(), FilaDe(7901), 2);
  const auto pedidos = Pedidos(L"/" + ruta, "Usuario_Permisos_UPD_TB");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], R"({"q":"Usuario_Permisos_UPD_TB","p":[7901,"011111111111111"]})");
}

// Internal staff see the id and the name, but neither can be edited: an id typed over
// another would send that row's permissions over the other user.
TEST_F(PermisosTest, ElIdYElNombreNoSeEditan) {
  const std::wstring ruta = L"9512";
  Abrir(5, 70, ruta);
  const long carlos = FilaDe(7003);
  ASSERT_GT(carlos, 0);
  for (long col : {0L, 1L}) {
    ClicCelda(g(), carlos, col);
    g().SetFocus();
    Tecla(g().hWnd(), VK_F2);
    DoEvents();
    EXPECT_FALSE(g().Editando()) << col;
    Escribir(g().hWnd(), L"7001");
    DoEvents();
    EXPECT_FALSE(g().Editando()) << col;
  }
  EXPECT_EQ(g().TextMatrix(carlos, 0), L"7003");
  EXPECT_EQ(g().TextMatrix(carlos, 1), L"Carlos Pérez");
  ClicCelda(g(), carlos, 2);
  const auto pedidos = Pedidos(L"/" + ruta, "Usuario_Permisos_UPD_TB");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].substr(0, 40), R"({"q":"Usuario_Permisos_UPD_TB","p":[7003)");
}

// A Lider changes the permissions of users up to the Lider role, as on the users page.
TEST_F(PermisosTest, UnLiderNoTocaPermisosDeRolSuperior) {
  const std::wstring ruta = L"9513";
  frmOptions& f = Abrir(7002, 70, ruta);
  const long jefa = FilaDe(7001), carlos = FilaDe(7003);
  ASSERT_GT(jefa, 0);
  ASSERT_GT(carlos, 0);
  const std::wstring antes = Casillas(jefa);
  ClicCelda(g(), jefa, 2);
  ClicCelda(g(), jefa, 5);
  EXPECT_EQ(Casillas(jefa), antes);
  EXPECT_TRUE(Pedidos(L"/" + ruta, "Usuario_Permisos_UPD_TB").empty());
  ClicCelda(g(), carlos, 3);
  const auto pedidos = Pedidos(L"/" + ruta, "Usuario_Permisos_UPD_TB");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].substr(0, 40), R"({"q":"Usuario_Permisos_UPD_TB","p":[7003)");
  GuardarCaptura(f.hWnd(), L"permisos_lider");
}

}  // namespace
