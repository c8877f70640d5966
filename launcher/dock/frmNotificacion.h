#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "Forms.h"
#include "Gdi.h"

// One toast card.
struct RegNotificacion {
  int16_t IndiceModulo = -1;  // the dock item of the module it concerns; -1 none
  std::wstring Titulo;
  std::wstring Detalle;
  std::wstring Hora;
  HICON hIcono = nullptr;     // borrowed from the dock item; never destroyed here
};

// Toasts at the bottom left of the chosen monitor, right of the dock: a stack of up to three
// cards, newest on top, that slides in from behind the dock while it fades in. The top card
// counts down five seconds and leaves; each card has "Ver" (open the module it concerns)
// and "Cerrar". Never activated, no task-bar button; one instance, created on first use.
class frmNotificacion : public Form {
 public:
  frmNotificacion();

  // Adds a card (the oldest goes when three are shown) and shows the stack. indice is the
  // dock item of the module concerned, -1 for none; an empty extra reads "hace un momento".
  void MostrarNotificacion(int16_t indice, const std::wstring& titulo, const std::wstring& mensaje,
                           const std::wstring& extra);

  int16_t NumNotif() const { return numNotif_; }
  const RegNotificacion& Notificacion(int16_t k) const { return notificaciones_[k]; }
  int32_t TicsVisibles() const { return ticsVisibles_; }
  bool Animando() const { return animando_; }
  int32_t DestinoX() const { return destinoX_; }
  int32_t DestinoY() const { return destinoY_; }
  int16_t BotonHover() const { return botonHover_; }
  // The window's height for n cards.
  static int32_t AltoPara(int16_t n);

  Timer tmrAnim{this, {.nombre = L"tmrAnim", .banderas = Deshabilitado, .intervalo = 10}};
  Timer tmrNotif{this, {.nombre = L"tmrNotif", .banderas = Deshabilitado, .intervalo = 100}};

 protected:
  void Form_Load() override;
  void Form_Paint() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseMove(int Button, int Shift, float X, float Y) override;
  void Form_MouseDown(int Button, int Shift, float X, float Y) override;

 private:
  void CrearBufferNotif(int32_t alto);
  void PintarNotif(int32_t alto);
  void DibujarContenidoNotif(int16_t k, int32_t y);
  void PosicionarNotif(int32_t alto);
  void AplicarOpacidad(int32_t x, int32_t y, int32_t alto);
  void DibujarFondoNotif(HDC hdc, int32_t x, int32_t y, int32_t ancho, int32_t alto, int32_t color);
  int16_t BotonEnPunto(int32_t x, int32_t y) const;
  void VerNotificacion(int16_t k);
  void QuitarNotificacion(int16_t k);
  void tmrAnim_Timer();
  void tmrNotif_Timer();
  int32_t InicioDeslizamiento() const;
  void Ubicar(int32_t x, int32_t alto);

  std::array<RegNotificacion, 3> notificaciones_{};
  int16_t numNotif_ = 0;
  int32_t ticsVisibles_ = 0;
  int16_t botonHover_ = 0;
  BufferDibujo buffer_;
  int32_t destinoX_ = 0;
  int32_t destinoY_ = 0;
  int32_t actualX_ = 0;
  bool animando_ = false;
};
