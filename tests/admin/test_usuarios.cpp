// The users page and the new-user dialog against the local cloud, with real windows.
#include <gtest/gtest.h>

#include "FechaCalendario.h"
#include "PruebaPaginas.h"
#include "Reloj.h"
#include "Texto.h"
#include "frmComboLista.h"
#include "frmNewUser.h"
#include "pagUsuarios.h"

using namespace PruebaVentanas;
using namespace FechaCalendario;

namespace {

using C = pagUsuarios::Col;

// The users page is page 1 of the options form, the same index Abrir passes to AbrirPagina. The
// static_cast does no check, so that index and the pagUsuarios type must stay in step.
pagUsuarios& Pagina(frmOptions& f) { return static_cast<pagUsuarios&>(*f.ObjetoPagina(1)); }

// A fixture that every test opens through Abrir. It keeps the page's grid for g() and FilaDe, and
// records each route made to fail so TearDown can undo it.
class UsuariosTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT. It puts back the default clock that the calendar tests
  // replace, and unloads any list, calendar or new-user window still alive, so the next test
  // starts with no picker open.
  void TearDown() override {
    Reloj::Establecer({});
    if (InstanciaExiste<frmComboLista>()) Instancia<frmComboLista>().Unload();
    if (InstanciaExiste<frmCalendario>()) Instancia<frmCalendario>().Unload();
    if (InstanciaExiste<frmNewUser>()) Instancia<frmNewUser>().Unload();
    // Each route armed by Fallar is cleared here. A test that stops early therefore leaves no
    // failing gateway behind for the tests that share the local cloud.
    for (const std::wstring& r : fallas_) NubeLocal::QuitarFalla(r);
    CerrarOpciones();
  }
  // Opens page 1 for the given user, company and route, and caches the grid. Call it before g() or
  // FilaDe, which dereference g_ without a check.
  frmOptions& Abrir(int32_t usuario, int16_t empresa, const std::wstring& ruta) {
    frmOptions& f = AbrirPagina(usuario, empresa, ruta, 1);
    g_ = &Pagina(f).grlUsuarios;
    return f;
  }
  // Arms a status 500 reply on the route and remembers the route for TearDown. The failure lasts
  // until QuitarFalla runs.
  void Fallar(const std::wstring& ruta) {
    NubeLocal::ArmarFalla(ruta, L"\"tipo\":\"estado\",\"estado\":500");
    fallas_.push_back(ruta);
  }
  Grilla& g() { return *g_; }
  // Rows are looked up by user id rather than by position, so the assertions do not depend on the
  // order in which the gateway lists users.
  long FilaDe(int32_t id) { return g().FindRow(static_cast<long>(id)); }

  // Null until Abrir runs.
  Grilla* g_ = nullptr;
  std::vector<std::wstring> fallas_;
};

