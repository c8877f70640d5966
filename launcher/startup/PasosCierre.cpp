// Placeholder of the shut-down step whose part is not built yet (see PasosCierre.h).
#include "PasosCierre.h"

void AvisarCierreDock() {}
