/*
 * Opens the dock's built-in windows by number and gives the dock that opener; other numbers do
 * nothing.
 */
#include "VentanasInternas.h"

#include "EnlacesDock.h"
#include "frmUsuarios.h"
#include "frmWEB.h"
#include "modInicio.h"

void AbrirVentanaInterna(int numero) {
  if (numero == 1) MostrarEnMonitor(Instancia<frmUsuarios>(), 3, 10);
  if (numero == 2) MostrarEnMonitor(Instancia<frmWEB>(), 0, 10);
}

void EnlazarVentanasInternas() { EnlacesDock::Actuales().AbrirVentanaInterna = &AbrirVentanaInterna; }