TEST_F(UsuariosTest, ListaSinClavesYFiltroPorPalabras) {
  frmOptions& f = Abrir(7101, 71, L"9501");
  pagUsuarios& p = Pagina(f);
  // Seven rows are one header row plus six users. Every loop below starts at row 1 for that
  // reason, and the empty search lists exactly those six ids.
  ASSERT_EQ(g().Rows(), 7);
  // The id column is hidden but still readable. The filter loop reads each visible row's id back
  // from it.
  EXPECT_TRUE(g().ColHidden(C::cId));
  EXPECT_EQ(g().TextMatrix(FilaDe(7103), C::cUsuario), L"carlos71");
  EXPECT_EQ(g().TextoMostrado(FilaDe(7102), C::cTipo), L"Lider");
  EXPECT_EQ(g().TextMatrix(FilaDe(7102), C::cExpira), L"2030-06-30");
  // Only whether a password is the default is kept: the default shows, the others are masked
  // without their length, and no password is held anywhere in the grid.
  EXPECT_EQ(g().TextMatrix(FilaDe(7104), C::cClave), L"80716");
  EXPECT_EQ(g().TextMatrix(FilaDe(7103), C::cClave), L"********");
  EXPECT_EQ(g().TextMatrix(FilaDe(7102), C::cClave), L"********");
  // Both the shown text and the data behind every cell are scanned. A value kept only in CellData
  // would be caught as well as one shown.
  for (long r = 1; r < g().Rows(); ++r)
    for (long c = 0; c < g().Cols(); ++c) {
      EXPECT_EQ(InStr(g().TextMatrix(r, c), L"#71"), 0) << r << " " << c;
      EXPECT_EQ(InStr(CStr(g().CellData(r, c)), L"#71"), 0) << r << " " << c;
    }
  // Any non-zero flag is active ("Activo" -1 comes from older clients).
  EXPECT_EQ(g().ValueMatrix(FilaDe(7104), C::cActivo), -1);
  // The inactive user 7105 reads 0, the only other value the Activo column takes here.
  EXPECT_EQ(g().ValueMatrix(FilaDe(7105), C::cActivo), 0);
  // The own row has no reset picture; the others do.
  EXPECT_FALSE(g().CellPicture(FilaDe(7101), C::cClave));
  EXPECT_TRUE(g().CellPicture(FilaDe(7103), C::cClave));
  EXPECT_TRUE(g().CellPicture(FilaDe(7106), C::cClave));
  GuardarCaptura(f.hWnd(), L"paginas_usuarios");

  // Pairs a search text with the ids expected to stay visible, in grid order.
  struct Caso {
    std::wstring busqueda;
    std::vector<int32_t> visibles;
  } casos[] = {
      {L"comercial LÍDER", {7102}},
      {L"  comercial   líder ", {7102}},
      {L"operación", {7101}},
      {L"admin", {7101, 7106}},  // the role's caption counts as the row's text
      {L"lider 2030", {7102}},
      {L"nadie", {}},
      {L"", {7101, 7102, 7103, 7104, 7105, 7106}},
  };
  // Setting the text only arms tmrBusUser. PasoTimer fires one tick, which filters and switches
  // the timer off. For example, "lider 2030" needs both words somewhere in the row, matching 7102
  // by its role caption and its 2030 date.
  for (const Caso& c : casos) {
    p.txtBusUser.Text(c.busqueda);
    EXPECT_TRUE(f.tmrBusUser.Enabled()) << "the filter waits for the typing to pause";
    PasoTimer(f.tmrBusUser);
    EXPECT_FALSE(f.tmrBusUser.Enabled());
    std::vector<int32_t> visibles;
    for (long r = 1; r < g().Rows(); ++r)
      if (!g().RowHidden(r)) visibles.push_back(CLng(Variant(g().TextMatrix(r, C::cId))));
    EXPECT_EQ(visibles, c.visibles) << TextoAUtf8(c.busqueda);
  }
  p.txtBusUser.Text(L"carlos");
  // The search button filters at once: no PasoTimer comes between the click and the checks.
  Clic(p.btnBusUser);
  EXPECT_FALSE(g().RowHidden(FilaDe(7103)));
  EXPECT_TRUE(g().RowHidden(FilaDe(7102)));
  // Clearing empties the box at once, but the rows reappear only after the timer's tick, hence the
  // PasoTimer before the last check.
  Clic(p.btnClearUsu);
  EXPECT_EQ(p.txtBusUser.Text(), L"");
  PasoTimer(f.tmrBusUser);
  EXPECT_FALSE(g().RowHidden(FilaDe(7102)));
}

