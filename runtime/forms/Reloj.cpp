/*
 * Reads and sleeps through a replaceable clock whose empty functions fall back to the system
 * calls. Esperar waits on that clock in slices of at most 20 ms, running messages between slices.
 */
#include "Reloj.h"

#include "Formularios.h"

namespace {
Reloj::Fuente fuente;
}

namespace Reloj {

uint64_t Milisegundos() { return fuente.milisegundos ? fuente.milisegundos() : GetTickCount64(); }

void Dormir(DWORD ms) {
  if (fuente.dormir) {
    fuente.dormir(ms);
    return;
  }
  Sleep(ms);
}

void Establecer(Fuente f) { fuente = std::move(f); }

}  // namespace Reloj

void Esperar(DWORD ms) {
  const uint64_t fin = Reloj::Milisegundos() + ms;
  for (;;) {
    // Messages run at least once, even when ms is 0.
    DoEvents();
    const uint64_t ahora = Reloj::Milisegundos();
    if (ahora >= fin) return;
    // Starting at 1000 with ms 50, the sleeps are 20, 20 and 10.
    Reloj::Dormir(static_cast<DWORD>(std::min<uint64_t>(fin - ahora, 20)));
  }
}
