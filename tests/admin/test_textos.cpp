// The "Textos" page and its editors against the local cloud. Each test takes an agency of its
// own (the company client's path), whose texts start as the cloud's template:
//   follow-ups "Llegada de la mercancía" (mandatory, module 0), "Pago de tributos" (3),
//   "Levante autorizado" (mandatory, 4); texts "Observaciones", "Embalaje" (class "2").
// Ids are the cloud's own, given in that order. Texts in request bodies go as JSON escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApoyoOpciones.h"
#include "ApoyoPaginas.h"
#include "Texto.h"
#include "frmSeguimiento.h"
#include "frmTexto.h"
#include "pagTextos.h"

using namespace PruebaVentanas;

namespace {

// Each test opens the options window on page 4 for an agency of its own and records its path in
// ruta_. TearDown then closes the window.
class TextosTest : public ::testing::Test {
 protected:
  void TearDown() override { CerrarOpciones(); }

  pagTextos& Abrir(int16_t agencia) {
    ruta_ = L"/" + std::to_wstring(agencia);
    return static_cast<pagTextos&>(AbrirPagina(agencia, 4));
  }

  // Returns the request bodies sent to this test's path; the tests count substrings in them with
  // Contar.
  std::vector<std::string> Enviados() const { return CuerposEnviados(ruta_); }

  std::wstring ruta_;
};

// Reads every column of row r as shown text, so that a whole row can be compared at once.
std::vector<std::wstring> Fila(const Grilla& g, long r) {
  std::vector<std::wstring> celdas;
  for (long c = 0; c < g.Cols(); ++c) celdas.push_back(g.TextMatrix(r, c));
  return celdas;
}

// Searches column 1 (the name) starting at row 1, which skips the header; -1 means no row has that
// name.
long FilaDe(const Grilla& g, const std::wstring& texto) { return g.FindRow(texto, 1, 1); }

}  // namespace

TEST_F(TextosTest, ListsFollowUpsAndTextsByClass) {
  pagTextos& p = Abrir(1811);
  ASSERT_EQ(p.grlSeg.Rows(), 4);
  // The cloud numbers the template in the order listed at the top: the follow-ups take the first
  // id plus 0 to 2, and the texts plus 3 and 4. If the first id were 40, "Observaciones" would be
  // 43.
  const long id = static_cast<long>(p.grlSeg.ValueMatrix(1, 0));
  ASSERT_GT(id, 0);
  const auto ids = [&](long desde) { return std::to_wstring(id + desde); };
  // Column 2 holds "-1" for a mandatory follow-up and "0" otherwise, column 3 shows only a
  // picture, and column 4 holds the module.
  EXPECT_EQ(Fila(p.grlSeg, 1), (std::vector<std::wstring>{ids(0), L"Llegada de la mercancía", L"-1", L"", L"0"}));
  EXPECT_EQ(Fila(p.grlSeg, 2), (std::vector<std::wstring>{ids(1), L"Pago de tributos", L"0", L"", L"3"}));
  EXPECT_EQ(p.grlSeg.ValueMatrix(1, 2), -1);  // mandatory: a ticked box
  ASSERT_EQ(p.grlADD.Rows(), 3);
  EXPECT_EQ(Fila(p.grlADD, 1),
            (std::vector<std::wstring>{ids(3), L"Observaciones", L"Mercancía nueva, en buen estado.", L""}));
  EXPECT_EQ(Fila(p.grlADD, 2)[1], L"Embalaje");  // any class but "0" is a text
  // Every listed row has a picture in column 3, while the follow-ups' header row has none, as
  // checked just below.
  for (long r = 1; r < 4; ++r) EXPECT_TRUE(p.grlSeg.CellPicture(r, 3)) << r;
  for (long r = 1; r < 3; ++r) EXPECT_TRUE(p.grlADD.CellPicture(r, 3)) << r;
  EXPECT_FALSE(p.grlSeg.CellPicture(0, 3));
  // One listing request is sent each time the page opens.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Textos_Listar\",\"p\":[1811]}"), 1);
  GuardarCaptura(Instancia<frmOptions>().hWnd(), L"opciones_textos_lista");
}