// Each committed change sends one Usuario_Editar carrying the whole row. The params are the
// company, the id, the user, an empty string, the name, the role, the active flag and an empty
// string.
TEST_F(UsuariosTest, CadaEdicionEnviaSuFila) {
  const std::wstring ruta = L"9502";
  frmOptions& f = Abrir(7201, 72, ruta);
  GuionMensajes guion;
  const long carlos = FilaDe(7203);

  EscribirEnCelda(g(), carlos, C::cNombre, L"Carlos Andrés");
  auto pedidos = Pedidos(L"/" + ruta, "Usuario_Editar");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], R"({"q":"Usuario_Editar","p":[72,7203,"carlos72","","Carlos Andr\u00E9s",2,-1,""]})");

  EscribirEnCelda(g(), carlos, C::cNombre, L"Carlos Andrés");  // the same text: nothing to send
  EXPECT_EQ(Pedidos(L"/" + ruta, "Usuario_Editar").size(), 1u);

  // The role through its list: an Admin may grant every role.
  ClicCelda(g(), carlos, C::cTipo);
  // F2 on the role cell opens frmComboLista. BombearHasta pumps messages until the list reports
  // itself open, and the stream prints the grid's state if it never does.
  g().SetFocus();
  Tecla(g().hWnd(), VK_F2);
  ASSERT_TRUE(BombearHasta([] { return Instancia<frmComboLista>().Abierta(); })) << g().Editando() << " " << g().Row() << " " << g().Col();
  EXPECT_EQ(g().ColComboList(C::cTipo), L"#1;Aux|#2;User|#3;Lider|#4;Admin");
  AsentarFocoX();
  // Carlos holds role 2 (User), so one Down moves to #3 Lider and Return commits it. The second
  // request then carries 3 followed by the unchanged -1.
  Tecla(Instancia<frmComboLista>().picLista.hWnd(), VK_DOWN);
  Tecla(Instancia<frmComboLista>().picLista.hWnd(), VK_RETURN);
  ASSERT_TRUE(BombearHasta([&] { return !g().Editando(); }));
  EXPECT_EQ(g().TextoMostrado(carlos, C::cTipo), L"Lider");
  pedidos = Pedidos(L"/" + ruta, "Usuario_Editar");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[1].find("s\",3,-1,\""), std::string::npos) << pedidos[1];

  // A click on the Activo cell toggles it and sends at once. Pedro goes from 0 to -1 with his role
  // 2 kept.
  ClicCelda(g(), FilaDe(7205), C::cActivo);
  EXPECT_EQ(g().ValueMatrix(FilaDe(7205), C::cActivo), -1);
  pedidos = Pedidos(L"/" + ruta, "Usuario_Editar");
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(pedidos[2], R"({"q":"Usuario_Editar","p":[72,7205,"pedro72","","Pedro Inactivo",2,-1,""]})");

  // "~" and "|" would break every later reply that carries the name: refused before sending.
  for (const wchar_t* malo : {L"Carlos~A", L"Carlos|*B"}) {
    // Each refused name shows one message and leaves the cell as it was. That gives two messages
    // while the request count stays at 3.
    EscribirEnCelda(g(), carlos, C::cNombre, malo);
    EXPECT_EQ(g().TextMatrix(carlos, C::cNombre), L"Carlos Andrés");
  }
  ASSERT_EQ(guion.Mostrados().size(), 2u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"El nombre no puede contener los caracteres ~ ni |");
  EXPECT_EQ(Pedidos(L"/" + ruta, "Usuario_Editar").size(), 3u);

  // The own row cannot be edited at all.
  ClicCelda(g(), FilaDe(7201), C::cNombre);
  g().SetFocus();
  Tecla(g().hWnd(), VK_F2);
  DoEvents();
  EXPECT_FALSE(g().Editando());
  ClicCelda(g(), FilaDe(7201), C::cActivo);
  EXPECT_EQ(g().ValueMatrix(FilaDe(7201), C::cActivo), -1);

  // A failing call says so, and the cell shows what the gateway holds.
  Fallar(L"/" + ruta);
  // The failed edit shows a critical message and the cell goes back to the last value the gateway
  // accepted.
  EscribirEnCelda(g(), carlos, C::cNombre, L"Carlos Falla");
  ASSERT_EQ(guion.Mostrados().size(), 3u);
  EXPECT_EQ(guion.Mostrados()[2].texto, L"Intente nuevamente");
  EXPECT_EQ(guion.Mostrados()[2].titulo, L"Error al modificar");
  EXPECT_EQ(guion.Mostrados()[2].botones, vbCritical);
  EXPECT_EQ(g().TextMatrix(carlos, C::cNombre), L"Carlos Andrés");
  // The failure is removed before the reload so LlenarUsuarios can reach the gateway.
  NubeLocal::QuitarFalla(L"/" + ruta);

  // The reload proves the gateway stored the earlier edits. The role cell holds the raw value "3",
  // while TextoMostrado gives its caption.
  f.LlenarUsuarios();  // the gateway kept the sent values
  EXPECT_EQ(g().TextMatrix(FilaDe(7203), C::cNombre), L"Carlos Andrés");
  EXPECT_EQ(g().TextMatrix(FilaDe(7203), C::cTipo), L"3");
  EXPECT_EQ(g().ValueMatrix(FilaDe(7205), C::cActivo), -1);
}

