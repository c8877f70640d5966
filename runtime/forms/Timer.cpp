#include "Timer.h"

#include <map>

#include "Form.h"

namespace {

std::map<UINT_PTR, Timer*>& Temporizadores() {
  static std::map<UINT_PTR, Timer*> t;
  return t;
}

UINT_PTR siguienteId = 0x5000;

// A message-only window of the user-interface thread that turns WM_TIMER into Timer events.
class VentanaTimers : public Ventana {
 public:
  VentanaTimers() {
    ArgsVentana a;
    a.padre = HWND_MESSAGE;
    a.x = a.y = a.ancho = a.alto = 0;
    Crear(a);
  }

 protected:
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_TIMER) {
      Timer::Disparar(wp);
      return 0;
    }
    return ProcPredeterminado(msg, wp, lp);
  }
};

}  // namespace

HWND Timer::VentanaTemporizadores() {
  static VentanaTimers ventana;
  return ventana.hWnd();
}

void Timer::Disparar(UINT_PTR id) {
  auto it = Temporizadores().find(id);
  if (it == Temporizadores().end() || !it->second->activo_) return;
  // A tick is its form's handler: a wait it starts keeps that form busy.
  const Ventana::EnManejo en(it->second->Parent().hWnd());
  it->second->Tick();
}

Timer::Timer(Form* forma, Diseno d)
    : Control(forma, std::move(d)),
      intervalo_(d_.intervalo),
      activo_(!(d_.banderas & Deshabilitado)),
      id_(++siguienteId) {
  Temporizadores()[id_] = this;
}

Timer::~Timer() {
  if (corriendo_) KillTimer(VentanaTemporizadores(), id_);
  Temporizadores().erase(id_);
}

void Timer::AlCargar() { Programar(); }

void Timer::AlDescargar() {
  if (corriendo_) KillTimer(VentanaTemporizadores(), id_);
  corriendo_ = false;
}

void Timer::Interval(int ms) {
  intervalo_ = ms;
  Programar();
}

void Timer::Enabled(bool v) {
  activo_ = v;
  Programar();
}

void Timer::Programar() {
  const bool debe = activo_ && intervalo_ > 0 && Cargado();
  HWND h = VentanaTemporizadores();
  if (debe) {
    // SetTimer with the same id restarts the count, as setting Interval or Enabled does.
    SetTimer(h, id_, static_cast<UINT>(intervalo_), nullptr);
  } else if (corriendo_) {
    KillTimer(h, id_);
  }
  corriendo_ = debe;
}