TEST_F(TextosTest, ANewTextGetsItsRealIdSoEditingItUpdatesIt) {
  pagTextos& p = Abrir(1812);
  frmTexto& t = Instancia<frmTexto>();
  AlMostrarse(t, [&] {
    EXPECT_EQ(t.Caption(), L"Editor de Texto");
    EXPECT_EQ(t.ID(), 0);
    EXPECT_EQ(t.txtNombre.Text(), L"");
    t.txtNombre.Text(L"Aduana");
    t.txtDesc.Text(L"Revisión en puerto");
    GuardarCaptura(t.hWnd(), L"frmTexto");
    Clic(t.btnSave);
  });
  // The handler saves, so Clic returns once the save is done.
  Clic(p.btnADDText);
  const long r = FilaDe(p.grlADD, L"Aduana");
  ASSERT_GT(r, 0);
  const std::wstring id = p.grlADD.TextMatrix(r, 0);
  // The new row takes the id the cloud assigned rather than 0, so the next edit updates this row
  // instead of adding another.
  EXPECT_NE(id, L"0");
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Addon_ADDUPD\",\"p\":[1812,0,\"Aduana\",\"Revisi\\u00F3n en puerto\"]}"), 1);

  frmTexto& t2 = Instancia<frmTexto>();
  AlMostrarse(t2, [&] {
    EXPECT_EQ(std::to_wstring(t2.ID()), id);
    EXPECT_EQ(t2.txtNombre.Text(), L"Aduana");
    EXPECT_EQ(t2.txtDesc.Text(), L"Revisión en puerto");
    t2.txtDesc.Text(L"Revisión en bodega");
    Clic(t2.btnSave);
  });
  DobleClic(p.grlADD, r, 1);

  // Only the start of the body is matched, because the description follows it.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Addon_ADDUPD\",\"p\":[1812," + TextoAUtf8(id) + ",\"Aduana\""), 1);
  // The header, the two template texts and "Aduana".
  EXPECT_EQ(p.grlADD.Rows(), 4);  // not duplicated
  EXPECT_EQ(p.grlADD.TextMatrix(FilaDe(p.grlADD, L"Aduana"), 2), L"Revisión en bodega");
}

TEST_F(TextosTest, AFailedSaveKeepsTheEditorOpenWithWhatWasTyped) {
  pagTextos& p = Abrir(1813);
  // The fault is armed before the editor opens, so the save fails.
  NubeLocal::ArmarFalla(ruta_, L"\"tipo\":\"estado\",\"estado\":500");
  frmTexto& t = Instancia<frmTexto>();
  bool abierto = false;
  GuionMensajes guion;
  AlMostrarse(t, [&] {
    t.txtNombre.Text(L"Aduana");
    Clic(t.btnSave);
    abierto = t.Visible() && t.txtNombre.Text() == L"Aduana";
    // The fault is removed before Cancel, so nothing sent after this point gets the 500 reply.
    NubeLocal::QuitarFalla(ruta_);
    Clic(t.btnCancel);
  });
  Clic(p.btnADDText);
  EXPECT_TRUE(abierto);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudo guardar el texto. Intente nuevamente.");
  // A failed save adds no row.
  EXPECT_EQ(FilaDe(p.grlADD, L"Aduana"), -1);
}

TEST_F(TextosTest, FollowUpsSavedAsNewCarryTheirIdsAndDoNotOverwriteEachOther) {
  pagTextos& p = Abrir(1814);
  for (const wchar_t* texto : {L"Revisión documental", L"Inspección física"}) {
    frmSeguimiento& s = Instancia<frmSeguimiento>();
    AlMostrarse(s, [&] {
      // The editor is fresh on each pass through the loop.
      EXPECT_EQ(s.ID(), 0);  // a fresh editor shows its design
      EXPECT_EQ(s.txtSeg.Text(), L"Nombre");
      EXPECT_EQ(s.Modulo.Texto(), L"DO en Proceso");
      Clic(s.btnClear);
      EXPECT_EQ(s.txtSeg.Text(), L"");
      s.txtSeg.Text(texto);
      // Module index 2 and the mandatory flag 1 become the last two parameters of the body.
      s.Modulo.Indice(2);
      s.chkOblig.Value(1);
      GuardarCaptura(s.hWnd(), L"frmSeguimiento");
      Clic(s.btnSave);
    });
    Clic(p.btnADDSeg);
  }
  // A follow-up's body carries the agency, the name, the module and the flag, but no id.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Seguimiento_ADDUPD\",\"p\":[1814,\"Revisi\\u00F3n documental\",2,1]}"), 1);
  const long r1 = FilaDe(p.grlSeg, L"Revisión documental"), r2 = FilaDe(p.grlSeg, L"Inspección física");
  ASSERT_GT(r1, 0);
  ASSERT_GT(r2, 0);
  EXPECT_NE(p.grlSeg.TextMatrix(r1, 0), L"0");
  // The two saves got different ids, so the second one did not overwrite the first.
  EXPECT_NE(p.grlSeg.TextMatrix(r1, 0), p.grlSeg.TextMatrix(r2, 0));
  EXPECT_EQ(p.grlSeg.TextMatrix(r1, 4), L"2");
}

