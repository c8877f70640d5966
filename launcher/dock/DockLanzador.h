#pragma once

#include "DockModulos.h"

// The dock as opening and updating a work module sees it: its window and its tables.
class DockLanzador : public DockModulos {
 public:
  HWND Ventana() const override;
  bool ItemEsModulo(int16_t item) const override;
  int32_t IdApp(int16_t item) const override;
  int16_t IndiceModuloDeId(int16_t item) const override;
  int16_t NumModulos() const override;
  HWND VentanaModulo(int16_t modulo) const override;
  bool Listo(int16_t modulo) const override;
  int16_t UltimoEstado(int16_t modulo) const override;
  void ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                     HICON icono) override;
  std::wstring ArgumentosDock() const override;
  void MostrarProgresoModulo(int16_t modulo, int16_t porcentaje) override;
};

// The program's one dock, over the default instance of frmLanzador.
DockLanzador& DockDelLanzador();
