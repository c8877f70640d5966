// Every reply the administration pages read, served by the local cloud in each bad shape: no
// run-time error box, the window stays, the user who acted is told in Spanish, and nothing is
// shown as saved that the reply did not confirm as each action counts it. Agency 70 (users
// 7001-7006) and agencies 2601 on belong to these tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApoyoPaginas.h"
#include "FormasRespuesta.h"
#include "PruebaPaginas.h"
#include "Texto.h"
#include "frmSeguimiento.h"
#include "frmTexto.h"
#include "pagGrupos.h"
#include "pagPermisos.h"
#include "pagTarifas.h"
#include "pagTextos.h"
#include "pagUsuarios.h"

using namespace PruebaVentanas;

namespace {

using Forma = FormaRespuesta;

int Armar(const std::wstring& ruta, const std::wstring& accion, const Forma& forma) {
  return NubeLocal::ArmarFalla(ruta, FallaDeAccion(forma, accion));
}

// In some shapes a page does what it would do with the gateway's own reply (an empty list, a
// done action): only the served fault shows that the shape reached it.
void Servida(int falla) { EXPECT_GT(NubeLocal::VecesServida(falla), 0u) << "the page got the reply in this shape"; }

// No message box is a run-time error's.
void SinErrorDeEjecucion(const GuionMensajes& guion) {
  for (const MensajeMostrado& m : guion.Mostrados()) EXPECT_EQ(m.texto.find(L"Run-time error"), std::wstring::npos);
}

// The one message a failure shows: Spanish words of the system, not a run-time error's.
void UnMensaje(const GuionMensajes& guion, const std::wstring& contiene) {
  SinErrorDeEjecucion(guion);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_NE(guion.Mostrados()[0].texto.find(contiene), std::wstring::npos) << TextoAUtf8(guion.Mostrados()[0].texto);
}

// Whether the grid shows rows and every row's id reads as a number.
bool TodosLosIdsSonNumeros(const Grilla& g) {
  if (g.Rows() < 2) return false;
  for (long r = 1; r < g.Rows(); ++r)
    if (!IsNumeric(Variant(g.TextMatrix(r, 0)))) return false;
  return true;
}

// A list served as a table with rows tells once of the rows it left out; in any other shape it
// says nothing (as the users and groups pages do when their list fails).
void AvisoDeLista(const GuionMensajes& guion, const Forma& forma, const std::wstring& que) {
  if (forma.esTabla && !forma.sinFilas) {
    UnMensaje(guion, que);
    return;
  }
  SinErrorDeEjecucion(guion);
  EXPECT_TRUE(guion.Mostrados().empty());
}

void Reentrar(frmOptions& f, long pagina) {
  f.Pestanas()->Seleccionada(0);
  for (long t = 0; t < f.CantidadPestanas(); ++t)
    if (f.PaginasPestana()[t] == pagina) f.Pestanas()->Seleccionada(t);
}

class RespuestasAdminTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!ruta_.empty()) NubeLocal::QuitarFalla(ruta_[0] == L'/' ? ruta_ : L"/" + ruta_);
    for (Form* d : {static_cast<Form*>(InstanciaExiste<frmTexto>() ? &Instancia<frmTexto>() : nullptr),
                    static_cast<Form*>(InstanciaExiste<frmSeguimiento>() ? &Instancia<frmSeguimiento>() : nullptr)})
      if (d && d->Loaded()) d->Unload();
    CerrarOpciones();
  }
  frmOptions& Opciones() { return Instancia<frmOptions>(); }
  bool VentanaSigue() { return InstanciaExiste<frmOptions>() && Opciones().Loaded() && Opciones().Visible(); }

  std::wstring ruta_;
};

