#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App.h"
#include "Boton.h"
#include "Forms.h"
#include "Variant.h"

class ErrorVB;
class cInternet;
class Dictionary;
class Preparacion;
struct DatosManifiesto;

// The installer's main window: the welcome panel with the three ways to install (install
// mode) and, over it, the progress panel of an installation or an update (update mode).
class frmPrincipal : public Form {
 public:
  frmPrincipal();
  ~frmPrincipal() override;

  // The window install into carpeta (then the installer moves to <LOCALAPPDATA>\Quenvaro\);
  // escritorio adds the shortcuts and the uninstall entry. Starts the installed copy and ends
  // the installer on success; otherwise the message stays in lblMensaje.
  void Instalar(const std::wstring& carpeta, bool escritorio);

  // Brings every component of catalogue ID up to date, in order, then starts the catalogue's
  // program and unloads the window. Any other end goes out through SinActualizar.
  void ActualizarYLanzar(int32_t ID);
  // The one way out of an update that ends without catalogue ID up to date, whatever stopped
  // it: fallo shows once in a message box, the installed program starts with the launcher's
  // switch kSinActualizar (so that run does not hand over again) and the window unloads; with
  // recordar, the catalogue's version is remembered as failed for the day (the catalogue is
  // read for it when the update did not get that far). With nothing installed to start, the
  // failure (or sinPrograma, when given) stays in the window. An empty fallo (a component the
  // user left out) starts the program without a box.
  void SinActualizar(int32_t ID, const std::wstring& fallo, bool recordar = true, const std::wstring& sinPrograma = L"");
  // A run-time error on the update's way (a file that cannot be read, ...) goes out the same
  // way, remembered as a failure: its box names the error and, when the error names one, the file.
  void SinActualizarPorError(int32_t ID, const ErrorVB& error);
  // Installs the current version of application ID from its manifest into the own folder;
  // true on success or when the user chose to go on without it. With version, a manifest of
  // another version fails before anything is downloaded. Motivo() tells why not.
  bool InstalarApp(int32_t ID, std::optional<long long> version = std::nullopt);
  const std::wstring& Motivo() const { return motivo_; }
  // The update runs once the window's message loop takes over (a one-shot timer), so that a
  // run-time error reported during one of its pumps never returns into it through this call.
  void ProgramarActualizacion(std::function<void()> actualizar);
  // When the user asked the update of catalogue ID to stop: it goes out through SinActualizar,
  // remembering nothing, and true; the caller then returns at once. False otherwise.
  bool Detenida(int32_t ID);
  // The folder that the update fills: the installer's own (tests give another).
  void CarpetaPrograma(const std::wstring& carpeta) { carpeta_ = carpeta; }

  PictureBox pnlLogo{this, {.nombre = L"pnlLogo", .x = 7, .y = 3, .ancho = 81, .alto = 340,
                            .colorFondo = 0x5C3216, .banderas = SinBorde}};
  Image Image1{this, {.nombre = L"Image1", .contenedor = &pnlLogo, .x = 13, .y = 20, .ancho = 55, .alto = 55,
                      .imagen = L"logo_instalador.png"}};
  Shape Shape1{this, {.nombre = L"Shape1", .x = -73, .y = -10, .ancho = 172, .alto = 375}};
  PictureBox pnlInstalar{this, {.nombre = L"pnlInstalar", .x = 110, .y = 9, .ancho = 443, .alto = 283,
                                .banderas = SinBorde}};
  Label lblBienve{this, {.nombre = L"lblBienve", .contenedor = &pnlInstalar, .x = 20, .y = 11, .ancho = 408, .alto = 89,
                         .texto = L"Bienvenido a la instalacion de Quenvaro", .fuente = {L"Arial", 16},
                         .colorTexto = 0x5C3216, .banderas = Centrado}};
  Boton btnEjecutar{this, {.nombre = L"btnEjecutar", .contenedor = &pnlInstalar, .x = 110, .y = 100, .ancho = 226,
                           .alto = 37, .propiedades = {{L"Caption", std::wstring(L"Ejecutar una sola vez")},
                                                       {L"FontName", std::wstring(L"Arial")}}}};
  Boton btnCarpeta{this, {.nombre = L"btnCarpeta", .contenedor = &pnlInstalar, .x = 110, .y = 150, .ancho = 226,
                          .alto = 37, .propiedades = {{L"Caption", std::wstring(L"Instalar en una Carpeta")},
                                                      {L"FontName", std::wstring(L"Arial")}}}};
  Boton btnInstalar{this, {.nombre = L"btnInstalar", .contenedor = &pnlInstalar, .x = 110, .y = 201, .ancho = 226,
                           .alto = 37, .propiedades = {{L"Caption", std::wstring(L"Instalar en este computador")},
                                                       {L"FontName", std::wstring(L"Arial")}}}};
  // Wider than the buttons above it, so that its text reads on one line with any UI font.
  CheckBox chkAcceso{this, {.nombre = L"chkAcceso", .contenedor = &pnlInstalar, .x = 110, .y = 242, .ancho = 300,
                            .alto = 20, .texto = L"Agregar acceso directo al escritorio"}};
  PictureBox pnlActualizar{this, {.nombre = L"pnlActualizar", .x = 100, .y = 0, .ancho = 460, .alto = 290,
                                  .banderas = SinBorde}};
  Label lblMensaje{this, {.nombre = L"lblMensaje", .contenedor = &pnlActualizar, .x = 26, .y = 58, .ancho = 408,
                          .alto = 89, .texto = L"Actualizando", .fuente = {L"Arial", 14}, .banderas = Centrado}};
  ProgressBar Progreso{this, {.nombre = L"Progreso", .contenedor = &pnlActualizar, .x = 87, .y = 194, .ancho = 291,
                              .alto = 41}};
  // The cancel button: it also answers while the window waits on the network.
  Boton btnCancel{this, {.nombre = L"btnCancel", .x = 431, .y = 301, .ancho = 117, .alto = 31, .banderas = Cancelar,
                         .propiedades = {{L"Caption", std::wstring(L"Cancelar")}, {L"FontName", std::wstring(L"Arial")}}}};
  Timer tmrActualizar{this, {.nombre = L"tmrActualizar", .banderas = Deshabilitado, .intervalo = 1}};

