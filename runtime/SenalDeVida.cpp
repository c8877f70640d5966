/*
 * Keeps a map from the address of each living SenalDeVida to a serial number handed out at
 * construction, guarded by one slim reader/writer lock. Destruction removes the entry, and a
 * Testigo checks that its address still maps to the serial it captured. Serials only grow, so a
 * new mark built at a freed mark's address gets a different number.
 */
#include "SenalDeVida.h"

#include <windows.h>

#include <unordered_map>

#include "Err.h"
#include "Traza.h"

namespace {

SRWLOCK cerrojo = SRWLOCK_INIT;
uint64_t ultimaSerie = 0;

// The living marks, each with its serial number.
std::unordered_map<const SenalDeVida*, uint64_t>& Vivas() {
  // The map is never deleted, so marks destroyed during static teardown still find it.
  static auto* vivas = new std::unordered_map<const SenalDeVida*, uint64_t>;
  return *vivas;
}

uint64_t Anotar(const SenalDeVida* s) {
  AcquireSRWLockExclusive(&cerrojo);
  const uint64_t serie = ++ultimaSerie;
  Vivas()[s] = serie;
  ReleaseSRWLockExclusive(&cerrojo);
  return serie;
}

}  // namespace

SenalDeVida::SenalDeVida() : serie_(Anotar(this)) {}

// A copy is a new mark with its own address and serial; it does not share the original's.
SenalDeVida::SenalDeVida(const SenalDeVida&) : serie_(Anotar(this)) {}

SenalDeVida::~SenalDeVida() {
  AcquireSRWLockExclusive(&cerrojo);
  Vivas().erase(this);
  ReleaseSRWLockExclusive(&cerrojo);
}

void SenalDeVida::Testigo::Comprobar(const wchar_t* donde) const {
  AcquireSRWLockShared(&cerrojo);
  const auto it = Vivas().find(senal_);
  // Example: a mark at address A got serial 7 and was freed, then a new mark at A got serial 9; a
  // witness holding 7 sees 9 and fails.
  const bool viva = it != Vivas().end() && it->second == serie_;
  ReleaseSRWLockShared(&cerrojo);
  if (viva) return;
  // The trace is written before raising, so the place is recorded even if the error is handled.
  Traza({donde, L"Objeto liberado durante su espera"});
  Err::Raise(51, donde, L"Error interno: un objeto se liberó mientras esperaba");
}
