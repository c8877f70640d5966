#include <windows.h>

#include "App.h"
#include "Formularios.h"
#include "VentanasInternas.h"
#include "modInicio.h"

// Entry point of the launcher: the single-instance flag, then the start-up and the message
// loop, under the class library's unhandled-error handler.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  App::TomarMarcaDeInstancia();
  EnlazarVentanasInternas();
  return Formularios::EjecutarPrograma(Main);
}
