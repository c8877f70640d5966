#pragma once

#include "Form.h"

// The dock: a narrow tool window on the chosen monitor's left edge, registered as an
// application bar.
class frmLanzador : public Form {
 public:
  frmLanzador();

  // The dock's current width in pixels.
  int AnchoDock() const;
  // Loads the signed-in user's modules through ClienteEmpresa and repaints.
  void CargarModulos();
};
