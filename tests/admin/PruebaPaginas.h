#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ApoyoOpciones.h"
#include "Boton.h"
#include "Grilla.h"

// Helpers of the users, permissions and groups pages' tests. The local cloud's agencies 70 to
// 79 start alike (user k of agency e has the id e * 100 + k: 1 "Jefa de Operación" Admin,
// 2 "Líder Comercial" Lider, 3 "Carlos Pérez" User, 4 "Diana López" Aux on the default password,
// 5 "Pedro Inactivo", 6 "Admin Sistema" Admin); 76 to 79 repeat creations on their own path.
// Each test takes an agency and a gateway path of its own.

// Signs user `usuario` of agency `empresa` in on the gateway path `ruta` (the company client
// on "/<empresa>"), opens the administration window and enters the tab of `pagina`.
frmOptions& AbrirPagina(int32_t usuario, int16_t empresa, const std::wstring& ruta, long pagina);

// The middle of a cell, and a point near its right edge, in the grid's pixels.
POINT CentroCelda(const Grilla& g, long fila, long col);
POINT BordeDerecho(const Grilla& g, long fila, long col);
void ClicCelda(Grilla& g, long fila, long col);
// Moves the pointer to a point of the grid, then presses and releases the left button there.
void ClicEn(Grilla& g, POINT p);
// Types a new text into a text cell: the first character opens the editor, Enter ends it.
void EscribirEnCelda(Grilla& g, long fila, long col, const std::wstring& texto);

// Runs `accion` once from the message loop of a modal dialog about to be shown.
void EnElDialogo(std::function<void()> accion);

// What the new user and group dialog showed while CrearConDialogo drove it.
struct VistoDialogo {
  std::wstring caption;
  std::vector<std::wstring> escritos;  // the box's text after each typing
  std::vector<std::wstring> errores;   // the error line after each "Aceptar" that kept it open
  bool quedoAbierto = false;           // every name was refused
};
// Opens the dialog with `abrir` (modal), types each name into its box as keys (so group mode
// drops letters) and presses "Aceptar", until the dialog closes; else saves its screenshot as
// `captura` (when given) and closes it.
VistoDialogo CrearConDialogo(Boton& abrir, const std::vector<std::wstring>& nombres, const std::wstring& captura = L"");

// The bodies of the requests of one action on a path, in order.
std::vector<std::string> Pedidos(const std::wstring& ruta, const std::string& accion);
