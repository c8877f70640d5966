// The button's painting and mouse input.
#include <objidl.h>
#include <windowsx.h>

#include <gdiplus.h>

#include <vector>

#include "Boton.h"
#include "TrazosGdiPlus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The three colours of one visual state, already turned into COLORREF by DibujarEn.
struct ColoresEstado {
  COLORREF fondo, texto, borde;
};

ARGB ToArgb(COLORREF c) { return ColorArgb(c); }

COLORREF TranslateColor(long c) { return TraducirColor(static_cast<DWORD>(c)); }

GpPath* BuildShapePath(float x, float y, float w, float h, float r) { return TrayectoRedondeado(x, y, w, h, r); }

void RellenarTrayecto(GpGraphics* g, COLORREF color, float x, float y, float w, float h, float r) {
  GpPath* path = BuildShapePath(x, y, w, h, r);
  // A null path draws nothing; the brush and the path are freed after a single fill.
  if (!path) return;
  GpSolidFill* brocha = nullptr;
  GdipCreateSolidFill(ToArgb(color), &brocha);
  GdipFillPath(g, brocha, path);
  GdipDeleteBrush(brocha);
  GdipDeletePath(path);
}

// The border is the ring between the shape and the shape bw pixels inside it, filled: a pen of
// width bw along the middle of that ring draws the same outline, but its half-pixel line lands a
// pixel off under Wine's GDI+ (a 1-pixel line at 0.5 goes to pixel 1), cut at the right edge and
// a pixel inside at the left and top, while a fill covers exactly its own pixels everywhere.
void FormaGdiPlus(HDC dc, int W, int H, int r, int bw, const ColoresEstado& c) {
  GpGraphics* g = nullptr;
  if (GdipCreateFromHDC(dc, &g) != Ok) return;
  GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  // With a border, the full shape is filled in the border colour and the inner shape is painted
  // over it; without one, the full shape is the background. Example: W=100, H=30, r=8, bw=1 fills
  // 0,0,100,30 at radius 8, then 1,1,98,28 at radius 7.
  RellenarTrayecto(g, bw > 0 ? c.borde : c.fondo, 0, 0, static_cast<float>(W), static_cast<float>(H),
                   static_cast<float>(r));
  // When the button is no wider or taller than two borders, the inner fill is skipped and the
  // whole shape shows the border colour.
  if (bw > 0 && W > 2 * bw && H > 2 * bw) {
    RellenarTrayecto(g, c.fondo, static_cast<float>(bw), static_cast<float>(bw), static_cast<float>(W - 2 * bw),
                     static_cast<float>(H - 2 * bw), static_cast<float>(r - bw));
  }
  GdipDeleteGraphics(g);
}

void FormaGdi(HDC dc, int W, int H, int r, int bw, const ColoresEstado& c) {
  {
    Pincel brocha(CreateSolidBrush(c.fondo));
    Seleccion sb(dc, brocha.get());
    Seleccion sp(dc, GetStockObject(NULL_PEN));
    // W + 1 and H + 1 because a shape drawn without a pen leaves out its right and bottom pixel;
    // each corner ellipse is 2r across.
    RoundRect(dc, 0, 0, W + 1, H + 1, 2 * r, 2 * r);
  }
  if (bw > 0) {
    // The pen is centred on the outline, so the outline is inset by half the width plus one: bw 1
    // gives d 1, and bw 4 gives d 3.
    const int d = bw / 2 + 1;
    Pluma pluma(CreatePen(PS_SOLID, bw, c.borde));
    Seleccion sp(dc, pluma.get());
    Seleccion sb(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, d, d, W - d, H - d, 2 * r, 2 * r);
  }
}

