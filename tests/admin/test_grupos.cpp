// The groups page and the new-group dialog against the local cloud, with real windows.
#include <gtest/gtest.h>

#include "EliminarFilas.h"
#include "PruebaPaginas.h"
#include "Texto.h"
#include "frmNewUser.h"
#include "pagGrupos.h"
#include "pagPermisos.h"
#include "pagUsuarios.h"

using namespace PruebaVentanas;

namespace {

// The walk over the selected rows: hidden rows are neither sent nor counted as failures, a
// failing row stays and the walk goes on.
TEST(EliminarFilasTest, OcultasIntactasYCadaFallaContada) {
  // A throwaway form whose grid allows multiple selection, so the deletion walk runs on a real
  // grid.
  class frmLista : public Form {
   public:
    frmLista() : Form({.nombre = L"frmLista", .ancho = 300, .alto = 200}) {}
    Grilla grl{this, {.nombre = L"grl", .x = 0, .y = 0, .ancho = 280, .alto = 180}, {{L"ID_User", 600}, {L"Nombre", 1500}},
               flexSelectionListBox};
  } f;
  f.Show();
  for (int i = 1; i <= 6; ++i) f.grl.AddItem(std::to_wstring(i) + L"\tFila " + std::to_wstring(i));
  for (long r : {1, 2, 3, 5, 6}) f.grl.RowSelected(r, true);
  // Rows 1, 2, 3, 5 and 6 are selected, and row 2 is then hidden, so only 1, 3, 5 and 6 are
  // candidates.
  f.grl.RowHidden(2, true);
  EXPECT_EQ(FilasAEliminar(f.grl), (std::vector<long>{1, 3, 5, 6}));
  std::vector<std::wstring> enviadas;
  // The callback fails for ids 3 and 6; the rows with ids 1 and 5 are deleted.
  const std::vector<long> fallidas = EliminarFilas(f.grl, [&](long r) {
    enviadas.push_back(f.grl.TextMatrix(r, 0));
    return f.grl.TextMatrix(r, 0) != L"3" && f.grl.TextMatrix(r, 0) != L"6";
  });
  // The returned indexes are where the failed rows stand after the deletions, which is why they
  // read back as "Fila 3" and "Fila 6".
  EXPECT_EQ(NombresDeFilas(f.grl, fallidas, 1), L"\r\nFila 3\r\nFila 6") << "the failed rows, where they stay";
  EXPECT_EQ(enviadas, (std::vector<std::wstring>{L"1", L"3", L"5", L"6"}));
  std::vector<std::wstring> quedan;
  for (long r = 1; r < f.grl.Rows(); ++r) quedan.push_back(f.grl.TextMatrix(r, 0));
  EXPECT_EQ(quedan, (std::vector<std::wstring>{L"2", L"3", L"4", L"6"}));
  f.Unload();
}

class GruposTest : public ::testing::Test {
 protected:
  // Closes a new-user dialog left open and the options window, so each test opens its page afresh.
  void TearDown() override {
    if (InstanciaExiste<frmNewUser>()) Instancia<frmNewUser>().Unload();
    CerrarOpciones();
  }
  // Opens page 3 (the groups page) for that user, agency and route, and keeps a pointer to it; p()
  // is only valid after this call.
  frmOptions& Abrir(int32_t usuario, int16_t empresa, const std::wstring& ruta) {
    frmOptions& f = AbrirPagina(usuario, empresa, ruta, 3);
    p_ = &static_cast<pagGrupos&>(*f.ObjetoPagina(3));
    return f;
  }
  pagGrupos& p() { return *p_; }
  // Captions of the pop-up items, in index order, skipping indexes that don't exist or are hidden.
  std::vector<std::wstring> Menu() {
    std::vector<std::wstring> r;
    for (int i = 0; i <= p().mnuGrupo.UBound(); ++i)
      if (p().mnuGrupo.Existe(i) && p().mnuGrupo(i).Visible()) r.push_back(p().mnuGrupo(i).Caption());
    return r;
  }
  // Names in column 1 of the member grid, starting below the header row.
  std::vector<std::wstring> Miembros() {
    std::vector<std::wstring> r;
    for (long i = 1; i < p().grlUsGrupo.Rows(); ++i) r.push_back(p().grlUsGrupo.TextMatrix(i, 1));
    return r;
  }
  // Moves member `fila` through the pop-up menu to the group of menu item `item`.
  void Mover(frmOptions& f, long fila, int item) {
    // The choice is armed before the click because clicking column 2 opens the pop-up menu.
    ElegirEnMenu(f.hWnd(), item + 1);
    ClicCelda(p().grlUsGrupo, fila, 2);
  }
  void Seleccionar(long fila) {
    ClicCelda(p().grlGrupos, fila, 1);
  }
  pagGrupos* p_ = nullptr;
};

TEST_F(GruposTest, ListaMiembrosYMover) {
  const std::wstring ruta = L"9520";
  frmOptions& f = Abrir(7701, 77, ruta);
  // A header row plus three groups.
  ASSERT_EQ(p().grlGrupos.Rows(), 4);
  EXPECT_EQ(Menu(), (std::vector<std::wstring>{L"10: Operaciones", L"20: Comercial", L"30: Contabilidad"}));
  // The first group's members; "Admin Sistema" is never listed.
  EXPECT_EQ(Miembros(), (std::vector<std::wstring>{L"Jefa de Operación", L"Líder Comercial", L"Carlos Pérez"}));
  for (long r = 1; r < p().grlUsGrupo.Rows(); ++r) EXPECT_TRUE(p().grlUsGrupo.CellPicture(r, 2)) << r;
  GuardarCaptura(f.hWnd(), L"paginas_grupos");

  // The pointer is a hand over the move column and the default pointer over the name.
  const POINT mover = CentroCelda(p().grlUsGrupo, 1, 2), nombre = CentroCelda(p().grlUsGrupo, 1, 1);
  SendMessageW(p().grlUsGrupo.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(mover.x, mover.y));
  EXPECT_EQ(p().grlUsGrupo.MousePointer(), flexHand);
  SendMessageW(p().grlUsGrupo.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(nombre.x, nombre.y));
  EXPECT_EQ(p().grlUsGrupo.MousePointer(), flexDefault);

  // Moving a member to its own group sends nothing and keeps the member.
  Mover(f, 1, 0);  // to the group it is in: nothing
  EXPECT_EQ(p().grlUsGrupo.Rows(), 4);
  Mover(f, 3, 2);  // Carlos to "Contabilidad"
  EXPECT_EQ(Miembros(), (std::vector<std::wstring>{L"Jefa de Operación", L"Líder Comercial"}));
  // After a move, the current row goes back to 0.
  EXPECT_EQ(f.FilaActual, 0);
  const auto pedidos = Pedidos(L"/" + ruta, "Empresa_Grupo_UsuarioADDUPD");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], R"({"q":"Empresa_Grupo_UsuarioADDUPD","p":[7703,7703]})");
  Seleccionar(3);
  EXPECT_EQ(Miembros(), (std::vector<std::wstring>{L"Carlos Pérez"}));

  // A move the gateway does not take is told, and the member stays where the gateway keeps it.
  NubeLocal::ArmarFalla(L"/" + ruta, L"\"tipo\":\"estado\",\"estado\":500");
  GuionMensajes guion;
  // Row 1 is Carlos, now the only member of "Contabilidad".
  Mover(f, 1, 0);
  NubeLocal::QuitarFalla(L"/" + ruta);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudo mover a Carlos Pérez al grupo 10: Operaciones. Intente nuevamente.");
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(guion.Mostrados()[0].botones, vbExclamation);
  // The refused move leaves Carlos in "Contabilidad".
  EXPECT_EQ(Miembros(), (std::vector<std::wstring>{L"Carlos Pérez"}));
}

