#pragma once

#include "Control.h"

// A windowless shape: rectangle, square, oval, circle, rounded rectangle or rounded square.
class Shape : public Control {
 public:
  enum : int { vbShapeRectangle, vbShapeSquare, vbShapeOval, vbShapeCircle, vbShapeRoundedRectangle, vbShapeRoundedSquare };

  Shape(Form* forma, Diseno d);

  int Forma() const { return forma_tipo_; }
  void Forma(int f);
  DWORD BorderColor() const { return colorBorde_; }
  void BorderColor(DWORD c);
  int BorderWidth() const { return anchoBorde_; }
  void BorderWidth(int w);
  DWORD FillColor() const { return colorRelleno_; }
  // Fill solid (true) or transparent (false, the default).
  void FillColor(DWORD c, bool solido = true);

  bool SinVentana() const override { return true; }
  void PintarSinVentana(HDC dc) override;

 private:
  int forma_tipo_;
  DWORD colorBorde_;
  int anchoBorde_ = 1;
  DWORD colorRelleno_;
  bool relleno_;
};
