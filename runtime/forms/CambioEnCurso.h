#pragma once

#include <windows.h>

#include <vector>

namespace Formularios {

// A change the user made (what writes to the gateway or to a local database) runs under this
// scope, from the start of its handler to the end of what it tells. The windows whose handlers
// run it do not close meanwhile: a close asked for then (the close box, Alt+F4, Esc, the
// program's end) waits, the window saying that it is saving, and comes once the change has
// ended, after its outcome was told in a box of the window the user asked to close. Its waits
// are therefore never given up for a closed window.
class CambioEnCurso {
 public:
  // Ademas: a window the change also belongs to that may not be on the handlers' stack (the
  // page's own window, for a change made from one of its pop-ups).
  explicit CambioEnCurso(HWND ademas = nullptr);
  ~CambioEnCurso();
  CambioEnCurso(const CambioEnCurso&) = delete;
  CambioEnCurso& operator=(const CambioEnCurso&) = delete;

 private:
  std::vector<HWND> ventanas_;
};

// True while a change runs under a handler of top-level window Raiz.
bool RetieneCambio(HWND raiz);

// The message a window gets once the last change that held it has ended: a close it put off
// comes then, after the change's handler has returned.
UINT MensajeFinDelCambio();

}  // namespace Formularios
