#pragma once

#include "Control.h"

// A timer: while its form is loaded, Enabled and Interval > 0, Timer is raised every Interval
// milliseconds on the user-interface thread. Each timer has an id of its own (tests step a
// timer by it).
class Timer : public Control {
 public:
  Timer(Form* forma, Diseno d);
  ~Timer() override;

  int Interval() const { return intervalo_; }
  void Interval(int ms);
  bool Enabled() const { return activo_; }
  void Enabled(bool v);
  UINT_PTR Id() const { return id_; }

  // The Timer event (handlers named <timer>_Timer).
  Evento<> Tick;

  // The window that receives the WM_TIMER of every timer (tests post to it).
  static HWND VentanaTemporizadores();
  // Raises Tick for the timer with this id (what WM_TIMER does).
  static void Disparar(UINT_PTR id);

  bool SinVentana() const override { return true; }

 protected:
  void AlCargar() override;
  void AlDescargar() override;

 private:
  void Programar();

  int intervalo_;
  bool activo_;
  bool corriendo_ = false;
  UINT_PTR id_;
};