TEST_F(TextosTest, EditingAFollowUpShowsItAndSavesItsModuleAndFlag) {
  pagTextos& p = Abrir(1815);
  // In the template, "Pago de tributos" has module 3 and is not mandatory.
  const long r = FilaDe(p.grlSeg, L"Pago de tributos");
  const std::wstring id = p.grlSeg.TextMatrix(r, 0);
  frmSeguimiento& s = Instancia<frmSeguimiento>();
  AlMostrarse(s, [&] {
    EXPECT_EQ(std::to_wstring(s.ID()), id);
    EXPECT_EQ(s.txtSeg.Text(), L"Pago de tributos");
    EXPECT_EQ(s.Modulo.Texto(), L"Financiero");
    EXPECT_EQ(s.chkOblig.Value(), 0);
    s.Modulo.Indice(7);
    s.chkOblig.Value(1);
    Clic(s.btnSave);
  });
  DobleClic(p.grlSeg, r, 1);
  // The edit is sent by name, in the same form as a new follow-up's body.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Seguimiento_ADDUPD\",\"p\":[1815,\"Pago de tributos\",7,1]}"), 1);
  const long despues = FilaDe(p.grlSeg, L"Pago de tributos");
  EXPECT_EQ(p.grlSeg.TextMatrix(despues, 4), L"7");
  // Ticking the box stores -1 in the grid's value.
  EXPECT_EQ(p.grlSeg.ValueMatrix(despues, 2), -1);
  // The row was updated in place, so the count stays at 4.
  EXPECT_EQ(p.grlSeg.Rows(), 4);
}

TEST_F(TextosTest, AnUnknownModuleNumberKeepsTheFirstArea) {
  frmSeguimiento& s = Instancia<frmSeguimiento>();
  // The editor is loaded alone; neither module 5 nor module 12 moves the combo off its first area.
  s.Load();
  s.MostrarSeguimiento(5);
  EXPECT_EQ(s.Modulo.Texto(), L"Fechas y Archivos");
  s.MostrarSeguimiento(12);
  EXPECT_EQ(s.Modulo.Texto(), L"Fechas y Archivos");
  s.Unload();
}

TEST_F(TextosTest, TheHeaderRowOpensNothing) {
  pagTextos& p = Abrir(1816);
  bool abierto = false;
  // The handler would record that the editor opened and then unload it; a double-click on header
  // row 0 must leave it unshown.
  AlMostrarse(Instancia<frmTexto>(), [&] {
    abierto = true;
    Instancia<frmTexto>().Unload();
  });
  DobleClic(p.grlADD, 0, 1);
  EXPECT_FALSE(abierto);
}

