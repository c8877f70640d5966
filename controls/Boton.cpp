/*
 * Holds the button's state. It starts GDI+ for the button's lifetime, keeps every property in a
 * member whose setter clamps sizes and repaints, and moves those members to and from a
 * PropertyBag. Repintar paints only once a window exists, so setters may run before the window is
 * created. gdiplusToken_ picks the drawing path used by DibujarEn: nonzero means GDI+, zero means
 * plain GDI. The defaults used when reading and writing must match the member initialisers,
 * because a key equal to its default is not stored and reads back as that default.
 */
#include "Boton.h"

#include <objidl.h>

#include <gdiplus.h>

namespace {

// Must equal the caption_ initialiser, as kFuente must equal the fontName_ one.
const std::wstring kCaption = L"Botón";
const std::wstring kFuente = L"Segoe UI";

// Reads a key through ComoEntero, passing predeterminado as the default to ReadProperty.
long Entero(const PropertyBag& b, const wchar_t* clave, long predeterminado) {
  return ComoEntero(b.ReadProperty(clave, predeterminado));
}

}  // namespace

Boton::Boton(Form* forma, Diseno d) : UserControl(forma, std::move(d)) {
  Gdiplus::GdiplusStartupInput entrada;
  // On failure the token is zeroed, so the button draws with GDI and the destructor skips
  // GdiplusShutdown.
  if (Gdiplus::GdiplusStartup(&gdiplusToken_, &entrada, nullptr) != Gdiplus::Ok) gdiplusToken_ = 0;
}

Boton::~Boton() {
  // Destruir runs while GDI+ is still started, before the shutdown below.
  Destruir();
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
  gdiplusToken_ = 0;
}

void Boton::ForzarGdi() {
  // Zeroing the token after the shutdown keeps the destructor from shutting GDI+ down a second
  // time; the repaint shows the GDI look at once.
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
  gdiplusToken_ = 0;
  Repintar();
}

void Boton::Repintar() {
  // Before the window exists there is nothing to paint; setters called earlier only store the
  // value.
  if (hWnd()) UserControl_Paint();
}

void Boton::ClearRegion() {
  // Drops any window region so the whole rectangle shows again; the corners are painted in the
  // outside colour instead.
  if (hWnd()) SetWindowRgn(hWnd(), nullptr, TRUE);
}

void Boton::Caption(const std::wstring& v) {
  caption_ = v;
  Repintar();
}

void Boton::IconChar(const std::wstring& v) {
  iconChar_ = v;
  Repintar();
}

void Boton::SetPicture(std::shared_ptr<Picture> v) {
  picture_ = std::move(v);
  Repintar();
}

void Boton::PictureOnRight(bool v) {
  pictureOnRight_ = v;
  Repintar();
}

void Boton::PictureSize(long v) {
  // Clamped: 5, 0 and negative sizes all become 8.
  pictureSize_ = v < 8 ? 8 : v;
  Repintar();
}

void Boton::Rounded(bool v) {
  rounded_ = v;
  ClearRegion();
  Repintar();
}

void Boton::CornerRadius(long v) {
  // Negative radii become 0; the region is cleared because the shape changes.
  cornerRadius_ = v < 0 ? 0 : v;
  ClearRegion();
  Repintar();
}

void Boton::Enabled(bool v) {
  activo_ = v;
  // Hover and pressed flags are dropped, so re-enabling starts in the normal look.
  isHovering_ = false;
  isPressed_ = false;
  Repintar();
}

void Boton::FontName(const std::wstring& v) {
  fontName_ = v;
  Repintar();
}

void Boton::FontSize(float v) {
  // Sizes below 4 become 4.
  fontSize_ = v < 4 ? 4 : v;
  Repintar();
}

void Boton::FontBold(bool v) {
  fontBold_ = v;
  Repintar();
}

void Boton::BackColor(long v) {
  backColor_ = v;
  Repintar();
}

void Boton::ForeColor(long v) {
  foreColor_ = v;
  Repintar();
}

void Boton::BorderColor(long v) {
  borderColor_ = v;
  Repintar();
}

void Boton::BorderWidth(long v) {
  // Negative widths become 0, which draws no border.
  borderWidth_ = v < 0 ? 0 : v;
  Repintar();
}

void Boton::OutsideColor(long v) {
  outsideColor_ = v;
  Repintar();
}

void Boton::DoClick() {
  // A disabled button ignores programmatic clicks, just as it ignores the mouse.
  if (activo_) ClickNow();
}

void Boton::ClickNow() {
  isPressed_ = true;
  Repintar();
  // DoEvents lets the pressed paint reach the screen before the look is restored; Click fires only
  // after the normal look has been painted.
  DoEvents();
  isPressed_ = false;
  Repintar();
  Click();
}

