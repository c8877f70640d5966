#pragma once

// The shut-down's steps that belong to the dock, its pop-up and the work-module protocol;
// each is defined by its own part.

// "DarUvir_DockClosing" to every live module window, then a 500 ms pause when it posted one.
void AvisarCierreDock();
// The dock leaves the application bar; the shell gives the strip back to the work area.
void QuitarAppBar();
// The pop-up beside the dock hides and frees its buffer.
void OcultarPopUp();
// "CLOSING|" to every ready module.
void AvisarCierreModulos();
// The dock's item icons are destroyed.
void LiberarIconos();
