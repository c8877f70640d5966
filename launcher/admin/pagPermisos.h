#pragma once

#include <array>
#include <map>
#include <string>

#include "ApoyoCuentas.h"
#include "Boton.h"
#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"
#include "frmOptions.h"

// The "Permisos" page: one row of module check boxes per user of the agency; each change
// sends the user's whole permission string at once.
class pagPermisos : public PaginaOpciones {
 public:
  static constexpr size_t kModulos = 15;
  using Permisos = std::array<bool, kModulos>;

  explicit pagPermisos(frmOptions& frm);

  void Cargar() override;
  void Llenar() override { LlenarPermisos(); }

  void LlenarPermisos();
  void FiltrarPermisos();
  // Sends the row; true when the gateway stored it.
  bool GuardarPermisos(long fila);

  // The permission string ("Aplicaciones"): character i ticks module i when it is "1";
  // anything else, and every module past the end of a short string, reads as clear.
  static Permisos LeerPermisos(const std::wstring& cadena);
  // Always exactly one "0" or "1" per module.
  static std::wstring EscribirPermisos(const Permisos& permisos);

  PictureBox& pic;
  TextBox txtBusPer{&frm_, {.nombre = L"txtBusPer", .contenedor = &pic, .x = 10, .y = 14, .ancho = 320, .alto = 31,
                            .fuente = {L"Segoe UI", 11}, .sugerencia = L"Escriba para buscar un usuario"}};
  Boton btnClearPer{&frm_, {.nombre = L"btnClearPer", .contenedor = &pic, .x = 300, .y = 17, .ancho = 28, .alto = 26,
                            .banderas = SinTabStop, .propiedades = EstiloLimpiar()}};
  Boton btnBusPer{&frm_, {.nombre = L"btnBusPer", .contenedor = &pic, .x = 340, .y = 11, .ancho = 120, .alto = 37,
                          .propiedades = frmOptions::EstiloAceptar(L"Buscar")}};
  Grilla grlPermisos{&frm_,
                     {.nombre = L"grlPermisos", .contenedor = &pic, .x = 6, .y = 56, .ancho = 865, .alto = 403},
                     Columnas()};

 private:
  static std::vector<ColumnaGrilla> Columnas();
  bool LeerRoles(std::map<int32_t, int>& roles) const;
  void grlPermisos_BeforeEdit(long Row, long Col, bool& Cancel);
  void grlPermisos_AfterEdit(long Row, long Col);
};
