#include "EnlacesDock.h"

#include "DockLanzador.h"
#include "PasosCierre.h"
#include "modAplicacion.h"
#include "modAppsModulo.h"

namespace EnlacesDock {

Enlaces DelPrograma() {
  Enlaces e;
  e.AbrirModulo = [](int16_t item) { AbrirModulo(DockDelLanzador(), item); };
  e.AvisarCierreModulos = [] { ::AvisarCierreModulos(); };
  e.CerrarAplicacion = [](bool actualizar) { CerrarAplicacion(actualizar); };
  return e;
}

Enlaces& Actuales() {
  static Enlaces enlaces = DelPrograma();
  return enlaces;
}

}  // namespace EnlacesDock