TEST_F(GruposTest, RenombrarYRechazos) {
  const std::wstring ruta = L"9521";
  Abrir(7701, 74, ruta);
  GuionMensajes guion;
  EscribirEnCelda(p().grlGrupos, 2, 2, L"Ventas");
  EXPECT_EQ(Menu()[1], L"20: Ventas");
  EscribirEnCelda(p().grlGrupos, 2, 2, L"Operaciones");  // the agency has that name already
  EXPECT_EQ(p().grlGrupos.TextMatrix(2, 2), L"Ventas");
  // A name with | is refused before any request, so it shows its own message and adds no request.
  EscribirEnCelda(p().grlGrupos, 2, 2, L"Mal|Nombre");
  EXPECT_EQ(p().grlGrupos.TextMatrix(2, 2), L"Ventas");
  EscribirEnCelda(p().grlGrupos, 2, 1, L"99");  // the identifier is not saved, so not edited
  EXPECT_EQ(p().grlGrupos.TextMatrix(2, 1), L"20");
  // The first message is the gateway refusing the duplicate name; the second is the local check of
  // the characters.
  ASSERT_EQ(guion.Mostrados().size(), 2u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudo efectuar el cambio");
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(guion.Mostrados()[1].texto, L"El nombre no puede contener los caracteres ~ ni |");
  const auto pedidos = Pedidos(L"/" + ruta, "Empresa_GrupoADDUPD");
  // Two requests: "Ventas" and the refused "Operaciones". The name with | was never sent.
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0], R"({"q":"Empresa_GrupoADDUPD","p":[7402,"Ventas"]})");
  EXPECT_EQ(Menu()[1], L"20: Ventas");
}