// A premultiplied copy of a 32-bit bitmap with straight alpha; the picture keeps its pixels.
HBITMAP PremultiplyAlpha(HBITMAP origen, int ancho, int alto) {
  unsigned char* destino = nullptr;
  HBITMAP copia = CrearMapaBits32(ancho, alto, &destino);
  if (!copia) return nullptr;
  BITMAPINFO bi = InfoMapaBits32(ancho, alto);
  HDC dc = CreateCompatibleDC(nullptr);
  // Every row must come back or the copy is dropped; the rows land directly in the new DIB's bits
  // through destino.
  const int filas = GetDIBits(dc, origen, 0, alto, destino, &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (filas != alto) {
    DeleteObject(copia);
    return nullptr;
  }
  // Pending GDI work on the DIB must finish before its bits are touched directly.
  GdiFlush();
  for (size_t i = 0, n = static_cast<size_t>(ancho) * alto * 4; i < n; i += 4) {
    const unsigned a = destino[i + 3];
    // Each colour is scaled by its alpha: 200 with alpha 128 becomes 200*128/255 = 100. AlphaBlend
    // with AC_SRC_ALPHA expects colours stored this way.
    destino[i] = static_cast<unsigned char>(destino[i] * a / 255);
    destino[i + 1] = static_cast<unsigned char>(destino[i + 1] * a / 255);
    destino[i + 2] = static_cast<unsigned char>(destino[i + 2] * a / 255);
  }
  return copia;
}

void DrawPicture(HDC dc, const Picture& p, int x, int y, int w, int h, bool disabled, COLORREF fondoDeshabilitado) {
  if (p.Type() == Picture::vbPicTypeIcon) {
    if (!disabled) {
      DrawIconEx(dc, x, y, p.Icon(), w, h, 0, nullptr, DI_NORMAL);
      return;
    }
    // A disabled icon is drawn onto the disabled background in a memory bitmap, then blended at a
    // constant 102 of 255, which is 40% opacity.
    HDC mem = CreateCompatibleDC(dc);
    MapaBits mapa(CreateCompatibleBitmap(dc, w, h));
    {
      Seleccion s(mem, mapa.get());
      RECT r{0, 0, w, h};
      RellenarRect(mem, r, fondoDeshabilitado);
      DrawIconEx(mem, 0, 0, p.Icon(), w, h, 0, nullptr, DI_NORMAL);
      BLENDFUNCTION bf{AC_SRC_OVER, 0, 102, 0};
      AlphaBlend(dc, x, y, w, h, mem, 0, 0, w, h, bf);
    }
    DeleteDC(mem);
    return;
  }
  // Only icons and bitmaps are drawn; any other picture type draws nothing.
  if (p.Type() != Picture::vbPicTypeBitmap) return;
  BITMAP bm{};
  if (!GetObjectW(p.Bitmap(), sizeof(bm), &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  if (bm.bmBitsPixel == 32) {
    // A 32-bit bitmap keeps its per-pixel alpha, and a disabled button adds a constant 80 of 255
    // on top. If the copy fails, nothing is drawn.
    MapaBits premultiplicado(PremultiplyAlpha(p.Bitmap(), bm.bmWidth, bm.bmHeight));
    Seleccion s(mem, premultiplicado.get());
    BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(disabled ? 80 : 255), AC_SRC_ALPHA};
    if (premultiplicado) AlphaBlend(dc, x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, bf);
  } else {
    Seleccion s(mem, p.Bitmap());
    if (disabled) {
      BLENDFUNCTION bf{AC_SRC_OVER, 0, 80, 0};
      AlphaBlend(dc, x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, bf);
    } else {
      // Other depths are stretched from their own size to w × h; HALFTONE smooths the scaling.
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
  }
  DeleteDC(mem);
}

HFONT CrearFuente(int alto, bool negrita, const std::wstring& nombre) {
  // A negative height asks for a character height of alto pixels rather than a cell height.
  return CreateFontW(-alto, 0, 0, 0, negrita ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, nombre.c_str());
}

void Escribir(HDC dc, const std::wstring& texto, RECT r, HFONT fuente, COLORREF color) {
  Seleccion s(dc, fuente);
  // The transparent mode lets the shape painted beneath show around the glyphs.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool SoloBlancos(const std::wstring& s) {
  // Empty strings, spaces and ideographic spaces all count as blank.
  return s.find_first_not_of(L" \u3000") == std::wstring::npos;
}

}  // namespace

namespace GeometriaBoton {

float Escala() {
  DcVentana pantalla(nullptr);
  const int dpi = GetDeviceCaps(pantalla.get(), LOGPIXELSX);
  // A DPI of 0 or less falls back to 96; a DPI of 144 gives 1.5.
  return static_cast<float>(dpi > 0 ? dpi : 96) / 96.0f;
}

int AnchoBorde(long borderWidth, float s) {
  if (borderWidth <= 0) return 0;
  const int bw = Redondear(static_cast<float>(borderWidth) * s);
  // A positive width never rounds away to nothing: it stays at least 1 pixel.
  return bw < 1 ? 1 : bw;
}

int Radio(int W, int H, bool rounded, long cornerRadius, float s) {
  // Example: W=20, H=30, CornerRadius 16 and s=1 give 16, then 15 by the height limit, then 10 by
  // the width limit.
  int r = rounded ? H / 2 : Redondear(static_cast<float>(cornerRadius) * s);
  if (2 * r > H) r = H / 2;
  if (2 * r > W) r = W / 2;
  return r;
}

Disposicion Disponer(int W, int H, float s, long pictureSize, bool hayImagen, bool hayTexto, bool aLaDerecha) {
  Disposicion d;
  d.ps = Redondear(static_cast<float>(pictureSize) * s);
  // Margins of 10 and 4 and a gap of 6 pixels at 96 DPI, all scaled by s.
  const int marginX = Redondear(10 * s), marginY = Redondear(4 * s), gap = Redondear(6 * s);
  d.picY = (H - d.ps) / 2;
  int izquierda = marginX, ancho = W - 2 * marginX;
  // A picture without a caption is centred; the caption box keeps the plain margins.
  if (hayImagen && !hayTexto) {
    d.picX = (W - d.ps) / 2;
  } else if (hayImagen && !aLaDerecha) {
    d.picX = marginX;
    // Example: W=120, H=30, s=1 and size 16 on the left put the picture at 10,7 and the caption
    // box from 32,4 to 110,26.
    izquierda = marginX + d.ps + gap;
    ancho = W - izquierda - marginX;
  } else if (hayImagen) {
    d.picX = W - marginX - d.ps;
    // On the right, the caption box keeps the left margin and narrows by the picture side plus
    // marginY.
    ancho = W - 2 * marginX - d.ps - marginY;
  }
  d.texto = RECT{izquierda, marginY, izquierda + ancho, H - marginY};
  return d;
}

}  // namespace GeometriaBoton

long Boton::GetOutsideColor() const {
  // -1 means the container's background colour is used.
  if (outsideColor_ != -1) return static_cast<long>(TranslateColor(outsideColor_));
  return static_cast<long>(TranslateColor(static_cast<long>(AmbientBackColor())));
}

void Boton::DibujarEn(HDC dc, int W, int H) const { DibujarEn(dc, W, H, GeometriaBoton::Escala()); }

void Boton::DibujarEn(HDC dc, int W, int H, float s) const {
  ColoresEstado c{};
  // Disabled takes priority over pressed, pressed over hover, and hover over normal.
  if (!activo_) {
    c = {TranslateColor(backColorDisabled_), TranslateColor(foreColorDisabled_), TranslateColor(borderColorDisabled_)};
  } else if (isPressed_) {
    c = {TranslateColor(backColorPressed_), TranslateColor(foreColorPressed_), TranslateColor(borderColorPressed_)};
  } else if (isHovering_) {
    c = {TranslateColor(backColorHover_), TranslateColor(foreColorHover_), TranslateColor(borderColorHover_)};
  } else {
    c = {TranslateColor(backColor_), TranslateColor(foreColor_), TranslateColor(borderColor_)};
  }
  const int bw = GeometriaBoton::AnchoBorde(borderWidth_, s);
  const int r = GeometriaBoton::Radio(W, H, rounded_, cornerRadius_, s);
  RECT todo{0, 0, W, H};
  // The whole rectangle first takes the outside colour, which shows in the corners outside a
  // rounded shape.
  RellenarRect(dc, todo, static_cast<COLORREF>(GetOutsideColor()));
  if (gdiplusToken_)
    FormaGdiPlus(dc, W, H, r, bw, c);
  else
    FormaGdi(dc, W, H, r, bw, c);

  // A picture wins over the glyph, and either one moves the caption aside.
  const bool hayGlifo = !iconChar_.empty() && !picture_;
  const bool hayImagen = picture_ || hayGlifo;
  // A caption of blanks is laid out as no caption, yet the draw below still runs for any non-empty
  // caption.
  const auto d = GeometriaBoton::Disponer(W, H, s, pictureSize_, hayImagen, !SoloBlancos(caption_), pictureOnRight_);
  if (picture_) {
    DrawPicture(dc, *picture_, d.picX, d.picY, d.ps, d.ps, !activo_, TranslateColor(backColorDisabled_));
  } else if (hayGlifo) {
    // The glyph is single-line text fitted to the picture box, drawn in the state's text colour.
    ObjetoFuente fuente(CrearFuente(d.ps, false, fontName_));
    Escribir(dc, iconChar_, RECT{d.picX, d.picY, d.picX + d.ps, d.picY + d.ps}, fuente.get(), c.texto);
  }
  if (!caption_.empty()) {
    // FontSize is treated as pixels at 96 DPI: 9 at s=2 gives 18 pixels.
    ObjetoFuente fuente(CrearFuente(Redondear(fontSize_ * s), fontBold_, fontName_));
    Escribir(dc, caption_, d.texto, fuente.get(), c.texto);
  }
}

void Boton::UserControl_Paint() {
  const int W = ScaleWidth(), H = ScaleHeight();
  // A zero-sized window has nothing to draw and no bitmap to create.
  if (W <= 0 || H <= 0) return;
  HDC dc = hDC();
  HDC mem = CreateCompatibleDC(dc);
  MapaBits mapa(CreateCompatibleBitmap(dc, W, H));
  {
    Seleccion s(mem, mapa.get());
    // Drawing into a memory bitmap and copying it once keeps the window from showing partial
    // frames.
    DibujarEn(mem, W, H);
    BitBlt(dc, 0, 0, W, H, mem, 0, 0, SRCCOPY);
  }
  DeleteDC(mem);
}

bool Boton::Dentro(float x, float y) const {
  // The right and bottom edges are outside: an X equal to the width is not inside.
  return x >= 0 && y >= 0 && x < ScaleWidth() && y < ScaleHeight();
}

void Boton::TrackLeave() {
  // Only one leave request is made per hover; WM_MOUSELEAVE ends it, which is why the flag is
  // reset there.
  if (isTracking_) return;
  TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hWnd(), 0};
  TrackMouseEvent(&t);
  isTracking_ = true;
}

void Boton::EmpezarHover() {
  isHovering_ = true;
  // pulsadoAqui_ survives TerminarHover, and this check is what brings the pressed look back.
  if (pulsadoAqui_ && activo_) isPressed_ = true;
  TrackLeave();
  Repintar();
  HoverStart();
}

void Boton::TerminarHover() {
  isHovering_ = false;
  // pulsadoAqui_ stays set, so the press stays live until the button is released.
  isPressed_ = false;
  isTracking_ = false;
  Repintar();
  HoverEnd();
}

// The button's own handling of pointer movement runs before the control's mouse events.
// While a press holds the capture, leaving the rectangle ends the hover and coming back
// shows the pressed look again.
LRESULT Boton::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      const bool dentro = Dentro(static_cast<float>(GET_X_LPARAM(lp)), static_cast<float>(GET_Y_LPARAM(lp)));
      if (!isHovering_ && dentro)
        EmpezarHover();
      else if (isHovering_ && !dentro)
        TerminarHover();
      break;
    }
    case WM_MOUSELEAVE:
      if (isHovering_ || isPressed_)
        TerminarHover();
      else
        isTracking_ = false;
      break;
    case WM_CAPTURECHANGED:
      // lp is the window taking the capture. Losing it to another window mid-press cancels the
      // press, so the release cannot click.
      if (reinterpret_cast<HWND>(lp) != hWnd() && pulsadoAqui_) {
        pulsadoAqui_ = false;
        isPressed_ = false;
        Repintar();
      }
      break;
  }
  // The base handler runs for every message after the button's own handling.
  return UserControl::ProcMensaje(msg, wp, lp);
}

void Boton::UserControl_MouseMove(int, int, float X, float Y) {
  // Starts a hover that WM_MOUSEMOVE has not already started; a disabled button does not start one
  // here.
  if (activo_ && !isHovering_ && Dentro(X, Y)) EmpezarHover();
}

void Boton::UserControl_MouseDown(int Button, int, float, float) {
  if (!activo_ || Button != vbLeftButton) return;
  isPressed_ = true;
  pulsadoAqui_ = true;
  // Capture keeps MouseUp coming to this button even when the pointer is released outside it.
  SetCapture(hWnd());
  Repintar();
}

// Only a press that began on this button and ends inside it clicks: the release of a
// double-click that opened a window must not press a button of that window.
void Boton::UserControl_MouseUp(int Button, int, float X, float Y) {
  if (Button != vbLeftButton) return;
  const bool clic = pulsadoAqui_ && Dentro(X, Y);
  // The press flag and the capture are released before the enabled check, so a button disabled
  // mid-press still ends its press.
  pulsadoAqui_ = false;
  if (GetCapture() == hWnd()) ReleaseCapture();
  if (!activo_) return;
  isPressed_ = false;
  Repintar();
  // The look is restored before Click, so a handler sees the button unpressed.
  if (clic) Click();
}
