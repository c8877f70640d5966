#pragma once

#include <string>

#include "Boton.h"
#include "Forms.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// What the password rules look at.
struct DatosClave {
  std::wstring anterior;       // the old-password box
  std::wstring guardada;       // the stored password, read from the profile for this check only
  std::wstring nueva;          // txtPass
  std::wstring confirmacion;   // txtNewPass
  bool anteriorVaciaValida = false;  // the sign-in filled the old password (forced change)
};

// The "Contraseña" page: the own e-mail address and password (changed in one gateway call
// after the rules pass) and the two output folders.
class pagClave : public PaginaOpciones {
 public:
  explicit pagClave(frmOptions& frm);

  void Cargar() override;
  // The profile's e-mail and expiry date.
  void MostrarPerfil(const std::wstring& correo, const std::wstring& expira);
  // The sign-in's password, written into the old-password box for a forced change.
  void LlenarClaveAnterior(const std::wstring& clave);
  // Shows or hides the text of box 0 (old), 1 (new) or 2 (confirmation).
  void AlternarVerClave(int caja);

  // The rule report, line by line, as lblError shows it; valida tells whether every rule passed.
  static std::wstring ReglasClave(const DatosClave& d, bool& valida);
  static bool ValidarCorreo(const std::wstring& correo);

  PictureBox& pic;
  Label Label1{&frm_, {.nombre = L"Label1", .contenedor = &pic, .x = 24, .y = 42, .ancho = 70, .alto = 22,
                       .texto = L"Correo", .fuente = {L"Segoe UI", 10}}};
  TextBox txtCorreo{&frm_, {.nombre = L"txtCorreo", .contenedor = &pic, .x = 102, .y = 37, .ancho = 363, .alto = 31,
                            .fuente = {L"Segoe UI", 11}, .sugerencia = L"Correo"}};
  Label Label2{&frm_, {.nombre = L"Label2", .contenedor = &pic, .x = 24, .y = 110, .ancho = 220, .alto = 22,
                       .texto = L"Contraseña anterior", .fuente = {L"Segoe UI", 10}}};
  TextBox txtPassAnterior{&frm_, {.nombre = L"txtPassAnterior", .contenedor = &pic, .x = 255, .y = 104, .ancho = 218,
                                  .alto = 31, .fuente = {L"Segoe UI", 11}, .caracterClave = L'\u25CF',
                                  .sugerencia = L"Contraseña"}};
  Label Label3{&frm_, {.nombre = L"Label3", .contenedor = &pic, .x = 24, .y = 154, .ancho = 220, .alto = 22,
                       .texto = L"Contraseña nueva", .fuente = {L"Segoe UI", 10}}};
  TextBox txtPass{&frm_, {.nombre = L"txtPass", .contenedor = &pic, .x = 255, .y = 148, .ancho = 218, .alto = 31,
                          .fuente = {L"Segoe UI", 11}, .caracterClave = L'\u25CF', .sugerencia = L"Contraseña nueva"}};
  Label Label4{&frm_, {.nombre = L"Label4", .contenedor = &pic, .x = 24, .y = 200, .ancho = 220, .alto = 22,
                       .texto = L"Repetir contraseña", .fuente = {L"Segoe UI", 10}}};
  TextBox txtNewPass{&frm_, {.nombre = L"txtNewPass", .contenedor = &pic, .x = 255, .y = 194, .ancho = 218, .alto = 31,
                             .fuente = {L"Segoe UI", 11}, .caracterClave = L'\u25CF',
                             .sugerencia = L"Repetir contraseña"}};
  Boton btnOjo1{&frm_, {.nombre = L"btnOjo1", .contenedor = &pic, .x = 443, .y = 106, .ancho = 28, .alto = 26,
                        .banderas = SinTabStop, .propiedades = EstiloOjo()}};
  Boton btnOjo2{&frm_, {.nombre = L"btnOjo2", .contenedor = &pic, .x = 444, .y = 151, .ancho = 28, .alto = 26,
                        .banderas = SinTabStop, .propiedades = EstiloOjo()}};
  Boton btnOjo3{&frm_, {.nombre = L"btnOjo3", .contenedor = &pic, .x = 444, .y = 196, .ancho = 28, .alto = 26,
                        .banderas = SinTabStop, .propiedades = EstiloOjo()}};
  Boton btnCambiar{&frm_, {.nombre = L"btnCambiar", .contenedor = &pic, .x = 341, .y = 248, .ancho = 143, .alto = 37,
                           .propiedades = frmOptions::EstiloAceptar(L"Cambiar")}};
  Label lblError{&frm_, {.nombre = L"lblError", .contenedor = &pic, .x = 524, .y = 99, .ancho = 313, .alto = 221,
                         .fuente = {L"Segoe UI", 10}, .colorTexto = 0x2020C0}};
  Label lblWAR{&frm_, {.nombre = L"lblWAR", .contenedor = &pic, .x = 24, .y = 247, .ancho = 304, .alto = 48,
                       .texto = L"*Por seguridad las contraseñas tienen un periodo de validez de (30) dias",
                       .fuente = {L"Segoe UI", 9}, .colorTexto = 0x6B6B6B}};
  Label lblExpira{&frm_, {.nombre = L"lblExpira", .contenedor = &pic, .x = 27, .y = 299, .ancho = 304, .alto = 31,
                          .texto = L"Esta contraseña expira el:", .fuente = {L"Segoe UI", 9, true},
                          .banderas = Oculto}};
  Label Label5{&frm_, {.nombre = L"Label5", .contenedor = &pic, .x = 19, .y = 367, .ancho = 105, .alto = 22,
                       .texto = L"Carpeta PDF", .fuente = {L"Segoe UI", 10}}};
  TextBox txtPDF{&frm_, {.nombre = L"txtPDF", .contenedor = &pic, .x = 127, .y = 363, .ancho = 410, .alto = 31,
                         .fuente = {L"Segoe UI", 10}, .banderas = SoloLectura}};
  Boton btnCambiarPDF{&frm_, {.nombre = L"btnCambiarPDF", .contenedor = &pic, .x = 549, .y = 360, .ancho = 120,
                              .alto = 37, .propiedades = frmOptions::EstiloAceptar(L"Cambiar")}};
  Label Label6{&frm_, {.nombre = L"Label6", .contenedor = &pic, .x = 19, .y = 411, .ancho = 105, .alto = 22,
                       .texto = L"Carpeta XML", .fuente = {L"Segoe UI", 10}}};
  TextBox txtXML{&frm_, {.nombre = L"txtXML", .contenedor = &pic, .x = 128, .y = 407, .ancho = 409, .alto = 31,
                         .fuente = {L"Segoe UI", 10}, .banderas = SoloLectura}};
  Boton btnCambiarXML{&frm_, {.nombre = L"btnCambiarXML", .contenedor = &pic, .x = 549, .y = 403, .ancho = 120,
                              .alto = 37, .propiedades = frmOptions::EstiloAceptar(L"Cambiar")}};

 private:
  static std::vector<Propiedad> EstiloOjo();
  void btnCambiar_Click();
  // The new password sent, as a change of the user's, and its outcome told; true once set.
  bool CambiarClave();
  bool ValidarClave();
  // Documentos names what the folder keeps ("PDFs") in the picker's title and the failure's box.
  void CambiarCarpeta(std::wstring& ruta, int16_t idConfig, TextBox& caja, const std::wstring& documentos);

  bool cambioObligatorio_ = false;
};
