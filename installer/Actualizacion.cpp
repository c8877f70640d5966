/*
 * Keeps what update mode shares: one update state built on first use, the update host's client,
 * and the formula that turns a download's place and percentage into the progress bar's value.
 */
#include "Actualizacion.h"

#include <algorithm>

#include "Variant.h"
#include "cInternet.h"

std::unique_ptr<cInternet> ClienteActualizacion;

EstadoActualizacion& Actualizacion() {
  static EstadoActualizacion estado;
  return estado;
}

int16_t ValorDeProgreso(int16_t indice, int16_t total, double porcentaje) {
  if (total <= 0) return 0;
  const double parte = std::clamp(porcentaje, 0.0, 100.0);
  // Entry 2 of 4 at 50%: 1/4*100 = 25, plus 50/4 = 12.5, gives 37.5, which rounds to 38; a
  // porcentaje of -1 clamps to 0 and adds nothing.
  const double valor = Round(static_cast<double>(indice - 1) / total * 100 + parte / total);
  return static_cast<int16_t>(std::clamp(valor, 0.0, 100.0));
}
