/*
 * Draws a strip of tabs on a picture box and turns clicks into selection changes. AgregarPestana
 * stores a title, an image decoded from a PNG resource or else a 48-pixel .ico resource, and
 * placeholder bounds. Dibujar recomputes each tab's left and right edges from its text width and
 * then paints, and PestanaEn hit-tests against those edges, so they reflect the last paint. Mouse
 * capture keeps hover tracking alive until the pointer leaves the tabs.
 */
#include "cPestanas.h"

#include <objidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include "TrazosGdiPlus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr COLORREF kSeleccionada = RGB(11, 83, 148);
constexpr COLORREF kBajoPuntero = RGB(67, 122, 252);
constexpr COLORREF kOtra = RGB(138, 138, 138);


// Only the top corners are rounded; the bottom edge is straight, so the tab sits flat on the
// strip's base.
void RellenarPestana(GpGraphics* g, float x, float y, float w, float h, float r, COLORREF color) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  const float d = 2 * r;
  GdipAddPathArc(path, x, y, d, d, 180, 90);
  GdipAddPathArc(path, x + w - d, y, d, d, 270, 90);
  GdipAddPathLine(path, x + w, y + r, x + w, y + h);
  GdipAddPathLine(path, x + w, y + h, x, y + h);
  GdipClosePathFigure(path);
  GpSolidFill* brocha = nullptr;
  GdipCreateSolidFill(ColorArgb(color), &brocha);
  GdipFillPath(g, brocha, path);
  GdipDeleteBrush(brocha);
  GdipDeletePath(path);
}

std::wstring NombreIco(const std::wstring& icono) {
  const auto punto = icono.rfind(L'.');
  // Replaces any extension with .ico: 'home.png' and 'home' both become 'home.ico'.
  return (punto == std::wstring::npos ? icono : icono.substr(0, punto)) + L".ico";
}

}  // namespace

// Each strip runs its own GDI+ session; with a token of 0 no PNGs are decoded and no GDI+ shapes
// are drawn.
cPestanas::cPestanas() {
  GdiplusStartupInput entrada;
  if (GdiplusStartup(&tokenGdiPlus_, &entrada, nullptr) != Ok) tokenGdiPlus_ = 0;
}

cPestanas::~cPestanas() {
  // Handlers are dropped first, then the images and attributes are disposed, and the session is
  // shut down last.
  conexiones_.clear();
  for (void* i : imagenes_)
    if (i) GdipDisposeImage(static_cast<GpImage*>(i));
  for (HICON i : iconos_)
    if (i) DestroyIcon(i);
  if (atributosGris_) GdipDisposeImageAttributes(static_cast<GpImageAttributes*>(atributosGris_));
  if (tokenGdiPlus_) GdiplusShutdown(tokenGdiPlus_);
}

void cPestanas::AsignarContenedor(PictureBox& pic) {
  pic_ = &pic;
  conexiones_.clear();
  conexiones_.emplace_back(pic.MouseDown.Conectar([this](int b, int, float x, float y) { pic_MouseDown(b, x, y); }));
  conexiones_.emplace_back(pic.MouseMove.Conectar([this](int b, int, float x, float y) { pic_MouseMove(b, x, y); }));
  conexiones_.emplace_back(pic.MouseUp.Conectar([this](int, int, float x, float y) { pic_MouseUp(x, y); }));
  conexiones_.emplace_back(pic.Resize.Conectar([this] { Dibujar(); }));
  pic.BorderStyle(0);
  pic.AutoRedraw(true);
  pic.ScaleModePixeles();
}

void cPestanas::AgregarPestana(const std::wstring& titulo, const std::wstring& icono) {
  titulos_.push_back(titulo);
  // All the per-tab vectors grow together, so an index is valid in each of them.
  imagenes_.push_back(nullptr);
  iconos_.push_back(nullptr);
  izquierda_.push_back(0);
  derecha_.push_back(0);
  const auto bytes = BytesDeRecurso(icono, L"PNG");
  if (!bytes.empty() && tokenGdiPlus_) {
    // The PNG is decoded from a stream over the resource bytes, and the stream is released once
    // loading is done.
    if (IStream* flujo = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()))) {
      GpImage* imagen = nullptr;
      if (GdipLoadImageFromStream(flujo, &imagen) == Ok) imagenes_.back() = imagen;
      flujo->Release();
    }
  }
  // The icon resource is used when there is no PNG, it fails to decode, or GDI+ did not start.
  if (!imagenes_.back())
    iconos_.back() = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), NombreIco(icono).c_str(), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR));
  Dibujar();
}

void cPestanas::Seleccionada(long v) {
  // Reselecting the current tab or giving an out-of-range index does nothing. Cambio receives the
  // previous index, which is -1 on the first selection.
  if (v == indiceSeleccionado_ || v < 0 || v >= Cantidad()) return;
  const long previo = indiceSeleccionado_;
  indiceSeleccionado_ = v;
  Dibujar();
  Cambio(previo);
}