TEST_F(RespuestasAdminTest, TextsListInEveryShape) {
  int16_t agencia = 2601;
  const std::vector<std::wstring> columnas{L"ID_Tipo", L"Nombre", L"Campo", L"Clase", L"Modulo"};
  const std::vector<std::wstring> fila{L"12", L"Aduana", L"x", L"1", L"0"};
  for (const Forma& forma : FormasRespuesta(columnas, fila)) {
    SCOPED_TRACE(forma.nombre);
    pagTextos& p = static_cast<pagTextos&>(AbrirPagina(agencia, 4));
    ruta_ = L"/" + std::to_wstring(agencia++);
    int falla = 0;
    if (forma.idMalo.empty()) {
      falla = Armar(ruta_, L"Textos_Listar", forma);
    } else {
      // Beside a row that reads, so that what the page shows can be judged.
      std::vector<std::wstring> mala = fila;
      mala[0] = forma.idMalo;
      falla = NubeLocal::ArmarFalla(ruta_, FallaDeTabla(columnas, {fila, mala}) + L",\"accion\":\"Textos_Listar\"");
    }
    GuionMensajes guion;
    Reentrar(Opciones(), 4);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    if (forma.sinFilas) {
      SinErrorDeEjecucion(guion);
      EXPECT_TRUE(guion.Mostrados().empty());
      EXPECT_EQ(p.grlADD.Rows() + p.grlSeg.Rows(), 2);
    } else if (!forma.idMalo.empty()) {
      UnMensaje(guion, L"los textos");
      EXPECT_TRUE(TodosLosIdsSonNumeros(p.grlADD));
      EXPECT_EQ(p.grlADD.Rows(), 2) << "the row that reads, without the other";
      EXPECT_EQ(p.grlSeg.Rows(), 1);
    } else {
      UnMensaje(guion, L"los textos");
      if (forma.esTabla) {
        EXPECT_EQ(p.grlADD.Rows() + p.grlSeg.Rows(), 2);  // no phantom row
      }
    }
    if (forma.nombre == "id no numérico") GuardarCaptura(Opciones().hWnd(), L"respuestas_textos_id_no_numerico");
    NubeLocal::QuitarFalla(ruta_);
    CerrarOpciones();
  }
}

TEST_F(RespuestasAdminTest, TariffsListInEveryShape) {
  int16_t agencia = 2621;
  for (const Forma& forma :
       FormasRespuesta({L"ID_Tarifa", L"Nombre", L"Valor", L"Moneda"}, {L"12", L"Aduana", L"10", L"COP"})) {
    SCOPED_TRACE(forma.nombre);
    pagTarifas& p = static_cast<pagTarifas&>(AbrirPagina(agencia, 5));
    ruta_ = L"/" + std::to_wstring(agencia++);
    const int falla = Armar(ruta_, L"Tarifa_Listar", forma);
    GuionMensajes guion;
    Reentrar(Opciones(), 5);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    EXPECT_EQ(p.grlTarifa.Rows(), 1);
    if (forma.sinFilas) {
      EXPECT_TRUE(guion.Mostrados().empty());
    } else {
      UnMensaje(guion, L"las tarifas");
    }
    NubeLocal::QuitarFalla(ruta_);
    CerrarOpciones();
  }
}

