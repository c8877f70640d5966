#include <windows.h>

#include "ActualizacionFallida.h"
#include "App.h"
#include "Formularios.h"
#include "VentanasInternas.h"
#include "modInicio.h"

// Entry point of the launcher: the single-instance flag, the installer's one switch, then the
// start-up and the message loop, under the class library's unhandled-error handler.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR argumentos, int) {
  App::TomarMarcaDeInstancia();
  SinEntregaAlInstalador = PideSinActualizar(argumentos ? argumentos : L"");
  EnlazarVentanasInternas();
  return Formularios::EjecutarPrograma(Main);
}
