#include "Bombeo.h"

namespace {

Bombeo bombeoActual = nullptr;

}  // namespace

void EstablecerBombeo(Bombeo bombeo) { bombeoActual = bombeo; }

void DejarCorrerMensajes() {
  if (bombeoActual) bombeoActual();
}
