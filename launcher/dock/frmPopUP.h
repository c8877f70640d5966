#pragma once

#include <cstdint>
#include <string>

#include "Forms.h"
#include "Gdi.h"

// The small rounded window right of the dock: the card of a dock item (icon, name and, while
// its work module reports progress, a bar with the percentage) or the user label (agency
// and user). Topmost, never activated, no task-bar button; one instance, hidden between uses.
class frmPopUP : public Form {
 public:
  frmPopUP();

  // The card of dock item indice; x the window's left edge, y the top of the item's row.
  void MostrarModulo(int16_t indice, int32_t x, int32_t y);
  // Repaints the card when the window is visible.
  void Refrescar();
  // Hides the window and frees its back buffer.
  void Ocultar();
  // The user label with its top left corner at (x, y).
  void MostrarTexto(int32_t x, int32_t y);

  // The item whose card is shown; -1 while the label is.
  int16_t ItemMostrado() const { return itemMostrado_; }
  int32_t AnchoPopUp() const { return anchoPopUp_; }
  int32_t AltoPopUp() const { return altoPopUp_; }

 protected:
  void Form_Paint() override;
  void Form_Click() override;
  void Form_Unload(int& Cancel) override;

 private:
  void Colocar(int32_t x, int32_t y);
  void CrearBufferPopUp();
  void PintarModulo();
  void PintarTexto();
  void PintarBorde(HDC hdc) const;
  void Copiar();
  int Escalado(double valor) const;

  BufferDibujo buffer_;
  int16_t itemMostrado_ = -1;
  int32_t anchoPopUp_ = 0;
  int32_t altoPopUp_ = 0;
};

// The user label's two lines: the agency and the user, each with its id for internal staff.
struct LineasEtiqueta {
  std::wstring empresa;
  std::wstring usuario;
};
LineasEtiqueta TextoEtiqueta();

// Records the progress of work module indice (an index of Modulos) and shows its card with
// the bar while it runs (1 to 100; at 100 the card stays one second, then goes and the
// progress is cleared); any other value hides the card.
void MostrarProgresoModulo(int16_t indice, int16_t porcentaje);
