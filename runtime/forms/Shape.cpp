/*
 * A windowless shape drawn inside its bounds. Squares, circles and rounded squares are centred in
 * the largest square that fits. A missing fill or zero border width selects the stock null brush
 * or null pen, so the area behind or the outline is left untouched. Rounded corners use a quarter
 * of the shorter side.
 */
#include "Shape.h"

#include <algorithm>

// In a design the shape's text colour is its border and its background colour its fill.
Shape::Shape(Form* forma, Diseno d)
    : Control(forma, std::move(d)),
      forma_tipo_(d_.forma),
      colorBorde_(d_.colorTexto == kSinColor ? 0 : d_.colorTexto),
      colorRelleno_(d_.colorFondo == kSinColor ? 0 : d_.colorFondo),
      relleno_(d_.colorFondo != kSinColor && !(d_.banderas & Transparente)) {}

void Shape::Forma(int f) {
  forma_tipo_ = f;
  InvalidarArea();
}

void Shape::BorderColor(DWORD c) {
  colorBorde_ = c;
  InvalidarArea();
}

void Shape::BorderWidth(int w) {
  anchoBorde_ = w;
  InvalidarArea();
}

void Shape::FillColor(DWORD c, bool solido) {
  colorRelleno_ = c;
  relleno_ = solido;
  InvalidarArea();
}

void Shape::PintarSinVentana(HDC dc) {
  RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
  if (forma_tipo_ == vbShapeSquare || forma_tipo_ == vbShapeCircle || forma_tipo_ == vbShapeRoundedSquare) {
    const int lado = std::min(Width(), Height());
    // For 100×60 bounds, the side is 60 and the square starts 20 pixels in from the left.
    r.left += (Width() - lado) / 2;
    r.top += (Height() - lado) / 2;
    r.right = r.left + lado;
    r.bottom = r.top + lado;
  }
  Pincel pincel(relleno_ ? CreateSolidBrush(TraducirColor(colorRelleno_)) : nullptr);
  Pluma pluma(anchoBorde_ > 0 ? CreatePen(PS_INSIDEFRAME, anchoBorde_, TraducirColor(colorBorde_)) : nullptr);
  Seleccion sp(dc, pluma ? static_cast<HGDIOBJ>(pluma.get()) : GetStockObject(NULL_PEN));
  Seleccion sb(dc, pincel ? static_cast<HGDIOBJ>(pincel.get()) : GetStockObject(NULL_BRUSH));
  // A 60-pixel side gives a corner ellipse 15 pixels wide and high.
  const int radio = std::min(r.right - r.left, r.bottom - r.top) / 4;
  switch (forma_tipo_) {
    case vbShapeOval:
    case vbShapeCircle:
      Ellipse(dc, r.left, r.top, r.right, r.bottom);
      break;
    case vbShapeRoundedRectangle:
    case vbShapeRoundedSquare:
      RoundRect(dc, r.left, r.top, r.right, r.bottom, radio, radio);
      break;
    // Rectangles, squares and any unknown shape code all draw as plain rectangles.
    default:
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
}
