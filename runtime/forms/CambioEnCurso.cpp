#include "CambioEnCurso.h"

#include <algorithm>

#include "Ventana.h"

namespace {

// The top-level windows held by a change, once for each change that holds them.
std::vector<HWND> conCambio;

}  // namespace

namespace Formularios {

CambioEnCurso::CambioEnCurso(HWND ademas) {
  for (HWND v : Ventana::RaicesEnManejo()) {
    if (IsWindow(v)) ventanas_.push_back(v);
  }
  if (ademas && IsWindow(ademas)) ventanas_.push_back(GetAncestor(ademas, GA_ROOT));
  conCambio.insert(conCambio.end(), ventanas_.begin(), ventanas_.end());
}

CambioEnCurso::~CambioEnCurso() {
  for (HWND v : ventanas_) {
    conCambio.erase(std::find(conCambio.begin(), conCambio.end(), v));
    // Posted: a close put off comes after the handler that made the change has returned.
    if (!RetieneCambio(v) && IsWindow(v)) PostMessageW(v, MensajeFinDelCambio(), 0, 0);
  }
}

bool RetieneCambio(HWND raiz) { return std::find(conCambio.begin(), conCambio.end(), raiz) != conCambio.end(); }

UINT MensajeFinDelCambio() {
  static const UINT mensaje = RegisterWindowMessageW(L"QuenvaroFinDelCambio");
  return mensaje;
}

}  // namespace Formularios
