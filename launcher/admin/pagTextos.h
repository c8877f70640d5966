#pragma once

#include "Boton.h"
#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// The "Textos" page: the agency's follow-up texts (grlSeg), each tied to a module area and
// marked mandatory or not, and its texts for automatic filling (grlADD), each a name with a
// default text; edited in frmSeguimiento and frmTexto, stored through the company client.
class pagTextos : public PaginaOpciones {
 public:
  explicit pagTextos(frmOptions& frm);

  // LlenarTextos: both grids from "Textos_Listar"; a failed call leaves them as they were.
  void Llenar() override;
  void EliminarTextos();
  void EliminarSeguimientos();

  // The "Editar" column of both grids.
  static constexpr long kColEditar = 3;

  PictureBox& pic;
  Label Label6{&frm_, {.nombre = L"Label6", .contenedor = &pic, .x = 84, .y = 15, .ancho = 180, .alto = 25,
                       .texto = L"Textos de seguimiento", .fuente = {L"Segoe UI", 10}}};
  Boton btnADDSeg{&frm_, {.nombre = L"btnADDSeg", .contenedor = &pic, .x = 7, .y = 11, .ancho = 30, .alto = 30,
                          .propiedades = EstiloIcono(L"+"), .ayuda = L"Agregar seguimiento"}};
  Boton btnDELSeg{&frm_, {.nombre = L"btnDELSeg", .contenedor = &pic, .x = 42, .y = 11, .ancho = 30, .alto = 30,
                          .propiedades = EstiloIcono(L"\u2212"), .ayuda = L"Eliminar seguimientos"}};
  Grilla grlSeg{&frm_,
                {.nombre = L"grlSeg", .contenedor = &pic, .x = 6, .y = 43, .ancho = 417, .alto = 412},
                {{.titulo = L"ID_User", .ancho = 960, .oculta = true},
                 {.titulo = L"Seguimiento", .ancho = 4500},
                 {.titulo = L"Oblig", .ancho = 780, .alineacion = flexAlignCenterCenter, .casilla = true},
                 {.titulo = L"Editar", .ancho = 900, .alineacion = flexAlignCenterCenter},
                 {.titulo = L"", .ancho = 1380, .oculta = true}},
                flexSelectionListBox};
  Label Label7{&frm_, {.nombre = L"Label7", .contenedor = &pic, .x = 510, .y = 16, .ancho = 285, .alto = 25,
                       .texto = L"Textos para llenado automatico ", .fuente = {L"Segoe UI", 10}}};
  Boton btnADDText{&frm_, {.nombre = L"btnADDText", .contenedor = &pic, .x = 433, .y = 12, .ancho = 30, .alto = 30,
                           .propiedades = EstiloIcono(L"+"), .ayuda = L"Agregar texto"}};
  Boton btnDELText{&frm_, {.nombre = L"btnDELText", .contenedor = &pic, .x = 469, .y = 12, .ancho = 30, .alto = 30,
                           .propiedades = EstiloIcono(L"\u2212"), .ayuda = L"Eliminar textos"}};
  Grilla grlADD{&frm_,
                {.nombre = L"grlADD", .contenedor = &pic, .x = 431, .y = 44, .ancho = 437, .alto = 412},
                {{.titulo = L"ID_User", .ancho = 960, .oculta = true},
                 {.titulo = L"Nombre", .ancho = 1800},
                 {.titulo = L"Texto Predeterminado", .ancho = 3600},
                 {.titulo = L"Editar", .ancho = 900, .alineacion = flexAlignCenterCenter}},
                flexSelectionListBox};

  // The design of the pages' icon buttons, a glyph for a picture.
  static std::vector<Propiedad> EstiloIcono(const std::wstring& glifo);
  // The grids' hand over an edit picture (the MouseMove handler of the texts and tariffs pages).
  static void PunteroEditar(Grilla& grilla, long colEditar);
  // The data row under the pointer when it is on the edit column, else 0 (MouseUp's rule).
  static long FilaEnEditar(const Grilla& grilla, long colEditar);

 private:
  void btnADDText_Click();
  void btnADDSeg_Click();
  void AbrirTexto(long r);
  void AbrirSeguimiento(long r);
};