// Read straight into the properties: a design may hold values below the setters' limits.
void Boton::UserControl_ReadProperties(const PropertyBag& b) {
  // The default caption applies only when the key is missing.
  caption_ = ComoTexto(b.ReadProperty(L"Caption", kCaption));
  iconChar_ = ComoTexto(b.ReadProperty(L"IconChar", std::wstring()));
  pictureOnRight_ = ComoBooleano(b.ReadProperty(L"PictureOnRight", false));
  pictureSize_ = Entero(b, L"PictureSize", 16);
  rounded_ = ComoBooleano(b.ReadProperty(L"Rounded", false));
  cornerRadius_ = Entero(b, L"CornerRadius", 8);
  activo_ = ComoBooleano(b.ReadProperty(L"Enabled", true));
  fontName_ = ComoTexto(b.ReadProperty(L"FontName", kFuente));
  fontSize_ = ComoDecimal(b.ReadProperty(L"FontSize", 9.0f));
  fontBold_ = ComoBooleano(b.ReadProperty(L"FontBold", false));
  isDefault_ = ComoBooleano(b.ReadProperty(L"IsDefault", false));
  isCancel_ = ComoBooleano(b.ReadProperty(L"IsCancel", false));
  backColor_ = Entero(b, L"BackColor", RGB(255, 255, 255));
  foreColor_ = Entero(b, L"ForeColor", RGB(25, 25, 25));
  borderColor_ = Entero(b, L"BorderColor", RGB(180, 180, 180));
  borderWidth_ = Entero(b, L"BorderWidth", 1);
  backColorHover_ = Entero(b, L"BackColorHover", RGB(229, 241, 251));
  foreColorHover_ = Entero(b, L"ForeColorHover", RGB(0, 84, 166));
  borderColorHover_ = Entero(b, L"BorderColorHover", RGB(0, 84, 166));
  backColorPressed_ = Entero(b, L"BackColorPressed", RGB(198, 221, 244));
  foreColorPressed_ = Entero(b, L"ForeColorPressed", RGB(0, 60, 120));
  borderColorPressed_ = Entero(b, L"BorderColorPressed", RGB(0, 60, 120));
  backColorDisabled_ = Entero(b, L"BackColorDisabled", RGB(242, 242, 242));
  foreColorDisabled_ = Entero(b, L"ForeColorDisabled", RGB(160, 160, 160));
  borderColorDisabled_ = Entero(b, L"BorderColorDisabled", RGB(210, 210, 210));
  // A missing key or any non-picture value leaves the button without a picture.
  const ValorPropiedad imagen = b.ReadProperty(L"Picture");
  auto p = std::get_if<std::shared_ptr<Picture>>(&imagen);
  picture_ = p ? *p : nullptr;
}

// The first twelve keys are stored only when they differ from their defaults; the colours
// and the border width always; the picture when there is one.
void Boton::UserControl_WriteProperties(PropertyBag& b) {
  b.WriteProperty(L"Caption", caption_, kCaption);
  b.WriteProperty(L"IconChar", iconChar_, std::wstring());
  b.WriteProperty(L"PictureOnRight", pictureOnRight_, false);
  b.WriteProperty(L"PictureSize", pictureSize_, 16L);
  b.WriteProperty(L"Rounded", rounded_, false);
  b.WriteProperty(L"CornerRadius", cornerRadius_, 8L);
  b.WriteProperty(L"Enabled", activo_, true);
  b.WriteProperty(L"FontName", fontName_, kFuente);
  b.WriteProperty(L"FontSize", fontSize_, 9.0f);
  b.WriteProperty(L"FontBold", fontBold_, false);
  b.WriteProperty(L"IsDefault", isDefault_, false);
  b.WriteProperty(L"IsCancel", isCancel_, false);
  b.WriteProperty(L"BackColor", backColor_);
  b.WriteProperty(L"ForeColor", foreColor_);
  b.WriteProperty(L"BorderColor", borderColor_);
  b.WriteProperty(L"BorderWidth", borderWidth_);
  b.WriteProperty(L"BackColorHover", backColorHover_);
  b.WriteProperty(L"ForeColorHover", foreColorHover_);
  b.WriteProperty(L"BorderColorHover", borderColorHover_);
  b.WriteProperty(L"BackColorPressed", backColorPressed_);
  b.WriteProperty(L"ForeColorPressed", foreColorPressed_);
  b.WriteProperty(L"BorderColorPressed", borderColorPressed_);
  b.WriteProperty(L"BackColorDisabled", backColorDisabled_);
  b.WriteProperty(L"ForeColorDisabled", foreColorDisabled_);
  b.WriteProperty(L"BorderColorDisabled", borderColorDisabled_);
  // A null picture writes no key, so reading gives no picture.
  if (picture_) b.WriteProperty(L"Picture", picture_);
}

void Boton::UserControl_Show() { ClearRegion(); }

void Boton::UserControl_Resize() {
  // The radius and the layout depend on the size, so both the region and the paint are redone.
  ClearRegion();
  Repintar();
}

void Boton::AlDestruirVentana() {
  // A recreated window starts unhovered and unpressed; isTracking_ is cleared because the leave
  // request belonged to the old window.
  isHovering_ = isPressed_ = isTracking_ = pulsadoAqui_ = false;
}
