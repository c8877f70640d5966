#pragma once

// The shut-down's steps that belong to the dock, its pop-up and the work-module protocol;
// each is defined by its own part.

// "DarUvir_DockClosing" to every live module window, then a 500 ms pause.
void AvisarCierreDock();