TEST_F(TextosTest, DeletingAsksAndSendsTheRowsId) {
  pagTextos& p = Abrir(1817);
  p.grlADD.RowSelected(1, false);  // the grid starts with its first row selected
  {
    GuionMensajes guion;
    // With no row selected, a warning is shown and no question is asked.
    Clic(p.btnDELText);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"No ha seleccionado ningun Textos para Eliminar");
    EXPECT_EQ(guion.Mostrados()[0].titulo, L"Error de Selección");
    EXPECT_EQ(guion.Mostrados()[0].botones, vbExclamation);
  }
  const long r = FilaDe(p.grlADD, L"Observaciones");
  const std::string id = TextoAUtf8(p.grlADD.TextMatrix(r, 0));
  p.grlADD.RowSelected(r, true);
  {
    GuionMensajes guion({vbNo});
    Clic(p.btnDELText);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea eliminar (1) Textos");
    EXPECT_EQ(guion.Mostrados()[0].titulo, L"Confirmar Eliminación");
    // The default button is the second one, No.
    EXPECT_EQ(guion.Mostrados()[0].botones, vbYesNo | vbQuestion | vbDefaultButton2);
  }
  EXPECT_GT(FilaDe(p.grlADD, L"Observaciones"), 0);
  EXPECT_EQ(Contar(Enviados(), "Textos_DEL"), 0);
  {
    GuionMensajes guion({vbYes});
    Clic(p.btnDELText);
    EXPECT_EQ(guion.Mostrados().size(), 1u);
  }
  EXPECT_EQ(FilaDe(p.grlADD, L"Observaciones"), -1);
  // A text's delete body puts the id before the agency, the reverse of a follow-up's at the end of
  // the next test.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Textos_DEL\",\"p\":[" + id + ",1817]}"), 1);
  p.Llenar();
  EXPECT_EQ(FilaDe(p.grlADD, L"Observaciones"), -1);  // gone from the cloud too
}

TEST_F(TextosTest, TheDeleteKeyDeletesFollowUpsAndFailuresAreCounted) {
  pagTextos& p = Abrir(1818);
  // Row 1's id is captured before anything is deleted, for the count at the end.
  const std::string id = TextoAUtf8(p.grlSeg.TextMatrix(1, 0));
  p.grlSeg.RowSelected(1, true);
  p.grlSeg.RowSelected(3, true);
  const std::wstring primero = p.grlSeg.TextMatrix(1, 1), tercero = p.grlSeg.TextMatrix(3, 1);
  NubeLocal::ArmarFalla(ruta_, L"\"tipo\":\"estado\",\"estado\":500");
  {
    GuionMensajes guion({vbYes});
    // KeyUp takes the key through a variable, so the key code is held in one.
    int tecla = VK_DELETE;
    p.grlSeg.KeyUp(tecla, 0);
    ASSERT_EQ(guion.Mostrados().size(), 2u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea eliminar (2) Seguimientos");
    // Each row that failed is listed by name on its own line, after the count of failures.
    EXPECT_EQ(guion.Mostrados()[1].texto, L"No se pudieron eliminar (2) Seguimientos:\r\n" + primero + L"\r\n" + tercero);
    EXPECT_EQ(guion.Mostrados()[1].titulo, L"Error al Eliminar");
  }
  NubeLocal::QuitarFalla(ruta_);
  // A failed delete keeps both selected rows.
  EXPECT_EQ(p.grlSeg.Rows(), 4);
  {
    GuionMensajes guion({vbYes});
    int tecla = VK_DELETE;
    p.grlSeg.KeyUp(tecla, 0);
    EXPECT_EQ(guion.Mostrados().size(), 1u);
  }
  // From 4 rows to 2: both selected rows are removed.
  EXPECT_EQ(p.grlSeg.Rows(), 2);
  // Two bodies are counted: row 1 was sent once in the failed attempt and once in the one that
  // succeeded, each time with its id quoted.
  EXPECT_EQ(Contar(Enviados(), "{\"q\":\"Seguimientos_DEL\",\"p\":[1818,\"" + id + "\"]}"), 2);
}

// "~" and "|" separate the reply's fields and rows: a text holding them would come back as
// shifted or phantom rows, so the editors refuse it and send nothing.
TEST_F(TextosTest, TheEditorsRefuseTheReplySeparators) {
  pagTextos& p = Abrir(1819);
  struct Caso {
    const wchar_t* nombre;
    const wchar_t* descripcion;
  } casos[] = {{L"Caja|*Bolsa", L"a"}, {L"Caja", L"a~b"}, {L"Caja~", L""}};
  for (const Caso& c : casos) {
    GuionMensajes guion;
    frmTexto& t = Instancia<frmTexto>();
    bool abierto = false;
    AlMostrarse(t, [&] {
      t.txtNombre.Text(c.nombre);
      t.txtDesc.Text(c.descripcion);
      Clic(t.btnSave);
      // The editor is still visible after Save, which shows the text was refused.
      abierto = t.Visible();
      Clic(t.btnCancel);
    });
    Clic(p.btnADDText);
    EXPECT_TRUE(abierto) << TextoAUtf8(c.nombre);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"El nombre y la descripción no pueden contener los caracteres ~ ni |");
  }
  GuionMensajes guion;
  frmSeguimiento& s = Instancia<frmSeguimiento>();
  AlMostrarse(s, [&] {
    s.txtSeg.Text(L"Pago|*Otro");
    Clic(s.btnSave);
    Clic(s.btnCancel);
  });
  Clic(p.btnADDSeg);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  // The follow-up editor has its own wording for the same rule.
  EXPECT_EQ(guion.Mostrados()[0].texto, L"El seguimiento no puede contener los caracteres ~ ni |");
  EXPECT_EQ(Contar(Enviados(), "Addon_ADDUPD"), 0);
  EXPECT_EQ(Contar(Enviados(), "Seguimiento_ADDUPD"), 0);
  EXPECT_EQ(FilaDe(p.grlADD, L"Caja"), -1);
}

