#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "Actividad.h"
#include "Form.h"

// The program's forms: the ordered list of loaded forms, the default instances, the message
// loop and DoEvents.
namespace Formularios {

// Loaded forms in the order they were loaded.
std::vector<Form*> Cargados();

void AlCargar(Form* f);
void AlDescargar(Form* f);
void AlDestruir(Form* f);

// Unloads every loaded form, newest last, ignoring Cancel: the program's end when it sets none
// of its own (Actividad.h).
void DescargarTodos();

// The place of a form type's default instance.
std::unique_ptr<Form>& RanuraPredeterminada(std::type_index tipo);

// A form object whose destruction waits until no handler runs (a click handler may unload
// its own form).
void Enterrar(std::unique_ptr<Form> f);
void VaciarCementerio();

// Runs the message loop until no form is loaded (or WM_QUIT).
int Ejecutar();

// The program's top level: runs its start-up procedure, then the message loop. A run-time
// error that start-up leaves unhandled gets the unhandled-error message, like one raised in
// an event handler.
int EjecutarPrograma(const std::function<void()>& inicio);

// Gives one message its way: keys through the form's preview, then TranslateMessage and
// DispatchMessage; drops a click or holds a key meant for a window busy waiting (EsperarOcupado).
void Despachar(MSG& m);

// A key message through the key handling of the form it is meant for (KeyPreview, default and
// cancel buttons, Tab order); true when the form used it up.
bool PretraducirEnSuForma(MSG& m);

}  // namespace Formularios

// The default instance of a form type: created on first use, cleared by Unload, so the next
// use creates a fresh one.
template <class T>
T& Instancia() {
  auto& r = Formularios::RanuraPredeterminada(std::type_index(typeid(T)));
  if (!r) {
    r = std::make_unique<T>();
    r->MarcarPredeterminada();
  }
  return static_cast<T&>(*r);
}

// True while the default instance of T exists (touching it with Instancia creates it).
template <class T>
bool InstanciaExiste() {
  return static_cast<bool>(Formularios::RanuraPredeterminada(std::type_index(typeid(T))));
}

// Lets pending messages run; returns the number of loaded forms.
int DoEvents();

// The screen: pointer over every window of the program, and pixel conversions.
namespace Screen {

enum : int { vbDefault = 0, vbArrow = 1, vbHourglass = 11 };

int MousePointer();
void MousePointer(int puntero);
int TwipsPerPixelX();
int TwipsPerPixelY();
Form* ActiveForm();

}  // namespace Screen