TEST_F(GruposTest, EliminarVacioYNoVacioYElMenuSigue) {
  const std::wstring ruta = L"9522";
  frmOptions& f = Abrir(7501, 75, ruta);
  // The answers are consumed in order: Yes to the first confirmation, OK to its error, No to the
  // first Delete key, and Yes to the second.
  GuionMensajes guion({vbYes, vbOK, vbNo, vbYes});
  Seleccionar(1);  // "Operaciones" still has members
  Clic(f.btnDELGrupo);
  ASSERT_EQ(guion.Mostrados().size(), 2u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea eliminar (Operaciones) Grupo");
  EXPECT_EQ(guion.Mostrados()[0].botones, vbYesNo | vbQuestion | vbDefaultButton2);
  EXPECT_EQ(guion.Mostrados()[1].texto,
            L"No se pudieron eliminar (1) Grupo\r\nVerifique que no hayan usuarios en el grupo");
  EXPECT_EQ(guion.Mostrados()[1].titulo, L"Error al Eliminar");
  EXPECT_EQ(p().grlGrupos.Rows(), 4);

  // Move the middle group's only member away, then delete the group with the Delete key.
  Seleccionar(2);
  ASSERT_EQ(Miembros(), (std::vector<std::wstring>{L"Diana López", L"Pedro Inactivo"}));
  // Both moves take row 1 because each move removes the moved member from the list.
  Mover(f, 1, 0);
  Mover(f, 1, 0);
  Seleccionar(2);
  EXPECT_TRUE(Miembros().empty());
  p().grlGrupos.SetFocus();
  Tecla(p().grlGrupos.hWnd(), VK_DELETE);  // answered No
  // The Delete key's confirmation is shown after the key is handled, so the test pumps messages
  // until it appears.
  BombearHasta([&] { return guion.Mostrados().size() == 3; });
  EXPECT_EQ(p().grlGrupos.Rows(), 4);
  Tecla(p().grlGrupos.hWnd(), VK_DELETE);
  BombearHasta([&] { return guion.Mostrados().size() == 4; });
  ASSERT_EQ(guion.Mostrados().size(), 4u);
  EXPECT_EQ(guion.Mostrados()[3].texto, L"Realmente desea eliminar (Comercial) Grupo");
  ASSERT_EQ(p().grlGrupos.Rows(), 3);
  EXPECT_EQ(Menu(), (std::vector<std::wstring>{L"10: Operaciones", L"30: Contabilidad"}));
  const auto borrados = Pedidos(L"/" + ruta, "Empresa_Grupo_DEL");
  // The failed deletion and the successful one both reached the gateway.
  ASSERT_EQ(borrados.size(), 2u);
  EXPECT_EQ(borrados[1], R"({"q":"Empresa_Grupo_DEL","p":["7502"]})");
  // Agency 75 sends no repeat, unlike agency 78 below.
  EXPECT_TRUE(Pedidos(L"/75", "Empresa_Grupo_DEL").empty());  // no "Externo"

  // The second menu item now stands for the former third group.
  Seleccionar(1);
  const long carlos = p().grlUsGrupo.FindRow(L"Carlos Pérez", 1, 1);
  ASSERT_GT(carlos, 0);
  // With "Comercial" gone, menu item 1 is now "30: Contabilidad".
  Mover(f, carlos, 1);
  const auto movidos = Pedidos(L"/" + ruta, "Empresa_Grupo_UsuarioADDUPD");
  ASSERT_EQ(movidos.size(), 3u);
  EXPECT_EQ(movidos[2], R"({"q":"Empresa_Grupo_UsuarioADDUPD","p":[7503,7503]})");

  ASSERT_EQ(guion.Mostrados().size(), 4u) << TextoAUtf8(guion.Mostrados().back().texto);
  // Row 0 is the header, so no group is selected and the delete is refused without asking.
  p().grlGrupos.Row(0);
  Clic(f.btnDELGrupo);
  ASSERT_EQ(guion.Mostrados().size(), 5u);
  EXPECT_EQ(guion.Mostrados()[4].texto, L"No ha seleccionado ningun grupo para Eliminar");
}

// A deletion that the agency repeats on its own path ("Externo").
TEST_F(GruposTest, EliminarEnAgenciaExternaRepite) {
  const std::wstring ruta = L"9523";
  frmOptions& f = Abrir(7801, 78, ruta);
  GuionMensajes guion({vbYes});
  Seleccionar(3);
  Clic(f.btnDELGrupo);
  // The group's row is removed locally.
  EXPECT_EQ(p().grlGrupos.Rows(), 3);
  const auto repeticiones = Pedidos(L"/78", "Empresa_Grupo_DEL");
  ASSERT_EQ(repeticiones.size(), 1u) << "agency 78 is external";
  EXPECT_EQ(repeticiones[0], R"({"q":"Empresa_Grupo_DEL","p":["7803"]})");
}

// The agency's own gateway refuses the repeats: the group is created, then deleted, on the
// program's gateway, and each time the user is told that the agency's copy did not follow.
TEST_F(GruposTest, RepeticionesQueLaAgenciaNoTomaSeDicen) {
  const std::wstring ruta = L"9527";
  frmOptions& f = Abrir(7901, 79, ruta);
  // Only the agency's path /79 fails; the test's own route stays served.
  NubeLocal::ArmarFalla(L"/79", L"\"tipo\":\"estado\",\"estado\":500");
  // OK to the create warning, Yes to the delete confirmation, and OK to the delete warning.
  GuionMensajes guion({vbOK, vbYes, vbOK});
  const VistoDialogo v = CrearConDialogo(f.btnADDGrupo, {L"50"});
  EXPECT_FALSE(v.quedoAbierto) << "created on the program's gateway";
  ASSERT_EQ(p().grlGrupos.TextMatrix(p().grlGrupos.Rows() - 1, 1), L"50");
  Seleccionar(p().grlGrupos.Rows() - 1);
  Clic(f.btnDELGrupo);
  NubeLocal::QuitarFalla(L"/79");
  // After the deletion, the grid is back to a header plus three groups.
  EXPECT_EQ(p().grlGrupos.Rows(), 4) << "deleted on the program's gateway";
  EXPECT_EQ(Pedidos(L"/79", "Empresa_Grupo_ADD").size(), 1u);
  EXPECT_EQ(Pedidos(L"/79", "Empresa_Grupo_DEL").size(), 1u);
  const std::wstring aviso = L", pero no se pudo hacer el mismo cambio en el servidor de la agencia. Comuníquese con soporte.";
  ASSERT_EQ(guion.Mostrados().size(), 3u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"El grupo 50 se creó" + aviso);
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(guion.Mostrados()[2].texto, L"El grupo Grupo 50 se eliminó" + aviso);
  EXPECT_EQ(guion.Mostrados()[2].titulo, L"Error al Eliminar");
}

using NuevoGrupoTest = GruposTest;

TEST_F(NuevoGrupoTest, SoloDigitosCreaYRepiteSiEsExterno) {
  const std::wstring ruta = L"9524";
  frmOptions& f = Abrir(7601, 76, ruta);
  // Letters are filtered out as they are typed, so "4a0b" reaches the box as "40".
  const VistoDialogo v = CrearConDialogo(f.btnADDGrupo, {L"4a0b"});
  EXPECT_TRUE(v.errores.empty());
  EXPECT_EQ(v.caption, L"Identificador (Solo Números)");
  EXPECT_EQ(v.escritos, std::vector<std::wstring>{L"40"});
  ASSERT_EQ(p().grlGrupos.Rows(), 5);
  EXPECT_EQ(p().grlGrupos.TextMatrix(4, 1), L"40");
  EXPECT_EQ(Menu().size(), 4u);
  // Agency 76 repeats the creation on /76 with the same body.
  EXPECT_EQ(Pedidos(L"/" + ruta, "Empresa_Grupo_ADD"), std::vector<std::string>{R"({"q":"Empresa_Grupo_ADD","p":[76,"40"]})"});
  EXPECT_EQ(Pedidos(L"/76", "Empresa_Grupo_ADD"), std::vector<std::string>{R"({"q":"Empresa_Grupo_ADD","p":[76,"40"]})"});

  const VistoDialogo otro = CrearConDialogo(f.btnADDGrupo, {L"40"}, L"paginas_nuevo_grupo");
  // A duplicate id keeps the dialog open with an error.
  EXPECT_EQ(otro.errores, std::vector<std::wstring>{L"El grupo ya existe"});
  EXPECT_TRUE(otro.quedoAbierto);
  // The blank is dropped, so "4 1" is written as "41" and the group is created.
  const VistoDialogo blanco = CrearConDialogo(f.btnADDGrupo, {L"4 1"});  // the blank never reaches the box
  EXPECT_EQ(blanco.escritos, std::vector<std::wstring>{L"41"});
  EXPECT_FALSE(blanco.quedoAbierto);
}

TEST_F(NuevoGrupoTest, SinExternoUnaSolaLlamada) {
  const std::wstring ruta = L"9525";
  frmOptions& f = Abrir(7301, 73, ruta);
  EXPECT_TRUE(CrearConDialogo(f.btnADDGrupo, {L"55"}).errores.empty());
  EXPECT_EQ(p().grlGrupos.TextMatrix(p().grlGrupos.Rows() - 1, 1), L"55");
  EXPECT_EQ(Pedidos(L"/" + ruta, "Empresa_Grupo_ADD").size(), 1u);
  // Agency 73 sends no repeat.
  EXPECT_TRUE(Pedidos(L"/73", "Empresa_Grupo_ADD").empty());
}

}  // namespace

