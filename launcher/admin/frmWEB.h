#pragma once

#include <string>

#include "Forms.h"
#include "Navegador.h"

// The maker's web portal for the signed-in user, in the system's browser control.
class frmWEB : public Form {
 public:
  frmWEB();

  // "https://<portal host>/?usuario=<id>&empresa=<id>&nombre=<name>", the name percent-encoded.
  static std::wstring DireccionPortal();

  ::Navegador Navegador{this, {.nombre = L"Navegador", .x = 7, .y = 4, .ancho = 719, .alto = 532}};

 private:
  void AbrirPortal();
};