// Deleting a text, a follow-up and a tariff: a call that succeeded and does not refuse removes
// the row and says nothing more; any other reply keeps the row and the failure is counted.
TEST_F(RespuestasAdminTest, DeletionsInEveryShape) {
  pagTextos& textos = static_cast<pagTextos&>(AbrirPagina(2641, 4));
  ruta_ = L"/2641";
  struct Borrado {
    const wchar_t* accion;
    Grilla& grilla;
    Boton& boton;
    const wchar_t* sustantivo;
  } borrados[] = {{L"Textos_DEL", textos.grlADD, textos.btnDELText, L"Textos"},
                  {L"Seguimientos_DEL", textos.grlSeg, textos.btnDELSeg, L"Seguimientos"}};
  for (const Borrado& b : borrados) {
    for (const Forma& forma : FormasDeAccion()) {
      SCOPED_TRACE(TextoAUtf8(b.accion) + " " + forma.nombre);
      const long filas = b.grilla.Rows();
      for (long r = 1; r < filas; ++r) b.grilla.RowSelected(r, r == 1);
      const std::wstring nombre = b.grilla.TextMatrix(1, 1);
      const int falla = Armar(ruta_, b.accion, forma);
      GuionMensajes guion({vbYes});
      Clic(b.boton);
      Servida(falla);
      EXPECT_TRUE(VentanaSigue());
      SinErrorDeEjecucion(guion);
      if (AccionHechaEn(forma, false)) {
        EXPECT_EQ(guion.Mostrados().size(), 1u);  // the question only
        EXPECT_EQ(b.grilla.Rows(), filas - 1);
        Reentrar(Opciones(), 4);  // the fault stood in for the gateway: the row is still stored
        continue;
      }
      ASSERT_EQ(guion.Mostrados().size(), 2u);
      EXPECT_EQ(guion.Mostrados()[1].texto, L"No se pudieron eliminar (1) " + std::wstring(b.sustantivo) + L":\r\n" + nombre);
      EXPECT_EQ(b.grilla.Rows(), filas);
    }
  }
  NubeLocal::QuitarFalla(ruta_);
  CerrarOpciones();

  pagTarifas& tarifas = static_cast<pagTarifas&>(AbrirPagina(2642, 5));
  ruta_ = L"/2642";
  for (const Forma& forma : FormasDeAccion()) {
    SCOPED_TRACE(forma.nombre);
    for (long r = 1; r < tarifas.grlTarifa.Rows(); ++r) tarifas.grlTarifa.RowSelected(r, r == 1);
    const std::wstring nombre = tarifas.grlTarifa.TextMatrix(1, 1);
    const int falla = Armar(ruta_, L"Tarifas_DEL", forma);
    GuionMensajes guion({vbYes});
    Clic(tarifas.btnDELTar);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    SinErrorDeEjecucion(guion);
    if (AccionHechaEn(forma, false)) {
      EXPECT_EQ(guion.Mostrados().size(), 1u);
      EXPECT_EQ(tarifas.grlTarifa.Rows(), 3);
      Reentrar(Opciones(), 5);
      continue;
    }
    ASSERT_EQ(guion.Mostrados().size(), 2u);
    EXPECT_EQ(guion.Mostrados()[1].texto, L"No se pudieron eliminar (1) Tarifas:\r\n" + nombre);
    EXPECT_EQ(tarifas.grlTarifa.Rows(), 4);
  }
}

// Saving a text or a follow-up. A text is saved when the call succeeded with a row that does
// not refuse: the editor closes and the page reloads its list. A follow-up is saved only on
// "Res" "OK". On any other reply the editor stays open with what was typed and the page shows
// no new row.
TEST_F(RespuestasAdminTest, EditorSavesInEveryShape) {
  pagTextos& p = static_cast<pagTextos&>(AbrirPagina(2643, 4));
  ruta_ = L"/2643";
  for (const Forma& forma : FormasDeAccion()) {
    SCOPED_TRACE(forma.nombre);
    const int falla = Armar(ruta_, L"Addon_ADDUPD", forma);
    const int listas = Contar(CuerposEnviados(ruta_), "\"q\":\"Textos_Listar\"");
    GuionMensajes guion;
    bool abierto = false;
    frmTexto& t = Instancia<frmTexto>();
    AlMostrarse(t, [&] {
      t.txtNombre.Text(L"Aduana");
      Clic(t.btnSave);
      abierto = InstanciaExiste<frmTexto>() && Instancia<frmTexto>().Loaded();
      if (!abierto) return;
      abierto = t.Visible() && t.txtNombre.Text() == L"Aduana";
      if (forma.nombre == "500") GuardarCaptura(t.hWnd(), L"respuestas_editor_texto_500");
      Clic(t.btnCancel);
    });
    Clic(p.btnADDText);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    EXPECT_EQ(p.grlADD.FindRow(L"Aduana", 1, 1), -1);  // the fault stood in for the gateway
    if (AccionHechaEn(forma, true)) {
      EXPECT_FALSE(abierto);
      SinErrorDeEjecucion(guion);
      EXPECT_TRUE(guion.Mostrados().empty());
      EXPECT_EQ(Contar(CuerposEnviados(ruta_), "\"q\":\"Textos_Listar\""), listas + 1) << "the page reloaded";
      continue;
    }
    EXPECT_TRUE(abierto);
    UnMensaje(guion, L"No se pudo guardar el texto");
  }
  for (const Forma& forma : FormasDeAccion()) {
    SCOPED_TRACE(forma.nombre);
    const int falla = Armar(ruta_, L"Seguimiento_ADDUPD", forma);
    GuionMensajes guion;
    bool abierto = false;
    frmSeguimiento& s = Instancia<frmSeguimiento>();
    AlMostrarse(s, [&] {
      s.txtSeg.Text(L"Revisión");
      Clic(s.btnSave);
      abierto = s.Visible() && s.txtSeg.Text() == L"Revisión";
      Clic(s.btnCancel);
    });
    Clic(p.btnADDSeg);
    Servida(falla);
    EXPECT_TRUE(abierto);
    EXPECT_TRUE(VentanaSigue());
    UnMensaje(guion, L"No se pudo guardar el seguimiento");
    EXPECT_EQ(p.grlSeg.FindRow(L"Revisión", 1, 1), -1);
  }
}

