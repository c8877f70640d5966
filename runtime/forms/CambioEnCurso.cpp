/*
 * Records a change under the live top-level windows of the running handlers, plus an optional
 * extra window's root, for this scope's lifetime.
 */
#include "CambioEnCurso.h"

#include "Actividad.h"
#include "Ventana.h"

namespace Formularios {

CambioEnCurso::CambioEnCurso(HWND ademas) {
  for (HWND v : Ventana::RaicesEnManejo()) {
    if (IsWindow(v)) ventanas_.push_back(v);
  }
  if (ademas && IsWindow(ademas)) ventanas_.push_back(GetAncestor(ademas, GA_ROOT));
  EmpezarCambio(ventanas_);
}

CambioEnCurso::~CambioEnCurso() { TerminarCambio(ventanas_); }

}  // namespace Formularios
