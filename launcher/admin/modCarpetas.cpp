/*
 * Checks that the folder exists, then has EscribirPrueba try a timer-named test file in it.
 */
#include "modCarpetas.h"

#include "modApps.h"
#include "modInicio.h"

bool ProbarEscritura(const std::wstring& carpeta) {
  return ExisteCarpeta(carpeta) && EscribirPrueba(carpeta + L"\\.wr_test_" + TextoDelTimer() + L".tmp");
}