// What an older client stored as "Caja|*Bolsa": the short row shows, the phantom row whose id
// reads "Bolsa" is left out and the user is told.
TEST_F(TextosTest, AStoredPhantomRowIsLeftOut) {
  pagTextos& p = Abrir(1820);
  // The name "Caja|*Bolsa" splits the stored row: "15~Caja" arrives with only two fields, and the
  // next row "Bolsa~a~b~1~0" has "Bolsa" as its id.
  NubeLocal::ArmarFalla(ruta_, Cuerpo(LR"(\"ID_Tipo~Nombre~Campo~Clase~Modulo<|>15~Caja|*Bolsa~a~b~1~0\")") +
                                   L",\"accion\":\"Textos_Listar\"");
  GuionMensajes guion;
  // Leaving the tab and coming back to page 4 reloads the list while the fault is armed.
  Instancia<frmOptions>().Pestanas()->Seleccionada(0);
  Instancia<frmOptions>().Pestanas()->Seleccionada(4);
  NubeLocal::QuitarFalla(ruta_);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto,
            L"(1) filas de los textos llegaron incompletas o con un identificador no válido y no se muestran.");
  EXPECT_EQ(p.grlADD.Rows(), 2);
  // The short row lands among the texts, with its missing cells left empty.
  EXPECT_EQ(Fila(p.grlADD, 1), (std::vector<std::wstring>{L"15", L"Caja", L"", L""}));
  // No row has "Bolsa" in its id column.
  EXPECT_EQ(p.grlADD.FindRow(L"Bolsa", 1, 0), -1);
  EXPECT_EQ(p.grlSeg.Rows(), 1);
}

// "Res" is read without regard to case, as on every other page. The gateway itself answers "OK":
// only the served reply shows that "ok" was read.
TEST_F(TextosTest, AFollowUpSavedWithALowerCaseOkCloses) {
  pagTextos& p = Abrir(1821);
  // The served reply is a table whose "Res" is a lower-case "ok", with an id of 77.
  const int falla =
      NubeLocal::ArmarFalla(ruta_,
                            L"\"tipo\":\"tabla\",\"columnas\":[\"Res\",\"ID\"],\"filas\":[[\"ok\",\"77\"]],"
                            L"\"accion\":\"Seguimiento_ADDUPD\"");
  frmSeguimiento& s = Instancia<frmSeguimiento>();
  bool cerrado = false;
  AlMostrarse(s, [&] {
    s.txtSeg.Text(L"Aforo");
    Clic(s.btnSave);
    // The editor counts as closed when its instance is gone or unloaded; otherwise Cancel is
    // clicked so that Clic returns.
    cerrado = !InstanciaExiste<frmSeguimiento>() || !Instancia<frmSeguimiento>().Loaded();
    if (!cerrado) Clic(s.btnCancel);
  });
  Clic(p.btnADDSeg);
  NubeLocal::QuitarFalla(ruta_);
  EXPECT_TRUE(cerrado);
  EXPECT_EQ(Contar(Enviados(), "Seguimiento_ADDUPD"), 1);
  // Exactly one save got the armed reply.
  EXPECT_EQ(NubeLocal::VecesServida(falla), 1u) << "the save got the lower-case reply";
}
