/*
 * A windowed container that draws into a back buffer sized to its client area and copies the
 * buffer to the window on WM_PAINT. Any windowless controls of the form inside the box are painted
 * on top of it. Drawing calls convert user coordinates to pixels with PixX and PixY. Mouse
 * coordinates come back through UnidadX and UnidadY. Without AutoRedraw each drawing call
 * invalidates the window, and each paint first raises Paint so the handler can redraw into the
 * buffer.
 */
#include "PictureBox.h"

#include <windowsx.h>

#include "Form.h"

PictureBox::PictureBox(Form* forma, Diseno d)
    : Control(forma, std::move(d)), persistente_(d_.banderas & Persistente), borde_((d_.banderas & SinBorde) ? 0 : 1) {
  tabStop_ = !(d_.banderas & SinTabStop);
  // With no background colour in the design, the box takes this fixed default.
  if (colorFondo_ == kSinColor) colorFondo_ = 0x8000000F;
}

void PictureBox::CrearVentana() {
  ArgsVentana a;
  a.estilo = WS_CLIPCHILDREN;
  if (borde_) a.estiloEx |= WS_EX_CLIENTEDGE;
  // The buffer is created only once the window exists, because its size comes from the client
  // rectangle.
  if (!CrearHijo(a)) return;
  AjustarBuffer();
}

void PictureBox::AlDescargar() { buffer_.Liberar(); }

void PictureBox::AjustarBuffer() {
  RECT r{};
  GetClientRect(hWnd(), &r);
  DcVentana dc(hWnd());
  // The buffer is recreated at the current client size, filled with the background colour, and
  // given the control's font so that Print uses it.
  buffer_.Crear(dc.get(), r.right, r.bottom, TraducirColor(colorFondo_));
  SelectObject(buffer_.dc(), FuenteGdi());
}

