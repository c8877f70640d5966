/*
 * Keeps the pump and the pumped wait that the forms layer sets in two file-level pointers; without
 * them, calls do nothing or block in a plain wait.
 */
#include "Bombeo.h"

namespace {

Bombeo bombeoActual = nullptr;
EsperaBombeada esperaActual = nullptr;

}  // namespace

void EstablecerBombeo(Bombeo bombeo) { bombeoActual = bombeo; }

void DejarCorrerMensajes() {
  if (bombeoActual) bombeoActual();
}

void EstablecerEsperaBombeada(EsperaBombeada espera) { esperaActual = espera; }

DWORD EsperarBombeando(HANDLE objeto, DWORD ms) {
  if (esperaActual) return esperaActual(objeto, ms);
  return WaitForSingleObject(objeto, ms);
}
