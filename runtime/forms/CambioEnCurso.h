#pragma once

#include <windows.h>

#include <vector>

namespace Formularios {

// A change the user made (what writes to the gateway or to a local database) runs under this
// scope, from the start of its handler to the end of what it tells. What it means for the
// windows whose handlers run it, for the program's end and for Windows' session end is the
// record's (Actividad.h): a close asked meanwhile waits, the window saying that it is saving, and
// comes once the change has ended, after its outcome was told in a box of the window the user
// asked to close; the program's end comes after it. Its waits are therefore never given up for a
// closed window.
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

}  // namespace Formularios
