// Placeholders of the shut-down steps whose parts are not built yet (see PasosCierre.h).
#include "PasosCierre.h"

void OcultarPopUp() {}
