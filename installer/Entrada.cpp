#include <windows.h>

#include "App.h"
#include "modInstalador.h"

// Entry point of the installer: the single-instance flag, then the start-up with the
// command line's arguments; the exit code is the road's result.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR argumentos, int) {
  App::TomarMarcaDeInstancia();
  return Main(argumentos ? argumentos : L"");
}
