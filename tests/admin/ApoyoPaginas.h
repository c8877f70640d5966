#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Forms.h"
#include "Grilla.h"
#include "PaginaOpciones.h"

// Helpers of the administration pages' tests.

// Runs accion inside the modal loop of a dialog that the next call shows: once the dialog is
// visible, from a timer of the thread. The dialog's own handlers then run as for a user.
void AlMostrarse(Form& dialogo, std::function<void()> accion);

// A double click on a grid cell as the mouse makes it (move, press, release, double click).
void DobleClic(Grilla& grilla, long fila, long col);

// How many of the request bodies hold texto.
int Contar(const std::vector<std::string>& cuerpos, const std::string& texto);

// The administration window of an agency administrator on one of its pages, with the company
// client on the agency's own path (each test its own agency); returns the page.
PaginaOpciones& AbrirPagina(int16_t agencia, long pagina);