 protected:
  void Form_Load() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void btnInstalar_Click();
  void btnCarpeta_Click();
  void btnEjecutar_Click();
  void btnCancel_Click();
  void PedirCancelacion();
  void tmrActualizar_Timer();
  void InstalarEn(const std::wstring& carpeta, bool escritorio);
  void FalloDeInstalacion(const std::wstring& texto);
  // Repaints and lets pending messages run; false when the window is gone afterwards (a
  // run-time error reported meanwhile unloads every window) or the user asked to stop.
  bool Repintar();
  // Whether the update may go on: the window is still loaded and nobody asked it to stop.
  bool Sigue() const;
  // The update proper: returns at the first failure (gone out through SinActualizar), at a
  // cancel, or once the program started and the window unloaded.
  void ActualizarComponentes(int32_t ID);
  // Reads catalogue ID into catalogo_ (empty when it cannot be read); true when it was read.
  bool LeerCatalogo(int32_t ID);
  // Remembers the catalogue's version of ID as failed today; false only when it could not be
  // written (nothing to remember when the catalogue names no version of ID).
  bool RecordarFallo(int32_t ID);
  // The installed program that the update starts: the catalogue's program as its row names it,
  // else the folder's "Quenvaro.exe"; "" when neither is in the folder.
  std::wstring ProgramaInstalado(int32_t ID) const;
  // The failure's box, in front of other programs' windows and owned by this window.
  void Avisar(const std::wstring& texto);
  // Installs the catalogue's outdated components in order; "" when all are current (or the
  // user cancelled), else the first failure's message.
  std::wstring ActualizarEntradas(const Dictionary& cat);
  // The settings file cannot be used: its text, or "" when it can.
  std::wstring ConfiguracionNoDisponible() const;
  // Starts the program and unloads the window; when it cannot be started, says so in the window.
  void Iniciar(const std::wstring& ejecutable, const std::wstring& argumentos);
  void ProgresoDescarga(short porcentaje);
  // Whether the component is installed at version, whole. A file that another program holds is
  // waited for first (EsperarComponente); false when the user asked to stop meanwhile.
  bool AppAlDia(int32_t id, long long version);
  // Waits, the window answering, until ruta can be read, up to a bound; false when it is still
  // held then or the user asked to stop.
  bool EsperarComponente(const std::wstring& ruta);
  int16_t DescargaManual(const std::wstring& archivo, const std::wstring& url);
  bool Falla(const std::wstring& texto);
  bool FallaDeManifiesto(int32_t ID, const std::wstring& texto);
  // Records the verified file's row and moves it over the installed one, as one step: a row
  // that cannot be written leaves the installed file as it was.
  bool Registrar(int32_t ID, const Preparacion& preparacion, const DatosManifiesto& datos);

  std::unique_ptr<cInternet> ClienteDescargas;
  std::shared_ptr<Dictionary> catalogo_;  // the catalogue once read
  ConexionConAmbito progreso_;
  std::function<void()> actualizar_;
  int16_t TotalElementos = 0;
  int16_t IndiceElemento = 0;
  std::wstring motivo_;
  std::wstring componente_;  // the file name of the component being installed, when known
  std::wstring carpeta_;
  bool omitido_ = false;  // the user went on without the component
  bool omitidos_ = false;  // some component of this update was left out so
};
