#pragma once

#include <string>

#include "Control.h"

// A picture box: a container for other controls and a drawing surface with a persistent back
// buffer. Drawing goes into the buffer in the box's scale (pixels unless ScaleWidth or
// ScaleHeight set a user scale) with the current DrawMode; the window shows the buffer.
class PictureBox : public Control {
 public:
  enum : int { vbCopyPen = 13, vbNotXorPen = 10, vbXorPen = 7, vbInvert = 6 };
  enum TipoLinea { Linea, Caja, CajaRellena };  // Line ..., B / BF

  PictureBox(Form* forma, Diseno d);

  bool AutoRedraw() const { return persistente_; }
  void AutoRedraw(bool v) { persistente_ = v; }
  int BorderStyle() const { return borde_; }
  void BorderStyle(int b);
  int DrawMode() const { return modoDibujo_; }
  void DrawMode(int m) { modoDibujo_ = m; }
  int DrawWidth() const { return anchoPluma_; }
  void DrawWidth(int w) { anchoPluma_ = w < 1 ? 1 : w; }

  // Scale: pixels (ScaleMode 3) until a user scale is set.
  float ScaleWidth() const;
  void ScaleWidth(float unidades);
  float ScaleHeight() const;
  void ScaleHeight(float unidades);
  void ScaleModePixeles();

  float CurrentX = 0;
  float CurrentY = 0;

  void Cls();
  void Line(float x1, float y1, float x2, float y2, DWORD color = kSinColor, TipoLinea tipo = Linea);
  void Print(const std::wstring& texto);
  float TextWidth(const std::wstring& texto) const;
  float TextHeight(const std::wstring& texto) const;

  // The back buffer's DC: what is drawn on it shows at the next Refresh.
  HDC hDC() const { return buffer_.dc(); }
  const BufferDibujo& Buffer() const { return buffer_; }
  void Refresh() override;

  Evento<> Click;
  Evento<> DblClick;
  Evento<int, int, float, float> MouseDown;
  Evento<int, int, float, float> MouseMove;
  Evento<int, int, float, float> MouseUp;
  Evento<int, bool> MouseWheel;
  Evento<int&, int> KeyDown;
  Evento<int&> KeyPress;
  Evento<int&, int> KeyUp;
  Evento<> GotFocus;
  Evento<> LostFocus;
  Evento<> Resize;
  Evento<> Paint;

  bool EsContenedor() const override { return true; }
  bool Enfocable() const override { return true; }

 protected:
  void CrearVentana() override;
  void AlDescargar() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  int PixX(float x) const;
  int PixY(float y) const;
  float UnidadX(int px) const;
  float UnidadY(int px) const;
  void TrasDibujar();
  void AjustarBuffer();

  bool persistente_;
  int borde_;
  int modoDibujo_ = vbCopyPen;
  int anchoPluma_ = 1;
  float escalaAncho_ = 0;  // 0: pixels
  float escalaAlto_ = 0;
  BufferDibujo buffer_;
  bool clic_ = false;
};
