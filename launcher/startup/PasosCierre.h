#pragma once

// The shut-down's step that belongs to the work-module protocol, not built yet: until it is,
// PasosCierre.cpp holds an empty one, which its own definition replaces.

// "DarUvir_DockClosing" to every live module window, then a 500 ms pause.
void AvisarCierreDock();
