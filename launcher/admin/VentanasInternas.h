#pragma once

// The dock's built-in items that open a window of the launcher: 1 the agency and user switch,
// 2 the web portal. Each opening makes the window anew when it is not open.

void AbrirVentanaInterna(int numero);

// Gives the dock its way to them (EnlacesDock::AbrirVentanaInterna); called at start-up.
void EnlazarVentanasInternas();