// A Lider cannot touch an Admin's row (no edit, no role, no date, no reset) and may grant up to Lider.
TEST_F(UsuariosTest, UnLiderNoTocaFilasDeRolSuperior) {
  const std::wstring ruta = L"9503";
  Abrir(7302, 73, ruta);
  // The script answers Yes to any question, so a reset prompt on the Admin row would go through.
  // None is shown and no request leaves.
  GuionMensajes guion({vbYes});
  const long jefa = FilaDe(7301);
  EXPECT_FALSE(g().CellPicture(jefa, C::cClave));
  EXPECT_FALSE(g().CellPicture(FilaDe(7306), C::cClave));
  EXPECT_TRUE(g().CellPicture(FilaDe(7303), C::cClave));
  // Each way of changing the Admin row is tried in turn: the reset icon, the active flag, the date
  // picker's edge and F2 on the name.
  ClicEn(g(), BordeDerecho(g(), jefa, C::cClave));
  ClicCelda(g(), jefa, C::cActivo);
  ClicEn(g(), BordeDerecho(g(), jefa, C::cExpira));
  ClicCelda(g(), jefa, C::cNombre);
  g().SetFocus();
  Tecla(g().hWnd(), VK_F2);
  DoEvents();
  EXPECT_FALSE(g().Editando());
  // The calendar may never have been created, so its existence is checked before asking whether it
  // is open.
  EXPECT_FALSE(InstanciaExiste<frmCalendario>() && Instancia<frmCalendario>().Abierto());
  EXPECT_EQ(g().ValueMatrix(jefa, C::cActivo), -1);
  EXPECT_TRUE(guion.Mostrados().empty());
  EXPECT_TRUE(Pedidos(L"/" + ruta, "Usuario_Editar").empty());
  EXPECT_TRUE(Pedidos(L"/" + ruta, "ChangePass").empty());

  ClicCelda(g(), FilaDe(7303), C::cTipo);
  g().SetFocus();
  Tecla(g().hWnd(), VK_F2);
  ASSERT_TRUE(BombearHasta([] { return Instancia<frmComboLista>().Abierta(); }));
  // A Lider gets the list cut at its own role.
  EXPECT_EQ(g().ColComboList(C::cTipo), L"#1;Aux|#2;User|#3;Lider");
  AsentarFocoX();
  // Escape closes the list without committing, so no Usuario_Editar is sent.
  Tecla(Instancia<frmComboLista>().picLista.hWnd(), VK_ESCAPE);
  ASSERT_TRUE(BombearHasta([&] { return !g().Editando(); }));
  // Once the list is gone the Admin rows show their role again.
  const POINT p = CentroCelda(g(), jefa, C::cNombre);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(g().TextoMostrado(jefa, C::cTipo), L"Admin");
}

