#pragma once

#include <cstdint>
#include <memory>

class cInternet;

// What update mode shares between the start-up (modInstalador) and the window (frmPrincipal):
// the update's state, the update host's client and the progress bar's value.

// The update's state, in one place: the window's Cancel and close box ask it to stop, the wait
// for the main program and every step of the update read it.
class EstadoActualizacion {
 public:
  enum class Fase { Inactiva, EnCurso, Cancelada };

  // From here on the update uses the window: Cancel and the close box only ask it to stop.
  void Comenzar() { fase_ = Fase::EnCurso; }
  // The user asked the update to stop; only a running update can be.
  void Cancelar() {
    if (fase_ == Fase::EnCurso) fase_ = Fase::Cancelada;
  }
  // It ended (the program started, or a failure is shown): the window is the user's again.
  void Terminar() { fase_ = Fase::Inactiva; }

  Fase Estado() const { return fase_; }
  // Running, also while a requested stop is on its way.
  bool EnCurso() const { return fase_ == Fase::EnCurso || fase_ == Fase::Cancelada; }
  bool Cancelada() const { return fase_ == Fase::Cancelada; }

 private:
  Fase fase_ = Fase::Inactiva;
};

// The installer's one update.
EstadoActualizacion& Actualizacion();

// The update host's client of update mode: catalogues and manifests. Created by Main.
extern std::unique_ptr<cInternet> ClienteActualizacion;

// The progress bar's value while entry indice of total downloads at porcentaje: the entries
// before it plus its share, rounded with halves to even. A download without a known length
// reports -1; the value always stays between 0 and 100.
int16_t ValorDeProgreso(int16_t indice, int16_t total, double porcentaje);