void cPestanas::Dibujar() {
  if (!pic_ || titulos_.empty()) return;
  pic_->Cls();
  HDC dc = pic_->hDC();
  if (!dc) return;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const double s = dpi / 96.0;
  const int H = Redondear(pic_->ScaleHeight());
  const int margen = Redondear(14 * s), lado = Redondear(24 * s), separacion = Redondear(8 * s);
  const int radio = Redondear(10 * s), caida = Redondear(4 * s);
  // 11 pt bold: at 96 dpi, 96 * 11 / 72 truncates to 14 pixels.
  ObjetoFuente fuente(CreateFontW(-(dpi * 11 / 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
  Seleccion sf(dc, fuente.get());

  double x = 0;
  for (size_t i = 0; i < titulos_.size(); ++i) {
    SIZE t{};
    GetTextExtentPoint32W(dc, titulos_[i].c_str(), static_cast<int>(titulos_[i].size()), &t);
    // Width is margin, icon, gap, text, margin. At 96 dpi a 60-pixel title gives 14 + 24 + 8 + 60
    // + 14 = 120, and the next tab starts 3 pixels later.
    const int w = margen + lado + separacion + t.cx + margen;
    izquierda_[i] = static_cast<long>(x);
    derecha_[i] = static_cast<long>(x) + w;
    x = Redondear(static_cast<long>(x) + w + 3 * s);
  }
  // Unselected tabs start caida lower, so the selected tab stands taller.
  auto arriba = [&](size_t i) { return static_cast<long>(i) == indiceSeleccionado_ ? 0 : caida; };

  GpGraphics* g = nullptr;
  if (tokenGdiPlus_ && GdipCreateFromHDC(dc, &g) == Ok) {
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
    GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
    for (size_t i = 0; i < titulos_.size(); ++i) {
      const long i2 = static_cast<long>(i);
      const int yT = arriba(i);
      const COLORREF color = i2 == indiceSeleccionado_ ? kSeleccionada : i2 == indiceHover_ ? kBajoPuntero : kOtra;
      RellenarPestana(g, static_cast<float>(izquierda_[i]), static_cast<float>(yT),
                      static_cast<float>(derecha_[i] - izquierda_[i]), static_cast<float>(H - yT),
                      static_cast<float>(radio), color);
      // Tabs with only an .ico get it drawn later, through GDI.
      if (!imagenes_[i]) continue;
      const int ix = izquierda_[i] + margen, iy = yT + (H - yT - lado) / 2;
      // The selected and the hovered tab show their image in full colour.
      if (i2 == indiceSeleccionado_ || i2 == indiceHover_)
        GdipDrawImageRectI(g, static_cast<GpImage*>(imagenes_[i]), ix, iy, lado, lado);
      else
        DibujarIcono(g, imagenes_[i], ix, iy, lado);
    }
    GdipDeleteGraphics(g);
  }

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  for (size_t i = 0; i < titulos_.size(); ++i) {
    const int yT = arriba(i);
    if (!imagenes_[i] && iconos_[i])
      DrawIconEx(dc, izquierda_[i] + margen, yT + (H - yT - lado) / 2, iconos_[i], lado, lado, 0, nullptr, DI_NORMAL);
    RECT r{izquierda_[i] + margen + lado + separacion, yT, derecha_[i], H};
    DrawTextW(dc, titulos_[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  pic_->Refresh();
}

// Idle tabs show their icon in grey and slightly transparent.
void cPestanas::DibujarIcono(void* graphics, void* imagen, int x, int y, int lado) {
  auto* g = static_cast<GpGraphics*>(graphics);
  auto* img = static_cast<GpImage*>(imagen);
  // The grey attributes are built once and cached; if building them fails, the icon is drawn in
  // full colour.
  if (!atributosGris_) {
    GpImageAttributes* a = nullptr;
    if (GdipCreateImageAttributes(&a) == Ok) {
      // Every output colour channel becomes the same luminance-weighted sum of the inputs, which
      // gives grey, and alpha is scaled by 0.8.
      ColorMatrix m{};
      const float pesos[3] = {0.299f, 0.587f, 0.114f};
      for (int fila = 0; fila < 3; ++fila)
        for (int col = 0; col < 3; ++col) m.m[fila][col] = pesos[fila];
      m.m[3][3] = 0.8f;
      m.m[4][4] = 1.0f;
      GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, TRUE, &m, nullptr, ColorMatrixFlagsDefault);
      atributosGris_ = a;
    }
  }
  if (!atributosGris_) {
    GdipDrawImageRectI(g, img, x, y, lado, lado);
    return;
  }
  UINT w = 0, h = 0;
  GdipGetImageWidth(img, &w);
  GdipGetImageHeight(img, &h);
  // The source rectangle covers the whole image, so the attributes apply while it is scaled to
  // lado.
  GdipDrawImageRectRectI(g, img, x, y, lado, lado, 0, 0, static_cast<int>(w), static_cast<int>(h), UnitPixel,
                         static_cast<GpImageAttributes*>(atributosGris_), nullptr, nullptr);
}

long cPestanas::PestanaEn(float x, float y) const {
  // Uses the edges from the last Dibujar; points above or below the strip hit nothing.
  if (!pic_ || y < 0 || y > pic_->ScaleHeight()) return -1;
  for (long i = 0; i < Cantidad(); ++i)
    if (izquierda_[i] <= x && x < derecha_[i]) return i;
  return -1;
}

void cPestanas::pic_MouseDown(int Button, float X, float Y) {
  if (Button != vbLeftButton) return;
  const long i = PestanaEn(X, Y);
  if (i >= 0) Seleccionada(i);
}

void cPestanas::pic_MouseMove(int Button, float X, float Y) {
  const long i = PestanaEn(X, Y);
  if (Button == 0) {
    // With no button held, capture is taken while over a tab so the move that leaves is still
    // received, and it is released once off the tabs.
    if (i < 0) {
      if (GetCapture() == pic_->hWnd()) ReleaseCapture();
    } else {
      if (GetCapture() != pic_->hWnd()) SetCapture(pic_->hWnd());
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
    }
  }
  // The strip repaints only when the hovered tab changes.
  if (i != indiceHover_) {
    indiceHover_ = i;
    Dibujar();
  }
}

// The release ends the capture the press took; take it again so that the move that leaves
// the tabs still reaches the strip and clears the hover.
void cPestanas::pic_MouseUp(float X, float Y) {
  if (PestanaEn(X, Y) >= 0) SetCapture(pic_->hWnd());
}