TEST_F(UsuariosTest, ReinicioDeClavePreguntaYEnvia) {
  const std::wstring ruta = L"9504";
  Abrir(7401, 74, ruta);
  const long carlos = FilaDe(7403);
  // The hot spot is the right edge of the password cell. The pointer turns to a hand only there
  // and back to an arrow over the text.
  const POINT icono = BordeDerecho(g(), carlos, C::cClave);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(icono.x, icono.y));
  EXPECT_EQ(g().MousePointer(), flexHand);
  const POINT texto = CentroCelda(g(), carlos, C::cClave);
  SendMessageW(g().hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(texto.x, texto.y));
  EXPECT_EQ(g().MousePointer(), flexArrow);
  {
    // Answering No ends the reset with only the question shown and nothing sent.
    GuionMensajes guion({vbNo});
    ClicEn(g(), icono);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea reiniciar la contraseña a este usuario?");
    EXPECT_EQ(guion.Mostrados()[0].botones, vbYesNo | vbQuestion);
    EXPECT_TRUE(Pedidos(L"/" + ruta, "ChangePass").empty());
  }
  {
    GuionMensajes guion({vbYes});
    ClicEn(g(), texto);  // the text of the cell is no hot spot
    EXPECT_TRUE(guion.Mostrados().empty());
    ClicEn(g(), icono);
    // With Yes the script records two messages: the question, then the completion naming the user
    // and the default password.
    ASSERT_EQ(guion.Mostrados().size(), 2u);
    EXPECT_EQ(guion.Mostrados()[1].texto, L"Se reestablecio la contraseña por defecto (80716) a: \r\nCarlos Pérez");
    EXPECT_EQ(guion.Mostrados()[1].titulo, L"Proceso completado");
    const auto pedidos = Pedidos(L"/" + ruta, "ChangePass");
    ASSERT_EQ(pedidos.size(), 1u);
    // ChangePass carries only the user id and the default password.
    EXPECT_EQ(pedidos[0], R"({"q":"ChangePass","p":[7403,"80716"]})");
    // The own row has no hot spot.
    ClicEn(g(), BordeDerecho(g(), FilaDe(7401), C::cClave));
    EXPECT_EQ(guion.Mostrados().size(), 2u);
  }
  EXPECT_EQ(g().TextMatrix(carlos, C::cClave), L"********");  // the grid is not reloaded
  // After a reload the reset user's password shows unmasked as the default, and the expiry reads
  // today.
  Instancia<frmOptions>().LlenarUsuarios();
  EXPECT_EQ(g().TextMatrix(FilaDe(7403), C::cClave), L"80716");
  EXPECT_EQ(g().TextMatrix(FilaDe(7403), C::cExpira), FechaATexto(Hoy()));
}

TEST_F(UsuariosTest, VigenciaConElCalendario) {
  const std::wstring ruta = L"9505";
  Abrir(7501, 75, ruta);
  GuionMensajes guion;
  frmCalendario& cal = Instancia<frmCalendario>();
  const long lider = FilaDe(7502);
  // A reopening right after a close is taken for the closing click: the clock passes that
  // guard before each opening.
  uint64_t adelanto = 0;
  // The fake clock adds adelanto to the real tick count without replacing the sleep. Each abrir
  // adds 1000 ms first, so every opening looks far enough from the last close.
  Reloj::Establecer({.milisegundos = [&] { return GetTickCount64() + adelanto; }, .dormir = nullptr});
  auto abrir = [&] {
    adelanto += 1000;
    ClicEn(g(), BordeDerecho(g(), lider, C::cExpira));
    // The wait is given 2000 as its limit rather than the default.
    const bool abierto = BombearHasta([&] { return cal.Abierto(); }, 2000);
    AsentarFocoX();
    return abierto;
  };
  ASSERT_TRUE(abrir());
  // The picker opens on the stored date. Right moves one day, 2030-06-30 to 2030-07-01, and Return
  // saves it.
  EXPECT_EQ(FechaATexto(cal.FechaSeleccionada()), L"2030-06-30");
  Tecla(cal.picCal.hWnd(), VK_RIGHT);
  Tecla(cal.picCal.hWnd(), VK_RETURN);
  ASSERT_TRUE(BombearHasta([&] { return !cal.Abierto(); }));
  EXPECT_EQ(g().TextMatrix(lider, C::cExpira), L"2030-07-01");

  ASSERT_TRUE(abrir());
  // Clearing the date empties the cell and sends null instead of a date string.
  SendMessageW(cal.picCal.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 330));  // "Sin fecha"
  SendMessageW(cal.picCal.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 330));
  ASSERT_TRUE(BombearHasta([&] { return !cal.Abierto(); }));
  EXPECT_EQ(g().TextMatrix(lider, C::cExpira), L"");

  const auto pedidos = Pedidos(L"/" + ruta, "VigenciaUPD");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0], R"({"q":"VigenciaUPD","p":[7502,"2030-07-01"]})");
  EXPECT_EQ(pedidos[1], R"({"q":"VigenciaUPD","p":[7502,null]})");

  Fallar(L"/" + ruta);  // a failure is told, and the cell keeps the stored date
  ASSERT_TRUE(abrir());
  // With the route failing, Return picks a date but the cell keeps the stored empty value. The
  // exclamation message names the user by name.
  Tecla(cal.picCal.hWnd(), VK_RETURN);
  ASSERT_TRUE(BombearHasta([&] { return !cal.Abierto(); }));
  EXPECT_EQ(g().TextMatrix(lider, C::cExpira), L"");
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudo guardar la fecha de expiración de Líder Comercial. Intente nuevamente.");
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(guion.Mostrados()[0].botones, vbExclamation);
}

