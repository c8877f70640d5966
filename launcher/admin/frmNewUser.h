#pragma once

#include <string>

#include "ApoyoCuentas.h"
#include "Boton.h"
#include "Forms.h"
#include "frmOptions.h"

// The small dialog that creates a user of the agency (user mode) or a company group (group
// mode, digits only) through the gateway, repeats the creation on the agency's own gateway
// when the reply asks for it, and reloads the matching page of the administration window.
class frmNewUser : public Form {
 public:
  frmNewUser();

  bool Grupo() const { return grupo_; }
  void Grupo(bool v) { grupo_ = v; }

  void btnLogin_Click();
  void MostrarError(const std::wstring& texto);

  TextBox txtNombre{this, {.nombre = L"txtNombre", .x = 15, .y = 5, .ancho = 285, .alto = 37,
                           .fuente = {L"Segoe UI", 12}, .sugerencia = L"Nombre"}};
  Boton btnClear{this, {.nombre = L"btnClear", .x = 269, .y = 10, .ancho = 28, .alto = 26, .banderas = SinTabStop,
                        .propiedades = EstiloLimpiar()}};
  Label lblError{this, {.nombre = L"lblError", .x = 2, .y = 43, .ancho = 314, .alto = 24, .texto = L"Error",
                        .fuente = {L"Segoe UI", 9}, .colorTexto = 0x2020C0, .banderas = Oculto | Centrado}};
  Timer tmrError{this, {.nombre = L"tmrError", .banderas = Deshabilitado, .intervalo = 0}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 7, .y = 60, .ancho = 143, .alto = 37, .banderas = Cancelar,
                         .propiedades = frmOptions::EstiloCancelar(L"Cancelar")}};
  Boton btnLogin{this, {.nombre = L"btnLogin", .x = 164, .y = 61, .ancho = 143, .alto = 37, .banderas = Predeterminado,
                        .propiedades = frmOptions::EstiloAceptar(L"Aceptar")}};

 protected:
  void Form_Load() override { btnClear.ZOrder(0); }

 private:
  // One creation: the action on the program's gateway and, when its reply says "Externo",
  // the same on the agency's own; the page reloads on success.
  struct Creacion {
    const wchar_t* accion;
    const wchar_t* repeticion;
    const wchar_t* falla;
    const wchar_t* existe;
  };
  void Crear(const Creacion& c);
  // The creation, as a change of the user's; true once stored.
  bool Guardar(const Creacion& c);
  void CrearUsuario();
  void CrearGrupo();
  void txtNombre_KeyPress(int& KeyAscii);

  bool grupo_ = false;
};
