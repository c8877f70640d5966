/*
 * A windowless label that its container paints: it fills the background when opaque, optionally
 * draws a one-pixel black frame, then wraps the caption inside. Mouse messages routed to it become
 * MouseDown, MouseUp, Click and DblClick.
 */
#include "Label.h"

// Alignment codes are 0 left, 1 right and 2 centre, with the centred flag winning over the right
// flag. The label is transparent if flagged so or if it has no background colour.
Label::Label(Form* forma, Diseno d)
    : Control(forma, std::move(d)),
      texto_(d_.texto),
      alineacion_((d_.banderas & Centrado) ? 2 : (d_.banderas & Derecha) ? 1 : 0),
      transparente_((d_.banderas & Transparente) || d_.colorFondo == kSinColor) {}

void Label::Caption(const std::wstring& texto) {
  texto_ = texto;
  InvalidarArea();
}

void Label::Alignment(int a) {
  alineacion_ = a;
  InvalidarArea();
}

void Label::BackStyle(int estilo) {
  transparente_ = estilo == 0;
  InvalidarArea();
}

void Label::PintarSinVentana(HDC dc) {
  RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
  if (!transparente_) RellenarRect(dc, r, TraducirColor(colorFondo_));
  if (d_.banderas & ConBorde) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Shrinking the rectangle after framing keeps the text off the border.
    InflateRect(&r, -1, -1);
  }
  Seleccion f(dc, FuenteGdi());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Enabled() ? TraducirColor(colorTexto_) : GetSysColor(COLOR_GRAYTEXT));
  // DT_NOPREFIX makes "&" show literally instead of underlining the next letter.
  UINT formato = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
  if (alineacion_ == 1) formato |= DT_RIGHT;
  if (alineacion_ == 2) formato |= DT_CENTER;
  DrawTextW(dc, texto_.c_str(), static_cast<int>(texto_.size()), &r, formato);
}

void Label::RatonSinVentana(UINT msg, int boton, int shift, int x, int y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A right press clears the flag, so only a left press followed by a left release produces
      // Click.
      presionado_ = msg == WM_LBUTTONDOWN;
      MouseDown(boton, shift, fx, fy);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const bool clic = presionado_ && msg == WM_LBUTTONUP;
      presionado_ = false;
      MouseUp(boton, shift, fx, fy);
      if (clic) Click();
      break;
    }
    case WM_LBUTTONDBLCLK:
      DblClick();
      break;
  }
}