// Alt+F4 on the picker destroys it; the next "Expira" edit opens a new one and saves its date.
TEST_F(UsuariosTest, VigenciaTrasCerrarElCalendarioConAltF4) {
  const std::wstring ruta = L"9506";
  Abrir(7001, 70, ruta);
  GuionMensajes guion;
  const long lider = FilaDe(7002);
  uint64_t adelanto = 0;
  Reloj::Establecer({.milisegundos = [&] { return GetTickCount64() + adelanto; }, .dormir = nullptr});
  auto abrir = [&] {
    adelanto += 1000;
    ClicEn(g(), BordeDerecho(g(), lider, C::cExpira));
    const bool abierto =
        BombearHasta([&] { return InstanciaExiste<frmCalendario>() && Instancia<frmCalendario>().Abierto(); }, 2000);
    AsentarFocoX();
    return abierto;
  };
  ASSERT_TRUE(abrir());
  // SC_CLOSE is what Alt+F4 sends. The wait is for the instance to cease existing, not merely to
  // hide.
  SendMessageW(Instancia<frmCalendario>().hWnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(BombearHasta([] { return !InstanciaExiste<frmCalendario>(); }));
  DoEvents();  // frees the closed picker's object, now that no handler of it runs

  ASSERT_TRUE(abrir());
  // The reference is taken only after reopening, because the first picker's object is gone. A
  // reference kept from before the close would not point at the new window.
  frmCalendario& cal = Instancia<frmCalendario>();
  GuardarCaptura(cal.hWnd(), L"usuarios_calendario_tras_altf4");
  Tecla(cal.picCal.hWnd(), VK_RIGHT);
  Tecla(cal.picCal.hWnd(), VK_RETURN);
  ASSERT_TRUE(BombearHasta([&] { return !cal.Abierto(); }));
  EXPECT_EQ(g().TextMatrix(lider, C::cExpira), L"2030-07-01");
  const auto pedidos = Pedidos(L"/" + ruta, "VigenciaUPD");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], R"({"q":"VigenciaUPD","p":[7002,"2030-07-01"]})");
  EXPECT_TRUE(guion.Mostrados().empty());
}

// The dialog is modal: each step runs from its message loop.
using NuevoUsuarioTest = UsuariosTest;

