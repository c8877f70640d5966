#pragma once

#include <array>
#include <memory>
#include <string>

#include "Boton.h"
#include "Forms.h"
#include "PaginaOpciones.h"
#include "Picture.h"
#include "cPestanas.h"
#include "frmCalendario.h"

class pagClave;

// The administration and settings window: six pages under a tab strip, the tabs a user gets
// chosen by the profile ("Perfil") read at every load. Each page is a class of its own
// (PaginaOpciones) hosted on one of the page boxes picPag0 ... picPag5. One default instance;
// closing it unloads it, and the next opening reads the profile again.
class frmOptions : public Form {
 public:
  frmOptions();
  ~frmOptions() override;

  // --- Entries of the other windows ---

  // The dock's bottom strip: the window with every tab the profile allows, modeless at the
  // chosen monitor's bottom left.
  static void MostrarDesdeLanzador();
  // The sign-in's forced change: only the password tab, the password just typed in the
  // old-password box (in clear when mostrarEnClaro), modal over the sign-in window.
  static void CambioObligatorio(Form& propietario, const std::wstring& claveAnterior, bool mostrarEnClaro);

  // Gives the sign-in and the dock their ways into this window (the two entries above).
  static void Enlazar();

  // --- Public members of the window ---

  long FilaSeleccionada() const { return FilaActual; }
  static bool ValidarCorreo(const std::wstring& correo);
  void btnOjo1_Click();
  void AlternarVerClave();
  // Limits the strip to the password tab.
  void SoloCambioClave();
  void LlenarUsuarios() { LlenarPagina(1); }
  void LlenarGrupos() { LlenarPagina(3); }
  void LlenarTextos() { LlenarPagina(4); }
  void LlenarTarifas() { LlenarPagina(5); }

  std::shared_ptr<Picture> IconoReinicio;
  std::shared_ptr<Picture> IconoMover;
  std::shared_ptr<Picture> IconoEditar;
  // The grid row a mouse handler remembered for a later event.
  long FilaActual = 0;
  // The profile's level ("Admin") read at load: what the user may grant and touch.
  int Nivel = 0;
  // The role the user may grant and touch up to: internal staff all of them.
  int NivelPropio() const;
  // The shared date picker, taken at each use: closing it destroys the instance.
  static frmCalendario& Calendario();

  // The page box of a page number (nullptr outside 0 to 5), the page shown, its page object.
  PictureBox* Pagina(long indice);
  long PaginaActual() const;
  PaginaOpciones* ObjetoPagina(long indice) const;
  pagClave& Clave() const;
  // The tabs in the strip, as page numbers in strip order.
  const std::array<long, 6>& PaginasPestana() const { return paginasPestana_; }
  long CantidadPestanas() const { return cantidadPestanas_; }
  cPestanas* Pestanas() const { return pestanas_.get(); }

  PictureBox picPestanas{this, {.nombre = L"picPestanas", .x = 7, .y = 4, .ancho = 877, .alto = 36,
                                .colorFondo = 0xFFFFFF, .banderas = SinBorde}};
  PictureBox picPag0{this, {.nombre = L"picPag0", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = SinBorde | Persistente}};
  PictureBox picPag1{this, {.nombre = L"picPag1", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = Oculto | SinBorde | Persistente}};
  PictureBox picPag2{this, {.nombre = L"picPag2", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = Oculto | SinBorde | Persistente}};
  PictureBox picPag3{this, {.nombre = L"picPag3", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = Oculto | SinBorde | Persistente}};
  PictureBox picPag4{this, {.nombre = L"picPag4", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = Oculto | SinBorde | Persistente}};
  PictureBox picPag5{this, {.nombre = L"picPag5", .x = 7, .y = 40, .ancho = 877, .alto = 465, .colorFondo = 0xFFFFFF,
                            .banderas = Oculto | SinBorde | Persistente}};
  Boton btnAddUser{this, {.nombre = L"btnAddUser", .x = 12, .y = 510, .ancho = 143, .alto = 37,
                          .banderas = Oculto, .propiedades = EstiloAceptar(L"Agregar")}};
  Boton btnADDGrupo{this, {.nombre = L"btnADDGrupo", .x = 11, .y = 508, .ancho = 156, .alto = 37,
                           .banderas = Oculto, .propiedades = EstiloAceptar(L"Agregar Grupo")}};
  Boton btnDELGrupo{this, {.nombre = L"btnDELGrupo", .x = 178, .y = 508, .ancho = 156, .alto = 37,
                           .banderas = Oculto, .propiedades = EstiloCancelar(L"Eliminar grupo")}};
  Boton btnOKOptions{this, {.nombre = L"btnOKOptions", .x = 737, .y = 508, .ancho = 143, .alto = 37,
                            .propiedades = EstiloAceptar(L"Aceptar")}};
  Timer tmrBusUser{this, {.nombre = L"tmrBusUser", .banderas = Deshabilitado, .intervalo = 500}};
  Timer tmBusPer{this, {.nombre = L"tmBusPer", .banderas = Deshabilitado, .intervalo = 500}};

  // The design properties of the window's two button styles.
  static std::vector<Propiedad> EstiloAceptar(const std::wstring& caption);
  static std::vector<Propiedad> EstiloCancelar(const std::wstring& caption);

 protected:
  void Form_Load() override;

 private:
  void LlenarPagina(long pagina);
  void ConfigurarPestanas(const std::array<bool, 6>& visibles);
  void MostrarPagina();
  void Pestanas_Cambio(long previo);
  void btnOKOptions_Click();

  std::array<std::unique_ptr<PaginaOpciones>, 6> paginas_;
  std::unique_ptr<cPestanas> pestanas_;
  ConexionConAmbito cambioPestana_;
  std::array<long, 6> paginasPestana_{};
  long cantidadPestanas_ = 0;
};
