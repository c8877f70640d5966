#pragma once

#include <cstdint>
#include <memory>

#include "Boton.h"
#include "Collection.h"
#include "Forms.h"
#include "cCombo.h"
#include "frmOptions.h"

class cInternet;

// The agency and user switch of internal staff: pick an agency and one of its users, and the
// launcher goes on as that user (the modules are told to close, the dock reloads its modules).
class frmUsuarios : public Form {
 public:
  frmUsuarios();
  ~frmUsuarios() override;

  Label lblAgencia{this, {.nombre = L"lblAgencia", .x = 21, .y = 13, .ancho = 146, .alto = 23, .texto = L"Agencia"}};
  PictureBox picAgencia{this, {.nombre = L"picAgencia", .x = 20, .y = 35, .ancho = 317, .alto = 30,
                               .banderas = SinBorde}};
  Label Label1{this, {.nombre = L"Label1", .x = 21, .y = 71, .ancho = 146, .alto = 23, .texto = L"Usuario"}};
  PictureBox picUsuario{this, {.nombre = L"picUsuario", .x = 20, .y = 93, .ancho = 317, .alto = 30,
                               .banderas = SinBorde}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 25, .y = 137, .ancho = 143, .alto = 37, .banderas = Cancelar,
                         .propiedades = frmOptions::EstiloCancelar(L"Cancelar")}};
  Boton btnLogin{this, {.nombre = L"btnLogin", .x = 183, .y = 137, .ancho = 143, .alto = 37,
                        .banderas = Predeterminado, .propiedades = frmOptions::EstiloAceptar(L"Aceptar")}};

  cCombo cboAgencia;
  cCombo cboUsuario;
  std::shared_ptr<cInternet> ClienteAgencias;
  // "ID_Cliente" of each listed agency, keyed "a" & its position in the combo.
  std::shared_ptr<Collection> Agencias;
  // The reply row of each listed user, keyed "u" & its position in the combo.
  std::shared_ptr<Collection> UsuariosAgencia;
  // The agency whose users cboUsuario holds.
  int16_t AgenciaCargada = 0;

 protected:
  void Form_Load() override;

 private:
  void cboAgencia_Cambio();
  void btnLogin_Click();
  void btnCancel_Click();
};
