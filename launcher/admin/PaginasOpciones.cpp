/*
 * Gives frmOptions the page object for each page number; it builds all six when constructed, and
 * any other number yields nullptr, which ObjetoPagina's callers and Form_Load skip.
 */
#include "PaginaOpciones.h"

#include "pagClave.h"
#include "pagGrupos.h"
#include "pagPermisos.h"
#include "pagUsuarios.h"
#include "pagTarifas.h"
#include "pagTextos.h"

std::unique_ptr<PaginaOpciones> CrearPaginaOpciones(int pagina, frmOptions& frm) {
  switch (pagina) {
    case 0: return std::make_unique<pagClave>(frm);
    case 1: return std::make_unique<pagUsuarios>(frm);
    case 2: return std::make_unique<pagPermisos>(frm);
    case 3: return std::make_unique<pagGrupos>(frm);
    case 4: return std::make_unique<pagTextos>(frm);
    case 5: return std::make_unique<pagTarifas>(frm);
    default: return nullptr;
  }
}
