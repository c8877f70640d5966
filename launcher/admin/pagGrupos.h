#pragma once

#include "Collection.h"
#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// The "Grupos" page: the agency's groups (renamed in place), the members of the selected one,
// moving a member to another group through a pop-up menu with one item per group, and
// creating and deleting groups.
class pagGrupos : public PaginaOpciones {
 public:
  explicit pagGrupos(frmOptions& frm);

  void Llenar() override { LlenarGrupos(); }

  void LlenarGrupos();
  void LlenarMenuGrupos();
  void EliminarGrupos();

  PictureBox& pic;
  Grilla grlGrupos{&frm_,
                   {.nombre = L"grlGrupos", .contenedor = &pic, .x = 6, .y = 14, .ancho = 304, .alto = 445},
                   {{L"ID_User", 960, true}, {L"Identificador", 2220}, {L"Nombre", 2220}}};
  Grilla grlUsGrupo{&frm_,
                    {.nombre = L"grlUsGrupo", .contenedor = &pic, .x = 318, .y = 14, .ancho = 553, .alto = 445},
                    {{L"ID_User", 960, true}, {L"Usuario", 6000}, {L"Mover a", 900, false, flexAlignCenterCenter}}};
  Menu mnuGrupos{&frm_, {.nombre = L"mnuGrupos", .texto = L"Grupos", .banderas = Oculto}};
  MenuArray mnuGrupo{&frm_, {.nombre = L"mnuGrupo", .contenedor = &mnuGrupos, .texto = L"Principal"}};

 private:
  long AgregarGrupos(const Collection& filas);
  void grlGrupos_RowColChange();
  void grlGrupos_BeforeEdit(long Row, long Col, bool& Cancel);
  void grlGrupos_AfterEdit(long Row, long Col);
  void grlUsGrupo_MouseMove();
  void grlUsGrupo_MouseUp();
  void mnuGrupo_Click(int Index);
  void btnADDGrupo_Click();

  bool llenando_ = false;
};
