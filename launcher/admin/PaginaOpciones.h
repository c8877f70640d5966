#pragma once

#include <memory>

class frmOptions;

// One page of the administration window: its controls (members hosted on the frame's page
// picture box) and its handlers, in a file pair of its own. The frame creates every page with
// the window, before it loads, and calls the page at its load and at every visit of its tab:
//
//   class pagUsuarios : public PaginaOpciones {
//    public:
//     explicit pagUsuarios(frmOptions& frm) : PaginaOpciones(frm) {
//       frm.btnAddUser.Click.Conectar([this] { btnAddUser_Click(); });
//       grlUsuarios.BeforeEdit.Conectar([this](long r, long c, bool& cancel) { ... });
//     }
//     void Cargar() override;   // e.g. the key column shown to internal users
//     void Llenar() override;   // LlenarUsuarios
//     Grilla grlUsuarios{&frm_, {.nombre = L"grlUsuarios", .contenedor = &frm_.picPag1, ...},
//                        {{L"ID_User", 615, true}, {L"Usuario", 2220}, ...}};
//   };
//
// and one line in PaginasOpciones.cpp: case 1: return std::make_unique<pagUsuarios>(frm);
class PaginaOpciones {
 public:
  explicit PaginaOpciones(frmOptions& frm) : frm_(frm) {}
  virtual ~PaginaOpciones() = default;
  PaginaOpciones(const PaginaOpciones&) = delete;
  PaginaOpciones& operator=(const PaginaOpciones&) = delete;

  // Form_Load, after the controls exist and before the profile is read.
  virtual void Cargar() {}
  // Reloads the page from the gateway; run at every visit of its tab.
  virtual void Llenar() {}

 protected:
  frmOptions& frm_;
};

// The page of a page number (0 "Contraseña", 1 "Usuarios", 2 "Permisos", 3 "Grupos",
// 4 "Textos", 5 "Tarifas"); nullptr while that page is not built. One line per page in
// PaginasOpciones.cpp.
std::unique_ptr<PaginaOpciones> CrearPaginaOpciones(int pagina, frmOptions& frm);
