#pragma once

#include <memory>
#include <string>

#include "Forms.h"
#include "Picture.h"

// The flat push button of both programs: a user control that paints itself completely (a
// rounded or pill shape, an optional border, a picture or glyph and a one-line caption) in
// the colour set of its state: disabled, pressed, under the pointer or normal. Colours are
// OLE colours; sizes are pixels at 96 DPI.
class Boton : public UserControl {
 public:
  Boton(Form* forma, Diseno d);
  ~Boton() override;

  const std::wstring& Caption() const { return caption_; }
  void Caption(const std::wstring& v);
  const std::wstring& IconChar() const { return iconChar_; }
  void IconChar(const std::wstring& v);
  const std::shared_ptr<Picture>& GetPicture() const { return picture_; }
  void SetPicture(std::shared_ptr<Picture> v);
  bool PictureOnRight() const { return pictureOnRight_; }
  void PictureOnRight(bool v);
  long PictureSize() const { return pictureSize_; }
  void PictureSize(long v);
  bool Rounded() const { return rounded_; }
  void Rounded(bool v);
  long CornerRadius() const { return cornerRadius_; }
  void CornerRadius(long v);
  bool Enabled() const { return activo_; }
  void Enabled(bool v);
  bool IsDefault() const { return isDefault_; }
  void IsDefault(bool v) { isDefault_ = v; }
  bool IsCancel() const { return isCancel_; }
  void IsCancel(bool v) { isCancel_ = v; }
  const std::wstring& FontName() const { return fontName_; }
  void FontName(const std::wstring& v);
  float FontSize() const { return fontSize_; }
  void FontSize(float v);
  bool FontBold() const { return fontBold_; }
  void FontBold(bool v);
  long BackColor() const { return backColor_; }
  void BackColor(long v);
  long ForeColor() const { return foreColor_; }
  void ForeColor(long v);
  long BorderColor() const { return borderColor_; }
  void BorderColor(long v);
  long BorderWidth() const { return borderWidth_; }
  void BorderWidth(long v);
  long OutsideColor() const { return outsideColor_; }
  void OutsideColor(long v);
  long BackColorHover() const { return backColorHover_; }
  void BackColorHover(long v) { backColorHover_ = v; }
  long ForeColorHover() const { return foreColorHover_; }
  void ForeColorHover(long v) { foreColorHover_ = v; }
  long BorderColorHover() const { return borderColorHover_; }
  void BorderColorHover(long v) { borderColorHover_ = v; }
  long BackColorPressed() const { return backColorPressed_; }
  void BackColorPressed(long v) { backColorPressed_ = v; }
  long ForeColorPressed() const { return foreColorPressed_; }
  void ForeColorPressed(long v) { foreColorPressed_ = v; }
  long BorderColorPressed() const { return borderColorPressed_; }
  void BorderColorPressed(long v) { borderColorPressed_ = v; }
  long BackColorDisabled() const { return backColorDisabled_; }
  void BackColorDisabled(long v) { backColorDisabled_ = v; }
  long ForeColorDisabled() const { return foreColorDisabled_; }
  void ForeColorDisabled(long v) { foreColorDisabled_ = v; }
  long BorderColorDisabled() const { return borderColorDisabled_; }
  void BorderColorDisabled(long v) { borderColorDisabled_ = v; }

  // A programmatic click: shows the pressed look for one pass of the message pump.
  void DoClick();

  Evento<> Click;
  Evento<> HoverStart;
  Evento<> HoverEnd;

  bool IsHovering() const { return isHovering_; }
  bool IsPressed() const { return isPressed_; }
  bool GdiPlusActivo() const { return gdiplusToken_ != 0; }

  // Draws the whole button (outside, shape, border, picture or glyph, caption) into a DC of
  // W × H pixels; the paint copies this from a memory bitmap to the window.
  void DibujarEn(HDC dc, int W, int H) const;
  // The same at scale s (a DPI / 96) rather than the screen's.
  void DibujarEn(HDC dc, int W, int H, float s) const;
  // Drawing without GDI+, as when it does not start (for tests of that path).
  void ForzarGdi();

  void HacerClic() override { DoClick(); }

 protected:
  void UserControl_ReadProperties(const PropertyBag& b) override;
  void UserControl_WriteProperties(PropertyBag& b) override;
  void UserControl_Show() override;
  void UserControl_Resize() override;
  void UserControl_Paint() override;
  void UserControl_MouseDown(int Button, int Shift, float X, float Y) override;
  void UserControl_MouseMove(int Button, int Shift, float X, float Y) override;
  void UserControl_MouseUp(int Button, int Shift, float X, float Y) override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;
  void AlDestruirVentana() override;

 private:
  void Repintar();
  void ClearRegion();
  void ClickNow();
  void TrackLeave();
  void EmpezarHover();
  void TerminarHover();
  long GetOutsideColor() const;
  bool Dentro(float x, float y) const;

  std::wstring caption_ = L"Botón";
  std::wstring iconChar_;
  std::shared_ptr<Picture> picture_;
  bool pictureOnRight_ = false;
  long pictureSize_ = 16;
  bool rounded_ = false;
  long cornerRadius_ = 8;
  bool activo_ = true;
  bool isDefault_ = false;
  bool isCancel_ = false;
  std::wstring fontName_ = L"Segoe UI";
  float fontSize_ = 9;
  bool fontBold_ = false;
  long backColor_ = RGB(255, 255, 255);
  long foreColor_ = RGB(25, 25, 25);
  long borderColor_ = RGB(180, 180, 180);
  long borderWidth_ = 1;
  long outsideColor_ = -1;
  long backColorHover_ = RGB(229, 241, 251);
  long foreColorHover_ = RGB(0, 84, 166);
  long borderColorHover_ = RGB(0, 84, 166);
  long backColorPressed_ = RGB(198, 221, 244);
  long foreColorPressed_ = RGB(0, 60, 120);
  long borderColorPressed_ = RGB(0, 60, 120);
  long backColorDisabled_ = RGB(242, 242, 242);
  long foreColorDisabled_ = RGB(160, 160, 160);
  long borderColorDisabled_ = RGB(210, 210, 210);

  bool isHovering_ = false;
  bool isPressed_ = false;
  bool isTracking_ = false;
  // The left button went down on this button and has not been released: only such a press
  // released inside the button is a click.
  bool pulsadoAqui_ = false;
  ULONG_PTR gdiplusToken_ = 0;
};

// The button's sizes in device pixels for a scale factor s (screen DPI / 96).
namespace GeometriaBoton {

// The screen's horizontal DPI / 96.
float Escala();
// Border width: R(BorderWidth × s), at least 1 when there is a border; 0 without one.
int AnchoBorde(long borderWidth, float s);
// Corner radius: half the height when rounded, else R(CornerRadius × s); never more than
// half the height or half the width.
int Radio(int W, int H, bool rounded, long cornerRadius, float s);

// Where the picture (or glyph) and the caption go.
struct Disposicion {
  int ps = 0;      // side of the picture box
  int picX = 0;    // picture left edge
  int picY = 0;    // picture top edge
  RECT texto{};    // caption box
};
Disposicion Disponer(int W, int H, float s, long pictureSize, bool hayImagen, bool hayTexto, bool aLaDerecha);

}  // namespace GeometriaBoton
