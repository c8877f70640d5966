#pragma once

#include <cstdint>

#include "Boton.h"
#include "Forms.h"
#include "frmOptions.h"

// The editor of a text for automatic filling: a name and its default text. "Guardar" stores it
// with "Addon_ADDUPD" (ID 0: a new one) and reloads the texts page, so its rows carry their
// real ids.
class frmTexto : public Form {
 public:
  frmTexto();

  int32_t ID() const { return id_; }
  void ID(int32_t v) { id_ = v; }

  TextBox txtNombre{this, {.nombre = L"txtNombre", .x = 11, .y = 8, .ancho = 262, .alto = 30,
                           .texto = L"Nombre", .fuente = {L"Segoe UI", 11}}};
  Boton btnClear{this, {.nombre = L"btnClear", .x = 279, .y = 9, .ancho = 30, .alto = 28,
                        .banderas = SinTabStop, .propiedades = EstiloLimpiar(), .ayuda = L"Borrar el nombre"}};
  Label Label6{this, {.nombre = L"Label6", .x = 12, .y = 44, .ancho = 200, .alto = 18, .texto = L"Descripción"}};
  TextBox txtDesc{this, {.nombre = L"txtDesc", .x = 11, .y = 63, .ancho = 297, .alto = 106,
                         .fuente = {L"Segoe UI", 10}, .banderas = Multilinea}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 11, .y = 175, .ancho = 143, .alto = 37, .banderas = Cancelar,
                         .propiedades = frmOptions::EstiloCancelar(L"Cancelar")}};
  Boton btnSave{this, {.nombre = L"btnSave", .x = 166, .y = 175, .ancho = 143, .alto = 37,
                       .propiedades = frmOptions::EstiloAceptar(L"Guardar")}};

  // The design of the editors' clear button.
  static std::vector<Propiedad> EstiloLimpiar();

 private:
  void btnSave_Click();
  // The text stored, as a change of the user's; true once stored.
  bool Guardar();

  int32_t id_ = 0;
};
