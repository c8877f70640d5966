#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Boton.h"
#include "Forms.h"

class cInternet;
struct Catalogo;

// The sign-in window: checks the user and password with the gateway action "Login", keeps the
// session values, forces a change of an expired password, checks that the launcher and its
// components are current (with a progress bar), then shows the dock and unloads itself.
class frmLogin : public Form {
 public:
  frmLogin();
  ~frmLogin() override;

  // Installs application ID from its manifest through this window's update-host client, so
  // the download moves this window's bar; true on success.
  bool InstalarApp(int32_t ID);
  void ActualizarProgreso(double porcentaje, const std::wstring& texto);

  PictureBox pnlCargando{this, {.nombre = L"pnlCargando", .x = 14, .y = 11, .ancho = 477, .alto = 246,
                                .colorFondo = 0xFFFFFF, .banderas = Oculto | SinBorde}};
  PictureBox picProgreso{this, {.nombre = L"picProgreso", .contenedor = &pnlCargando, .x = 109, .y = 138,
                                .ancho = 269, .alto = 24, .fuente = {L"Arial", 9}, .colorFondo = 0xFFFFFF}};
  Label lblBienve{this, {.nombre = L"lblBienve", .contenedor = &pnlCargando, .x = 35, .y = 14, .ancho = 408,
                         .alto = 89, .texto = L"Iniciando Quenvaro ...", .fuente = {L"Arial", 18},
                         .colorTexto = 0x5C3216, .banderas = Centrado}};
  Boton btnOjo{this, {.nombre = L"btnOjo", .x = 263, .y = 191, .ancho = 28, .alto = 26,
                      .propiedades = {{L"Caption", std::wstring()}, {L"BorderWidth", 0L}, {L"PictureSize", 20L},
                                      {L"BackColor", 0xFFFFFFL}, {L"BackColorHover", 0xF3EEE9L},
                                      {L"BackColorPressed", 0xE6DDD3L}}}};
  CheckBox chkPass{this, {.nombre = L"chkPass", .x = 76, .y = 223, .ancho = 132, .alto = 17,
                          .texto = L"Guardar Contraseña", .fuente = {L"Arial", 8}, .colorFondo = 0xFFFFFF}};
  Label Label1{this, {.nombre = L"Label1", .x = 56, .y = 264, .ancho = 394, .alto = 15,
                      .texto = L"Quenvaro — sistema para agencias de aduanas", .fuente = {L"Arial", 8},
                      .colorTexto = 0x857A6B, .banderas = Centrado}};
  Timer tmrError{this, {.nombre = L"tmrError", .banderas = Deshabilitado, .intervalo = 1500}};
  Image Image1{this, {.nombre = L"Image1", .x = 100, .y = 38, .ancho = 298, .alto = 59,
                      .imagen = L"logo_quenvaro.png"}};
  Label lblError{this, {.nombre = L"lblError", .x = 1, .y = 240, .ancho = 504, .alto = 24, .texto = L"Error",
                        .fuente = {L"Arial", 10, true}, .colorTexto = 0x2020C0, .banderas = Oculto | Centrado}};
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 327, .y = 185, .ancho = 143, .alto = 37,
                         .banderas = Cancelar,
                         .propiedades = {{L"Caption", std::wstring(L"Cancelar")}, {L"FontName", std::wstring(L"Arial")},
                                         {L"FontSize", 11.0f}, {L"Rounded", true}}}};
  TextBox txtPass{this, {.nombre = L"txtPass", .x = 75, .y = 184, .ancho = 218, .alto = 37,
                         .fuente = {L"Arial", 14}, .caracterClave = L'\u25CF', .sugerencia = L"Contraseña"}};
  TextBox txtUsuario{this, {.nombre = L"txtUsuario", .x = 75, .y = 137, .ancho = 218, .alto = 37,
                            .fuente = {L"Arial", 14}, .sugerencia = L"Usuario"}};
  Boton btnLogin{this, {.nombre = L"btnLogin", .x = 327, .y = 136, .ancho = 143, .alto = 37,
                        .banderas = Predeterminado,
                        .propiedades = {{L"Caption", std::wstring(L"Aceptar")}, {L"FontName", std::wstring(L"Arial")},
                                        {L"FontSize", 11.0f}, {L"FontBold", true}, {L"Rounded", true},
                                        {L"BackColor", 0xEB6F1FL}, {L"ForeColor", 0xFFFFFFL},
                                        {L"BackColorHover", 0xD45F12L}, {L"BackColorPressed", 0xB04E0CL}}}};

 protected:
  void Form_Load() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_Unload(int& Cancel) override;

 private:
  void btnCancel_Click();
  void btnLogin_Click();
  void IniciarSesion();
  void MostrarDock();
  void RevisarAPP();
  void ActualizarComponentes(const Catalogo& catalogo);
  bool ConfigAbierta();
  void RegistrarComponente(const std::wstring& ruta, int32_t id);
  void MostrarError(const std::wstring& texto);
  void tmrError_Timer();
  void MostrarProgreso(double porcentaje, const std::wstring& texto);
  void ProgresoDescarga(long bytes, long total, short porcentaje, bool& Cancelar);
  void btnOjo_Click();
  void CambioDeClaveObligatorio(const std::wstring& clave);

  std::shared_ptr<cInternet> ClienteDescargas;
  ConexionConAmbito progresoDescargas_;
  bool avisoConfig_ = false;
  // The update host did not answer in this sign-in: its second check is not waited for again.
  bool catalogoSinRespuesta_ = false;
};

// The forced password change: the administration window with only its password page, shown
// modal over the sign-in window, the typed password in its old-password box (in clear when it
// is the reset default). The administration windows set it; until then nothing is shown.
using CambioDeClave = std::function<void(Form& propietario, const std::wstring& claveAnterior, bool mostrarEnClaro)>;
void EstablecerCambioDeClave(CambioDeClave cambio);

// The password that an administrator's reset gives a user.
inline constexpr wchar_t kClaveRestablecida[] = L"80716";
