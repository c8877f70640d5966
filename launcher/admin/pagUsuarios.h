#pragma once

#include <string>

#include "ApoyoCuentas.h"
#include "Boton.h"
#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// The "Usuarios" page: the agency's users, their name, role, active flag and validity date
// edited in place one user per call, the password reset to the default, a word filter, and
// the new-user dialog. Rows whose role is above the signed-in user's own cannot be touched.
class pagUsuarios : public PaginaOpciones {
 public:
  enum Col : long { cId, cUsuario, cNombre, cClave, cTipo, cExpira, cActivo };

  explicit pagUsuarios(frmOptions& frm);

  void Cargar() override;
  void Llenar() override { LlenarUsuarios(); }

  void LlenarUsuarios();
  void FiltrarUsuarios();
  // The role list a user of the given level may grant: up to their own role.
  static std::wstring ListaRoles(int nivel);

  PictureBox& pic;
  TextBox txtBusUser{&frm_, {.nombre = L"txtBusUser", .contenedor = &pic, .x = 10, .y = 14, .ancho = 320, .alto = 31,
                             .fuente = {L"Segoe UI", 11}, .sugerencia = L"Escriba para buscar un usuario"}};
  Boton btnClearUsu{&frm_, {.nombre = L"btnClearUsu", .contenedor = &pic, .x = 300, .y = 17, .ancho = 28, .alto = 26,
                            .banderas = SinTabStop, .propiedades = EstiloLimpiar()}};
  Boton btnBusUser{&frm_, {.nombre = L"btnBusUser", .contenedor = &pic, .x = 340, .y = 11, .ancho = 120, .alto = 37,
                           .propiedades = frmOptions::EstiloAceptar(L"Buscar")}};
  Grilla grlUsuarios{&frm_,
                     {.nombre = L"grlUsuarios", .contenedor = &pic, .x = 6, .y = 56, .ancho = 865, .alto = 403},
                     {{L"ID_User", 615, true},
                      {L"Usuario", 2220},
                      {L"Nombre", 3705},
                      {L"Contraseña", 2280, false, flexAlignRightCenter},
                      {L"Tipo", 1350, false, flexAlignCenterCenter},
                      {L"Expira", 1650, false, flexAlignCenterCenter, false, L"|"},
                      {L"Activo", 600, false, flexAlignCenterCenter, true}}};

 private:
  bool FilaIntocable(long fila) const;
  void MostrarClave(long fila, const std::wstring& clave);
  bool EnReinicio(float x) const;
  void grlUsuarios_BeforeEdit(long Row, long Col, bool& Cancel);
  void grlUsuarios_AfterEdit(long Row, long Col);
  void RestaurarRoles();
  void grlUsuarios_MouseMove(float X);
  void grlUsuarios_MouseUp(float X);
  void EditarVigencia(long Row, long Col);
  void Calendario_Seleccion(const std::wstring& texto);
  void ReiniciarClave(long fila);
  void btnAddUser_Click();

  long UsuarioVigencia = 0;
  bool esperandoFecha_ = false;
  ConexionConAmbito seleccion_;
};
