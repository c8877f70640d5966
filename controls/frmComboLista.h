#pragma once

#include "Emergente.h"
#include "Forms.h"

class cCombo;

// The pop-up list of the combo boxes: one window shared by every cCombo and open for at most
// one (its owner) at a time. It asks the owner for counts, row height and selectability,
// lets it paint the rows, and tells it exactly once per opening how the list closed.
class frmComboLista : public Form {
 public:
  frmComboLista();
  ~frmComboLista() override;

  void Mostrar(cCombo& duenio, int x, int y, int ancho, int alto);
  // Milliseconds since the list last closed when that close was for `duenio`; 100000 when it
  // never closed or last closed for another combo.
  long MsDesdeCierre(const cCombo& duenio) const;
  // A combo that ends while its list is open closes it without being told.
  void Olvidar(const cCombo* duenio);

  bool Abierta() const { return ciclo_.Abierto(); }
  long PrimeraFila() const { return primeraFila_; }
  long FilaActiva() const { return filaActiva_; }
  long FilasVisibles() const { return filasVisibles_; }

  Timer tmrCerrar{this, {.nombre = L"tmrCerrar", .banderas = Deshabilitado, .intervalo = 100}};
  PictureBox picLista{this, {.nombre = L"picLista", .x = 0, .y = 0, .ancho = 300, .alto = 200,
                             .fuente = {L"Segoe UI", 9}, .banderas = SinBorde | Persistente}};

 protected:
  void Form_Load() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_Deactivate() override;
  void Form_Resize() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_MouseWheel(int Delta, bool Horizontal) override { picLista_MouseWheel(Delta, Horizontal); }

 private:
  void Cerrar(long indice);
  void AjustarDesplazamiento();
  void Dibujar();
  void MoverSeleccion(long desde, long paso);
  long FilaEn(float y) const;
  void picLista_MouseMove(float Y);
  void picLista_MouseUp(int Button, float Y);
  void picLista_MouseWheel(int Delta, bool Horizontal);

  cCombo* dueno_ = nullptr;
  long primeraFila_ = 0;
  long filaActiva_ = -1;
  long filasVisibles_ = 0;
  Emergente::Ciclo ciclo_{300};
};
