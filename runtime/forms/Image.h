#pragma once

#include <memory>

#include "Control.h"
#include "GdiPlus.h"

// A windowless picture (PNG with alpha from the program's resources), at its own size or
// stretched to the control's.
class Image : public Control {
 public:
  Image(Form* forma, Diseno d);

  const std::shared_ptr<Imagen>& Picture() const { return imagen_; }
  void Picture(std::shared_ptr<Imagen> imagen);
  bool Stretch() const { return estirar_; }
  void Stretch(bool v);

  Evento<> Click;

  bool SinVentana() const override { return true; }
  void PintarSinVentana(HDC dc) override;
  void RatonSinVentana(UINT msg, int boton, int shift, int x, int y) override;

 protected:
  void AlCargar() override;

 private:
  std::shared_ptr<Imagen> imagen_;
  bool estirar_;
};