// CrearConDialogo types each name in turn into the modal dialog and records every error shown.
// "abcd" is too short at 4 letters; "abcde " is refused for its trailing space, so names are not
// trimmed; "nuevo74" is the first one accepted and closes the dialog.
TEST_F(NuevoUsuarioTest, ValidaCreaYRecargaLaPagina) {
  const std::wstring ruta = L"9506";
  frmOptions& f = Abrir(7401, 74, ruta);
  const VistoDialogo v = CrearConDialogo(f.btnAddUser, {L"abcd", L"con blanco", L"abcde ", L"mal~nombre", L"abcd|e", L"nuevo74"});
  EXPECT_EQ(v.caption, L"Probar nombre de usuario");
  const std::vector<std::wstring> esperados{L"El usuario minimo 5 letras", L"El usuario no puede contener espacios",
                                            L"El usuario no puede contener espacios",
                                            L"El nombre no puede contener los caracteres ~ ni |",
                                            L"El nombre no puede contener los caracteres ~ ni |"};
  EXPECT_EQ(v.errores, esperados);
  EXPECT_FALSE(v.quedoAbierto);
  // Searched by name in the user column from row 1, since the new id is not known beforehand.
  const long nuevo = g().FindRow(L"nuevo74", 1, C::cUsuario);
  ASSERT_GT(nuevo, 0) << "the dialog reloaded the page";
  EXPECT_EQ(g().TextMatrix(nuevo, C::cClave), L"80716");
  EXPECT_EQ(g().TextMatrix(nuevo, C::cExpira), FechaATexto(Hoy()));
  const auto pedidos = Pedidos(L"/" + ruta, "Usuario_Agregar");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], R"({"q":"Usuario_Agregar","p":[74,"nuevo74"]})");
  // Company 74 does not repeat the creation on its own route.
  EXPECT_TRUE(Pedidos(L"/74", "Usuario_Agregar_Externo").empty());

  // "NUEVO74" clashes with "nuevo74", so the existing-user check ignores case. The dialog stays
  // open, and its window is captured under the given name.
  const VistoDialogo otra = CrearConDialogo(f.btnAddUser, {L"NUEVO74"}, L"paginas_nuevo_usuario");
  EXPECT_EQ(otra.errores, std::vector<std::wstring>{L"El usuario ya existe"});
  EXPECT_TRUE(otra.quedoAbierto);

  Fallar(L"/" + ruta);
  const VistoDialogo caida = CrearConDialogo(f.btnAddUser, {L"otro74"});
  // A failing gateway shows one creation error in the dialog.
  EXPECT_EQ(caida.errores, std::vector<std::wstring>{L"No se pudo crear el usuario"});
}

// For company 76 each creation is repeated on route /76. The repeat carries the company, the name
// and the id the main gateway gave, read back from the reloaded grid.
TEST_F(NuevoUsuarioTest, AgenciaExternaRepiteEnSuRuta) {
  const std::wstring ruta = L"9507";
  frmOptions& f = Abrir(7601, 76, ruta);
  const VistoDialogo v = CrearConDialogo(f.btnAddUser, {L"externo76"});
  EXPECT_TRUE(v.errores.empty());
  const long nuevo = g().FindRow(L"externo76", 1, C::cUsuario);
  ASSERT_GT(nuevo, 0);
  const auto repeticiones = Pedidos(L"/76", "Usuario_Agregar_Externo");
  ASSERT_EQ(repeticiones.size(), 1u);
  EXPECT_EQ(repeticiones[0],
            R"({"q":"Usuario_Agregar_Externo","p":[76,"externo76",")" + TextoAUtf8(g().TextMatrix(nuevo, C::cId)) + "\"]}");

  // The agency's own gateway refuses the repeat: the user stands, and the user is told.
  Fallar(L"/76");
  // Only /76 fails here: the main gateway still creates the user and the dialog closes. The repeat
  // count reaches 2, and one exclamation message reports the half-done change.
  GuionMensajes guion;
  const VistoDialogo rechazada = CrearConDialogo(f.btnAddUser, {L"externo76b"});
  EXPECT_FALSE(rechazada.quedoAbierto);
  EXPECT_GT(g().FindRow(L"externo76b", 1, C::cUsuario), 0) << "the page lists the user the gateway created";
  EXPECT_EQ(Pedidos(L"/76", "Usuario_Agregar_Externo").size(), 2u);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto,
            L"El usuario externo76b se creó, pero no se pudo hacer el mismo cambio en el servidor de la agencia. "
            L"Comuníquese con soporte.");
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(guion.Mostrados()[0].botones, vbExclamation);
}

}  // namespace
