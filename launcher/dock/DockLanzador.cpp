#include "DockLanzador.h"

#include "Formularios.h"
#include "ModuloDock.h"
#include "PasosCierre.h"
#include "modAppsModulo.h"
#include "frmLanzador.h"

namespace {

bool EsModulo(int16_t modulo) { return modulo >= 0 && modulo < ::NumModulos(); }

}  // namespace

HWND DockLanzador::Ventana() const { return Instancia<frmLanzador>().hWnd(); }

bool DockLanzador::ItemEsModulo(int16_t item) const { return EsItemModulo(item); }

int32_t DockLanzador::IdApp(int16_t item) const { return EsItemModulo(item) ? DatosAppItem[item].Id : 0; }

int16_t DockLanzador::IndiceModuloDeId(int16_t item) const { return ::IndiceModuloDeId(item); }

int16_t DockLanzador::NumModulos() const { return ::NumModulos(); }

HWND DockLanzador::VentanaModulo(int16_t modulo) const { return EsModulo(modulo) ? Modulos[modulo].hWnd : nullptr; }

bool DockLanzador::Listo(int16_t modulo) const { return EsModulo(modulo) && Modulos[modulo].Listo; }

int16_t DockLanzador::UltimoEstado(int16_t modulo) const {
  return EsModulo(modulo) ? static_cast<int16_t>(Modulos[modulo].UltimoEstado) : 0;
}

void DockLanzador::ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                                 HICON icono) {
  if (EsItemModulo(item)) {
    Items[item].Destino = ruta;
    DatosAppItem[item].Ruta = ruta;
    DatosAppItem[item].Clave = clave;
    if (icono) Items[item].hIcono.Restablecer(icono);
  }
  if (EsModulo(modulo)) {
    RegModulo& m = Modulos[modulo];
    m.Ruta = ruta;
    m.Clave = clave;
    m.hWnd = nullptr;
    m.Listo = false;
    m.Insignia = 0;
  }
  Instancia<frmLanzador>().Redibujar();
}

std::wstring DockLanzador::ArgumentosDock() const { return ::ArgumentosDock; }

void DockLanzador::MostrarProgresoModulo(int16_t modulo, int16_t porcentaje) {
  if (!EsModulo(modulo)) return;
  Modulos[modulo].Progreso = porcentaje;
  Instancia<frmLanzador>().Redibujar();
}

DockLanzador& DockDelLanzador() {
  static DockLanzador dock;
  return dock;
}

void AvisarCierreModulos() { AvisarCierreModulos(DockDelLanzador()); }
