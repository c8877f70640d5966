#include "PaginaOpciones.h"

#include "pagClave.h"

std::unique_ptr<PaginaOpciones> CrearPaginaOpciones(int pagina, frmOptions& frm) {
  switch (pagina) {
    case 0: return std::make_unique<pagClave>(frm);
    default: return nullptr;
  }
}