namespace {

// A list that fails: the users and permissions grids end with their header row, the groups
// keep their lines (and the menu), the members of a group are cut to the header.
TEST(ListasQueFallanTest, CadaPaginaComoSuParte) {
  const std::wstring ruta = L"9526";
  frmOptions& f = AbrirPagina(7101, 71, ruta, 3);
  auto& grupos = static_cast<pagGrupos&>(*f.ObjetoPagina(3));
  ASSERT_EQ(grupos.grlGrupos.Rows(), 4);
  ASSERT_GT(grupos.grlUsGrupo.Rows(), 1);
  // Selects the tabs for pages 1 and 2, so the users and permissions pages load before the fault.
  for (long pagina : {1L, 2L}) {
    for (long t = 0; t < f.CantidadPestanas(); ++t)
      if (f.PaginasPestana()[t] == pagina) f.Pestanas()->Seleccionada(t);
  }
  NubeLocal::ArmarFalla(L"/" + ruta, L"\"tipo\":\"estado\",\"estado\":500");
  GuionMensajes guion;
  f.LlenarUsuarios();
  f.ObjetoPagina(2)->Llenar();
  f.LlenarGrupos();
  // Clicking a group reloads its members under the fault, which cuts that grid to the header.
  ClicCelda(grupos.grlGrupos, 2, 1);
  NubeLocal::QuitarFalla(L"/" + ruta);
  EXPECT_EQ(static_cast<pagUsuarios&>(*f.ObjetoPagina(1)).grlUsuarios.Rows(), 1);
  EXPECT_EQ(static_cast<pagPermisos&>(*f.ObjetoPagina(2)).grlPermisos.Rows(), 1);
  EXPECT_EQ(grupos.grlGrupos.Rows(), 4);
  EXPECT_EQ(grupos.mnuGrupo.Count(), 3);
  EXPECT_EQ(grupos.grlUsGrupo.Rows(), 1);
  // The permissions page says its list failed; the users and groups pages stay silent.
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudieron cargar los permisos. Intente nuevamente.");
  // This test has no fixture, so it closes the options window itself.
  CerrarOpciones();
}

}  // namespace
