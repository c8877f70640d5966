#include <windows.h>

#include "modInstalador.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR argumentos, int) { return Main(argumentos ? argumentos : L""); }
