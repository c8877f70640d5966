#pragma once

#include <cstdint>

#include "Boton.h"
#include "Forms.h"
#include "cCombo.h"
#include "frmOptions.h"
#include "frmTexto.h"

// The editor of a follow-up text: its text, the module area it belongs to and whether it is
// mandatory. "Guardar" stores it with "Seguimiento_ADDUPD" (the gateway tells a new one from
// an existing one by its text) and reloads the texts page.
class frmSeguimiento : public Form {
 public:
  frmSeguimiento();

  int32_t ID() const { return id_; }
  void ID(int32_t v) { id_ = v; }
  // Chooses the module area whose number is modulo; an unknown number keeps the choice.
  void MostrarSeguimiento(long modulo);

  TextBox txtSeg{this, {.nombre = L"txtSeg", .x = 11, .y = 8, .ancho = 266, .alto = 30,
                        .texto = L"Nombre", .fuente = {L"Segoe UI", 11}}};
  Boton btnClear{this, {.nombre = L"btnClear", .x = 283, .y = 9, .ancho = 30, .alto = 28,
                        .banderas = SinTabStop, .propiedades = frmTexto::EstiloLimpiar(), .ayuda = L"Borrar el texto"}};
  PictureBox picModulo{this, {.nombre = L"picModulo", .x = 11, .y = 46, .ancho = 190, .alto = 30,
                              .banderas = SinBorde}};
  CheckBox chkOblig{this, {.nombre = L"chkOblig", .x = 213, .y = 52, .ancho = 105, .alto = 20,
                           .texto = L"Obligatorio", .colorFondo = 0xFFFFFF}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 11, .y = 104, .ancho = 143, .alto = 37, .banderas = Cancelar,
                         .propiedades = frmOptions::EstiloCancelar(L"Cancelar")}};
  Boton btnSave{this, {.nombre = L"btnSave", .x = 172, .y = 104, .ancho = 143, .alto = 37,
                       .propiedades = frmOptions::EstiloAceptar(L"Guardar")}};

  cCombo Modulo;

  // Module areas in the order of the box; the number travels, the text shows.
  static constexpr const wchar_t* kModulos[8] = {L"DO en Proceso", L"Sin DEX",           L"Archivo",
                                                 L"Financiero",    L"Proceso y Sin DEX", L"Fechas y Archivos",
                                                 L"Cierres",       L"Todos"};

 protected:
  void Form_Load() override;

 private:
  void btnSave_Click();
  // The follow-up stored, as a change of the user's; true once stored.
  bool Guardar();

  int32_t id_ = 0;
};
