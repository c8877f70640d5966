#include <windows.h>

// Entry point of the installer; its start-up procedure fills it.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return 0;
}
