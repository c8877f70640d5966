#include <windows.h>

#include "App.h"
#include "CargaDeBibliotecas.h"
#include "modInstalador.h"

// Entry point of the installer: libraries from System32 only, the single-instance flag, then
// the start-up with the command line's arguments; the exit code is the road's result.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR argumentos, int) {
  RestringirBibliotecas();
  App::TomarMarcaDeInstancia();
  return Main(argumentos ? argumentos : L"");
}