TEST_F(RespuestasAdminTest, PermissionsListInEveryShape) {
  ruta_ = L"9601";
  frmOptions& f = AbrirPagina(7001, 70, ruta_, 2);
  Grilla& g = static_cast<pagPermisos&>(*f.ObjetoPagina(2)).grlPermisos;
  for (const Forma& forma :
       FormasRespuesta({L"ID_Usuario", L"Nombre", L"Aplicaciones"}, {L"7003", L"Carlos", L"100000000000000"})) {
    SCOPED_TRACE(forma.nombre);
    const int falla = Armar(L"/" + ruta_, L"Usuario_Permisos_ListarTB", forma);
    GuionMensajes guion;
    Reentrar(f, 2);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    EXPECT_EQ(g.Rows(), 1);
    if (forma.sinFilas) {
      EXPECT_TRUE(guion.Mostrados().empty());
    } else {
      UnMensaje(guion, L"los permisos");
    }
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
}

// The users list: a row whose id does not read is left out and counted; a list that fails
// leaves the grid empty without a message, as an empty list does.
TEST_F(RespuestasAdminTest, UsersListInEveryShape) {
  ruta_ = L"9604";
  frmOptions& f = AbrirPagina(7001, 70, ruta_, 1);
  Grilla& g = static_cast<pagUsuarios&>(*f.ObjetoPagina(1)).grlUsuarios;
  for (const Forma& forma :
       FormasRespuesta({L"ID_Usuario", L"nameUser", L"Nombre", L"Pass", L"Admin", L"Expira", L"Activo"},
                       {L"7003", L"carlos70", L"Carlos Pérez", L"x", L"2", L"", L"1"})) {
    SCOPED_TRACE(forma.nombre);
    const int falla = Armar(L"/" + ruta_, L"Usuario_Listar", forma);
    GuionMensajes guion;
    Reentrar(f, 1);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    EXPECT_EQ(g.Rows(), 1);
    AvisoDeLista(guion, forma, L"los usuarios");
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
}

// A listed user whose role does not read counts as above the signed-in Lider's own: the row is
// shown, but it has no reset picture and none of its cells can be edited.
TEST_F(RespuestasAdminTest, UnreadableRolesCannotBeTouched) {
  ruta_ = L"9605";
  frmOptions& f = AbrirPagina(7002, 70, ruta_, 1);
  Grilla& g = static_cast<pagUsuarios&>(*f.ObjetoPagina(1)).grlUsuarios;
  const std::vector<std::wstring> columnas{L"ID_Usuario", L"nameUser", L"Nombre", L"Pass",
                                           L"Admin",      L"Expira",   L"Activo"};
  for (const std::wstring rol : {L"abc", L"", L"-1", L"3.6", L"40000"}) {
    SCOPED_TRACE(TextoAUtf8(rol));
    const int falla = NubeLocal::ArmarFalla(
        L"/" + ruta_, FallaDeTabla(columnas, {{L"7002", L"lider70", L"Líder Comercial", L"x", L"3", L"", L"1"},
                                              {L"7003", L"carlos70", L"Carlos Pérez", L"x", rol, L"", L"1"},
                                              {L"7004", L"diana70", L"Diana López", L"x", L"1", L"", L"1"}}) +
                          L",\"accion\":\"Usuario_Listar\"");
    GuionMensajes guion({vbYes});
    Reentrar(f, 1);
    Servida(falla);
    ASSERT_EQ(g.Rows(), 4);
    const long carlos = g.FindRow(7003L), diana = g.FindRow(7004L);
    ASSERT_GT(carlos, 0);
    EXPECT_FALSE(g.CellPicture(carlos, pagUsuarios::cClave));
    EXPECT_TRUE(g.CellPicture(diana, pagUsuarios::cClave));
    ClicEn(g, BordeDerecho(g, carlos, pagUsuarios::cClave));
    ClicCelda(g, carlos, pagUsuarios::cActivo);
    ClicCelda(g, carlos, pagUsuarios::cNombre);
    g.SetFocus();
    Tecla(g.hWnd(), VK_F2);
    DoEvents();
    EXPECT_FALSE(g.Editando());
    EXPECT_TRUE(guion.Mostrados().empty());
    EXPECT_TRUE(Pedidos(L"/" + ruta_, "Usuario_Editar").empty());
    EXPECT_TRUE(Pedidos(L"/" + ruta_, "ChangePass").empty());
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
}

// The groups list and a group's members: a row whose id does not read is left out and counted.
// A failed groups list keeps the lines the grid had; failed members are cut to the header.
TEST_F(RespuestasAdminTest, GroupsAndMembersListsInEveryShape) {
  ruta_ = L"9606";
  frmOptions& f = AbrirPagina(7001, 70, ruta_, 3);
  pagGrupos& p = static_cast<pagGrupos&>(*f.ObjetoPagina(3));
  ASSERT_GT(p.grlGrupos.Rows(), 1);
  ASSERT_GT(p.grlUsGrupo.Rows(), 1);
  for (const Forma& forma : FormasRespuesta({L"ID_Grupo", L"Identificador", L"Nombre"}, {L"5", L"10", L"Norte"})) {
    SCOPED_TRACE("grupos " + forma.nombre);
    NubeLocal::QuitarFalla(L"/" + ruta_);
    Reentrar(f, 3);
    const long antes = p.grlGrupos.Rows();
    const int falla = Armar(L"/" + ruta_, L"Empresa_Grupo_Listar", forma);
    GuionMensajes guion;
    Reentrar(f, 3);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    if (!forma.esTabla) {
      EXPECT_EQ(p.grlGrupos.Rows(), antes);
      SinErrorDeEjecucion(guion);
      EXPECT_TRUE(guion.Mostrados().empty());
      continue;
    }
    EXPECT_EQ(p.grlGrupos.Rows(), 1);
    EXPECT_EQ(p.grlUsGrupo.Rows(), 1);
    if (forma.sinFilas) {
      EXPECT_TRUE(guion.Mostrados().empty());
    } else {
      UnMensaje(guion, L"los grupos");
    }
    if (forma.nombre == "id negativo") GuardarCaptura(f.hWnd(), L"respuestas_grupos_id_negativo");
  }
  for (const Forma& forma : FormasRespuesta({L"ID_Usuario", L"Nombre"}, {L"7003", L"Carlos Pérez"})) {
    SCOPED_TRACE("miembros " + forma.nombre);
    const int falla = Armar(L"/" + ruta_, L"Empresa_Grupo_Usuario_Listar", forma);
    GuionMensajes guion;
    Reentrar(f, 3);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    EXPECT_GT(p.grlGrupos.Rows(), 1);
    EXPECT_EQ(p.grlUsGrupo.Rows(), 1);
    AvisoDeLista(guion, forma, L"los usuarios del grupo");
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
}

// A box whose change the gateway stored stays as ticked; one whose change was not stored is put
// back, and the user is told.
TEST_F(RespuestasAdminTest, PermissionSavesInEveryShape) {
  ruta_ = L"9602";
  frmOptions& f = AbrirPagina(7001, 70, ruta_, 2);
  Grilla& g = static_cast<pagPermisos&>(*f.ObjetoPagina(2)).grlPermisos;
  const double antes = g.ValueMatrix(g.FindRow(7003L), 3);
  for (const Forma& forma : FormasDeAccion()) {
    SCOPED_TRACE(forma.nombre);
    const long carlos = g.FindRow(7003L);
    ASSERT_GT(carlos, 0);
    const int falla = Armar(L"/" + ruta_, L"Usuario_Permisos_UPD_TB", forma);
    GuionMensajes guion;
    ClicCelda(g, carlos, 3);
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    if (AccionHechaEn(forma, false)) {
      SinErrorDeEjecucion(guion);
      EXPECT_TRUE(guion.Mostrados().empty());
      EXPECT_NE(g.ValueMatrix(carlos, 3), antes);
      Reentrar(f, 2);  // the fault stood in for the gateway: back to the stored state
      continue;
    }
    UnMensaje(guion, L"No se pudieron guardar los permisos de Carlos Pérez");
    EXPECT_EQ(g.ValueMatrix(carlos, 3), antes);
    if (forma.nombre == "rechazo en Res") GuardarCaptura(f.hWnd(), L"respuestas_permisos_rechazo");
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
  Reentrar(f, 2);  // the stored state: nothing changed
  EXPECT_EQ(g.ValueMatrix(g.FindRow(7003L), 3), antes);
}

// A password reset is done when the call succeeded with a row that does not refuse; a refused or
// failed one is reported, never as done.
TEST_F(RespuestasAdminTest, PasswordResetsInEveryShape) {
  ruta_ = L"9603";
  frmOptions& f = AbrirPagina(7001, 70, ruta_, 1);
  Grilla& g = static_cast<pagUsuarios&>(*f.ObjetoPagina(1)).grlUsuarios;
  const long carlos = g.FindRow(7003L);
  ASSERT_GT(carlos, 0);
  for (const Forma& forma : FormasDeAccion()) {
    SCOPED_TRACE(forma.nombre);
    const int falla = Armar(L"/" + ruta_, L"ChangePass", forma);
    GuionMensajes guion({vbYes});
    ClicEn(g, BordeDerecho(g, carlos, pagUsuarios::cClave));
    Servida(falla);
    EXPECT_TRUE(VentanaSigue());
    SinErrorDeEjecucion(guion);
    ASSERT_EQ(guion.Mostrados().size(), 2u);
    if (AccionHechaEn(forma, true)) {
      EXPECT_EQ(guion.Mostrados()[1].texto, L"Se reestablecio la contraseña por defecto (80716) a: \r\nCarlos Pérez");
      EXPECT_EQ(guion.Mostrados()[1].titulo, L"Proceso completado");
      continue;
    }
    EXPECT_EQ(guion.Mostrados()[1].texto,
              L"No se pudo reestablecer la contraseña de: \r\nCarlos Pérez\r\nIntente nuevamente.");
    EXPECT_EQ(guion.Mostrados()[1].titulo, L"Error al reestablecer");
  }
  NubeLocal::QuitarFalla(L"/" + ruta_);
  Reentrar(f, 1);
  EXPECT_NE(g.TextMatrix(g.FindRow(7003L), pagUsuarios::cClave), L"80716");
}

}  // namespace