void PictureBox::BorderStyle(int b) {
  borde_ = b;
  if (!hWnd()) return;
  LONG_PTR ex = GetWindowLongPtrW(hWnd(), GWL_EXSTYLE);
  ex = b ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE);
  SetWindowLongPtrW(hWnd(), GWL_EXSTYLE, ex);
  // SWP_FRAMECHANGED makes the window recompute its frame, so the new client-edge style takes
  // effect at once.
  SetWindowPos(hWnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

float PictureBox::ScaleWidth() const { return escalaAncho_ > 0 ? escalaAncho_ : static_cast<float>(buffer_.Ancho()); }
void PictureBox::ScaleWidth(float unidades) { escalaAncho_ = unidades; }
float PictureBox::ScaleHeight() const { return escalaAlto_ > 0 ? escalaAlto_ : static_cast<float>(buffer_.Alto()); }
void PictureBox::ScaleHeight(float unidades) { escalaAlto_ = unidades; }
void PictureBox::ScaleModePixeles() { escalaAncho_ = escalaAlto_ = 0; }

int PictureBox::PixX(float x) const {
  // With ScaleWidth 100 on a 400-pixel buffer, x = 25 becomes 25 × 400 / 100 = 100 pixels; with no
  // user scale, x is only rounded.
  return escalaAncho_ > 0 ? Redondear(x * buffer_.Ancho() / escalaAncho_) : Redondear(x);
}
int PictureBox::PixY(float y) const {
  return escalaAlto_ > 0 ? Redondear(y * buffer_.Alto() / escalaAlto_) : Redondear(y);
}
float PictureBox::UnidadX(int px) const {
  // This is the inverse of PixX: 100 pixels becomes 25 units. A zero-width buffer falls back to
  // pixels, which avoids dividing by zero.
  return escalaAncho_ > 0 && buffer_.Ancho() ? px * escalaAncho_ / buffer_.Ancho() : static_cast<float>(px);
}
float PictureBox::UnidadY(int px) const {
  return escalaAlto_ > 0 && buffer_.Alto() ? px * escalaAlto_ / buffer_.Alto() : static_cast<float>(px);
}

void PictureBox::TrasDibujar() {
  // Without persistent drawing what is drawn shows at once.
  if (!persistente_ && hWnd()) InvalidateRect(hWnd(), nullptr, FALSE);
}

void PictureBox::Cls() {
  // The pen position is reset even when there is no buffer yet.
  CurrentX = CurrentY = 0;
  if (!buffer_.dc()) return;
  RECT r{0, 0, buffer_.Ancho(), buffer_.Alto()};
  RellenarRect(buffer_.dc(), r, TraducirColor(colorFondo_));
  TrasDibujar();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, DWORD color, TipoLinea tipo) {
  HDC dc = buffer_.dc();
  if (!dc) return;
  const COLORREF c = TraducirColor(color == kSinColor ? colorTexto_ : color);
  // The draw mode applies only for the duration of this call; the previous mode is restored
  // afterwards.
  const int anterior = SetROP2(dc, modoDibujo_);
  const int px1 = PixX(x1), py1 = PixY(y1), px2 = PixX(x2), py2 = PixY(y2);
  if (tipo == Linea) {
    Pluma pluma(CreatePen(PS_SOLID, anchoPluma_, c));
    Seleccion s(dc, pluma.get());
    MoveToEx(dc, px1, py1, nullptr);
    LineTo(dc, px2, py2);
  } else {
    // The box includes both corners: (10,10)-(20,20) gives {10,10,21,21}, covering pixels 10 to
    // 20.
    RECT r{std::min(px1, px2), std::min(py1, py2), std::max(px1, px2) + 1, std::max(py1, py2) + 1};
    if (tipo == CajaRellena) {
      // A filled box goes through the draw mode as well: not-XOR inverts what lies under it.
      Pincel pincel(CreateSolidBrush(c));
      Seleccion sb(dc, pincel.get());
      Seleccion sp(dc, GetStockObject(NULL_PEN));
      // With no pen, Rectangle fills one pixel short on the right and bottom, so the extra pixel
      // makes the fill cover the same box as the outline.
      Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    } else {
      // PS_INSIDEFRAME keeps a wide border inside the box instead of straddling its edge.
      Pluma pluma(CreatePen(PS_INSIDEFRAME, anchoPluma_, c));
      Seleccion sp(dc, pluma.get());
      Seleccion sb(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
  }
  SetROP2(dc, anterior);
  // Like the class library's Line, the end point becomes the new pen position for the next
  // relative drawing.
  CurrentX = x2;
  CurrentY = y2;
  TrasDibujar();
}

void PictureBox::Print(const std::wstring& texto) {
  HDC dc = buffer_.dc();
  if (!dc) return;
  Seleccion f(dc, FuenteGdi());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TraducirColor(colorTexto_));
  TextOutW(dc, PixX(CurrentX), PixY(CurrentY), texto.c_str(), static_cast<int>(texto.size()));
  // Each Print moves down one text line in user units and returns to the left edge.
  CurrentY += TextHeight(texto);
  CurrentX = 0;
  TrasDibujar();
}

float PictureBox::TextWidth(const std::wstring& texto) const {
  DcVentana pantalla(nullptr);
  Seleccion f(pantalla.get(), FuenteGdi());
  SIZE s{};
  GetTextExtentPoint32W(pantalla.get(), texto.c_str(), static_cast<int>(texto.size()), &s);
  // The text is measured on a screen DC with the box's font, then converted to user units.
  return UnidadX(s.cx);
}

float PictureBox::TextHeight(const std::wstring& texto) const {
  DcVentana pantalla(nullptr);
  Seleccion f(pantalla.get(), FuenteGdi());
  SIZE s{};
  // Empty text is measured as "A", so printing an empty string still advances one line.
  GetTextExtentPoint32W(pantalla.get(), texto.empty() ? L"A" : texto.c_str(),
                        texto.empty() ? 1 : static_cast<int>(texto.size()), &s);
  return UnidadY(s.cy);
}

void PictureBox::Refresh() {
  if (hWnd()) RedrawWindow(hWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

LRESULT PictureBox::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  const float x = UnidadX(GET_X_LPARAM(lp)), y = UnidadY(GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_ERASEBKGND:
      // Nothing is erased, because the buffer copy covers the client area; this avoids flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hWnd(), &ps);
      // Without AutoRedraw, the Paint handler draws into the buffer before the buffer is copied to
      // the window.
      if (!persistente_) Paint();
      BitBlt(dc, 0, 0, buffer_.Ancho(), buffer_.Alto(), buffer_.dc(), 0, 0, SRCCOPY);
      forma_->PintarSinVentana(dc, this);
      EndPaint(hWnd(), &ps);
      return 0;
    }
    case WM_SIZE:
      // WM_SIZE messages sent before CrearVentana has made the buffer are ignored.
      if (buffer_.dc()) {
        AjustarBuffer();
        Resize();
      }
      return 0;
    case WM_SETFOCUS:
      GotFocus();
      return 0;
    case WM_KILLFOCUS:
      LostFocus();
      return 0;
    case WM_GETDLGCODE:
      // Arrow keys and characters are kept here instead of being used for dialog navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Windowless controls inside the box get the click first; if one takes it, the box raises no
      // events.
      if (forma_->RatonSinVentana(this, msg, wp, lp)) return 0;
      if (msg == WM_LBUTTONDOWN) clic_ = true;
      MouseDown(BotonDeMensaje(msg), EstadoShift(), x, y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (forma_->RatonSinVentana(this, msg, wp, lp)) return 0;
      const bool clic = clic_ && msg == WM_LBUTTONUP;
      clic_ = false;
      MouseUp(BotonDeMensaje(msg), EstadoShift(), x, y);
      // Click needs a left press on the box followed by a left release on it.
      if (clic) Click();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      DblClick();
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(BotonesPulsados(wp), EstadoShift(), x, y);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Without handlers, the wheel message is left to default processing.
      if (!MouseWheel.TieneManejadores()) break;
      MouseWheel(GET_WHEEL_DELTA_WPARAM(wp), msg == WM_MOUSEHWHEEL);
      return 0;
    case WM_KEYDOWN: {
      int tecla = static_cast<int>(wp);
      KeyDown(tecla, EstadoShift());
      return 0;
    }
    case WM_KEYUP: {
      int tecla = static_cast<int>(wp);
      KeyUp(tecla, EstadoShift());
      return 0;
    }
    case WM_CHAR: {
      int caracter = static_cast<int>(wp);
      KeyPress(caracter);
      return 0;
    }
  }
  return ProcPredeterminado(msg, wp, lp);
}
