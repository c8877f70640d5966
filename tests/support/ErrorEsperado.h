#pragma once

#include <functional>

#include "Err.h"

// The number of the run-time error that an action raises, 0 when it raises none.
inline long NumeroDeError(const std::function<void()>& accion) {
  try {
    accion();
  } catch (const ErrorVB& e) {
    return e.Number();
  }
  return 0;
}
