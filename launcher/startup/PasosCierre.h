#pragma once

#include "ModuloDock.h"
#include "ModuloDockVentana.h"

// The shut-down's steps that belong to the dock, its pop-up and the work-module protocol.
// Until those parts are built, PasosCierre.cpp holds empty ones; each part's own definition
// replaces its line there.

// "DarUvir_DockClosing" to every live module window, then a 500 ms pause.
void AvisarCierreDock();
// The pop-up beside the dock hides and frees its buffer.
void OcultarPopUp();
// "CLOSING|" to every ready module.
void AvisarCierreModulos();
