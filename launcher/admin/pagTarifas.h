#pragma once

#include "Boton.h"
#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// The "Tarifas" page: the agency's tariffs (a name, an amount and a currency) in grlTarifa,
// deleted through the company client and opened in the tariff editor frmTarifa.
class pagTarifas : public PaginaOpciones {
 public:
  explicit pagTarifas(frmOptions& frm);

  // LlenarTarifas: the grid from "Tarifa_Listar"; a failed call leaves the header row only.
  void Llenar() override;
  void EliminarTarifas();

  static constexpr long kColEditar = 4;

  PictureBox& pic;
  Grilla grlTarifa{&frm_,
                   {.nombre = L"grlTarifa", .contenedor = &pic, .x = 10, .y = 16, .ancho = 547, .alto = 440},
                   {{.titulo = L"ID_User", .ancho = 960, .oculta = true},
                    {.titulo = L"Nombre", .ancho = 3195},
                    {.titulo = L"Valor", .ancho = 2850, .alineacion = flexAlignRightCenter, .formato = L"#,##0.##"},
                    {.titulo = L"Moneda", .ancho = 1245, .alineacion = flexAlignCenterCenter},
                    {.titulo = L"", .ancho = 360, .alineacion = flexAlignCenterCenter}},
                   flexSelectionListBox};
  Boton btnADDTar{&frm_, {.nombre = L"btnADDTar", .contenedor = &pic, .x = 568, .y = 22, .ancho = 160, .alto = 35,
                          .propiedades = frmOptions::EstiloAceptar(L"Agregar Tarifa")}};
  Boton btnDELTar{&frm_, {.nombre = L"btnDELTar", .contenedor = &pic, .x = 568, .y = 64, .ancho = 160, .alto = 35,
                          .propiedades = frmOptions::EstiloCancelar(L"Eliminar Tarifa")}};

 private:
  void btnADDTar_Click();
  void AbrirTarifa(long r);
};
