#pragma once

#include <cstdint>
#include <string>

#include "Boton.h"
#include "Forms.h"
#include "cCombo.h"
#include "frmOptions.h"
#include "frmTexto.h"

// The tariff editor: a name, a currency and an amount. No gateway action stores a tariff, so
// its "Guardar" stays disabled and says why; "Cancelar" or the close box unload it.
class frmTarifa : public Form {
 public:
  frmTarifa();

  int32_t ID() const { return id_; }
  void ID(int32_t v) { id_ = v; }
  // Chooses a currency by its code (blanks around it and letter case ignored); a code that the
  // box lacks is added and chosen; an empty one changes nothing.
  void SeleccionarMoneda(const std::wstring& moneda);
  // The chosen currency's text, "" when none.
  std::wstring Moneda() const;

  TextBox txtNombre{this, {.nombre = L"txtNombre", .x = 11, .y = 3, .ancho = 285, .alto = 37,
                           .texto = L"Nombre", .fuente = {L"Segoe UI", 12}}};
  Boton btnClear{this, {.nombre = L"btnClear", .x = 296, .y = 8, .ancho = 22, .alto = 28,
                        .banderas = SinTabStop, .propiedades = frmTexto::EstiloLimpiar(), .ayuda = L"Borrar el nombre"}};
  Label Label6{this, {.nombre = L"Label6", .x = 12, .y = 50, .ancho = 130, .alto = 22, .texto = L"Moneda",
                      .fuente = {L"Segoe UI", 10}}};
  PictureBox picMoneda{this, {.nombre = L"picMoneda", .x = 152, .y = 46, .ancho = 155, .alto = 30, .banderas = SinBorde}};
  Label Label1{this, {.nombre = L"Label1", .x = 12, .y = 87, .ancho = 130, .alto = 22, .texto = L"Valor",
                      .fuente = {L"Segoe UI", 10}}};
  TextBox txtValor{this, {.nombre = L"txtValor", .x = 152, .y = 82, .ancho = 155, .alto = 32,
                          .texto = L"0", .fuente = {L"Segoe UI", 12}, .banderas = Derecha}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 11, .y = 130, .ancho = 143, .alto = 37, .banderas = Cancelar,
                         .propiedades = frmOptions::EstiloCancelar(L"Cancelar")}};
  Boton btnSave{this, {.nombre = L"btnSave", .x = 169, .y = 130, .ancho = 143, .alto = 37,
                       .propiedades = GuardarDeshabilitado(),
                       .ayuda = L"Las tarifas no se pueden guardar desde esta ventana"}};

  cCombo cboMoneda;

 protected:
  void Form_Load() override;

 private:
  static std::vector<Propiedad> GuardarDeshabilitado();

  int32_t id_ = 0;
};
