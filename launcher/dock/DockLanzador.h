#pragma once

#include <map>
#include <string>
#include <vector>

#include "DockModulos.h"
#include "Gdi.h"
#include "Manija.h"

// The dock's tables and window seen as what opening a module and the module protocol need of
// them.
class DockLanzador final : public DockModulos {
 public:
  HWND Ventana() const override;
  bool ItemEsModulo(int16_t item) const override;
  int32_t IdApp(int16_t item) const override;
  int16_t IndiceModuloDeId(int16_t item) const override;
  int16_t NumModulos() const override;
  HWND VentanaModulo(int16_t modulo) const override;
  bool Listo(int16_t modulo) const override;
  int32_t UltimoEstado(int16_t modulo) const override;
  std::wstring Clave(int16_t modulo) const override;
  std::wstring Ruta(int16_t modulo) const override;
  bool ProcesoDelModulo(int16_t modulo, DWORD pid) const override;
  void ProcesoIniciado(const std::wstring& ruta, HANDLE proceso) override;
  void Anunciar(int16_t modulo, HWND ventana) override;
  void Olvidar(int16_t modulo) override;
  void Insignia(int16_t modulo, int16_t cuenta) override;
  void Estado(int16_t modulo, const std::wstring& texto) override;
  void UltimoEstado(int16_t modulo, int32_t estado) override;
  void Redibujar() override;
  void AbrirDestino(const std::wstring& destino) override;
  void ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                     HICON icono) override;
  std::wstring ArgumentosDock() const override;
  void MostrarProgresoModulo(int16_t modulo, int16_t porcentaje) override;

 private:
  // The running processes started for each program file (long path in capitals); kept apart
  // from the module table, which a reload rebuilds while the modules go on running. A module
  // that hands over to a copy already running is answered by that copy. The open handles keep
  // the process ids from being given to other processes.
  std::map<std::wstring, std::vector<Manija>> procesos_;
};

// The program's dock.
DockLanzador& Dock();

// Links the dock's calls to the module start, the protocol's closing notices and the pop-up;
// called once at start-up.
void EnlazarDock();
