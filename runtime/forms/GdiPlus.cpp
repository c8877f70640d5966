/*
 * Wraps the GDI+ flat API. One process-wide session starts on first use and is held by every
 * Imagen through a shared_ptr. Images load from resources, bytes or files. They draw onto a DC,
 * optionally faded, or render into a 32-bit DIB with their alpha kept. Separately, a GDI bitmap
 * can be saved as a PNG file. Each loader and GuardarPng check GdiPlus::Iniciar first and give
 * null or false when GDI+ did not start.
 */
#include "GdiPlus.h"

#include <objidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include "Gdi.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Shuts GDI+ down only if startup succeeded; the token is meaningless otherwise.
class Sesion {
 public:
  Sesion() {
    GdiplusStartupInput entrada;
    iniciada_ = GdiplusStartup(&token_, &entrada, nullptr) == Ok;
  }
  ~Sesion() {
    if (iniciada_) GdiplusShutdown(token_);
  }
  bool Iniciada() const { return iniciada_; }

 private:
  ULONG_PTR token_ = 0;
  bool iniciada_ = false;
};

GpImage* Img(void* p) { return static_cast<GpImage*>(p); }

// The encoder array's byte size includes the strings it points to, so a raw byte buffer of `tam`
// bytes is used rather than `n` ImageCodecInfo entries. MIME types are compared
// case-insensitively.
bool ClsidCodificador(const wchar_t* tipo, CLSID& clsid) {
  UINT n = 0, tam = 0;
  if (GdipGetImageEncodersSize(&n, &tam) != Ok || tam == 0) return false;
  std::vector<unsigned char> buf(tam);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buf.data());
  if (GdipGetImageEncoders(n, tam, codecs) != Ok) return false;
  for (UINT i = 0; i < n; ++i) {
    if (lstrcmpiW(codecs[i].MimeType, tipo) == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// Every picture keeps the session alive: pictures of forms that end with the process are
// disposed of before GDI+ shuts down.
std::shared_ptr<Sesion> LaSesion() {
  // The static holds one reference, and each Imagen holds another. GDI+ shuts down only when the
  // last of them goes, so pictures destroyed after this static still dispose of themselves with
  // the session running.
  static std::shared_ptr<Sesion> sesion = std::make_shared<Sesion>();
  return sesion;
}

}  // namespace

namespace GdiPlus {

bool Iniciar() { return LaSesion()->Iniciada(); }

}  // namespace GdiPlus

Imagen::Imagen(void* imagen) : imagen_(imagen), sesion_(LaSesion()) {}

Imagen::~Imagen() {
  if (imagen_) GdipDisposeImage(Img(imagen_));
}

std::vector<unsigned char> BytesDeRecurso(const std::wstring& nombre, const std::wstring& tipo) {
  HMODULE m = GetModuleHandleW(nullptr);
  // An empty type means RT_RCDATA. The locked pointer is into the loaded module, and the bytes are
  // copied out into the returned vector.
  HRSRC r = FindResourceW(m, nombre.c_str(), tipo.empty() ? MAKEINTRESOURCEW(10) : tipo.c_str());
  if (!r) return {};
  HGLOBAL g = LoadResource(m, r);
  auto* p = static_cast<const unsigned char*>(LockResource(g));
  if (!p) return {};
  return std::vector<unsigned char>(p, p + SizeofResource(m, r));
}

std::shared_ptr<Imagen> Imagen::DesdeBytes(const std::vector<unsigned char>& bytes) {
  // Gives null for empty bytes, no GDI+ session, a failed stream, a failed decode or a failed
  // copy.
  if (bytes.empty() || !GdiPlus::Iniciar()) return nullptr;
  IStream* flujo = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!flujo) return nullptr;
  GpImage* img = nullptr;
  // A bitmap copy keeps the picture independent of the stream, which is released here.
  GpBitmap* leido = nullptr;
  if (GdipCreateBitmapFromStream(flujo, &leido) == Ok) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(leido, &w);
    GdipGetImageHeight(leido, &h);
    GpBitmap* copia = nullptr;
    // The clone is converted to 32bpp ARGB whatever the source format was.
    if (GdipCloneBitmapAreaI(0, 0, w, h, PixelFormat32bppARGB, leido, &copia) == Ok) img = copia;
    GdipDisposeImage(leido);
  }
  flujo->Release();
  if (!img) return nullptr;
  return std::shared_ptr<Imagen>(new Imagen(img));
}

std::shared_ptr<Imagen> Imagen::DesdeRecurso(const std::wstring& nombre) {
  return DesdeBytes(BytesDeRecurso(nombre, L"PNG"));
}

std::shared_ptr<Imagen> Imagen::DesdeArchivo(const std::wstring& ruta) {
  if (!GdiPlus::Iniciar()) return nullptr;
  GpBitmap* leido = nullptr;
  if (GdipCreateBitmapFromFile(ruta.c_str(), &leido) != Ok) return nullptr;
  // Unlike DesdeBytes, the decoded bitmap is kept as it is, with no copy.
  return std::shared_ptr<Imagen>(new Imagen(leido));
}

int Imagen::Ancho() const {
  UINT w = 0;
  // Gives 0 if the query fails, since `w` starts at 0.
  GdipGetImageWidth(Img(imagen_), &w);
  return static_cast<int>(w);
}

int Imagen::Alto() const {
  UINT h = 0;
  GdipGetImageHeight(Img(imagen_), &h);
  return static_cast<int>(h);
}

// Stretches the whole image into w by h at (x, y). When `atenuada` is set, an identity colour
// matrix with alpha scaled by 0.35 makes a fully opaque pixel (alpha 255) draw at about alpha 89.
void Imagen::Dibujar(HDC dc, int x, int y, int w, int h, bool atenuada) const {
  GpGraphics* g = nullptr;
  if (GdipCreateFromHDC(dc, &g) != Ok) return;
  GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
  GpImageAttributes* atributos = nullptr;
  if (atenuada && GdipCreateImageAttributes(&atributos) == Ok) {
    ColorMatrix m{};
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
    m.m[3][3] = 0.35f;
    GdipSetImageAttributesColorMatrix(atributos, ColorAdjustTypeDefault, TRUE, &m, nullptr,
                                      ColorMatrixFlagsDefault);
  }
  GdipDrawImageRectRectI(g, Img(imagen_), x, y, w, h, 0, 0, Ancho(), Alto(), UnitPixel, atributos,
                         nullptr, nullptr);
  if (atributos) GdipDisposeImageAttributes(atributos);
  GdipDeleteGraphics(g);
}

HBITMAP Imagen::CrearMapaBits(int ancho, int alto) const {
  unsigned char* bits = nullptr;
  // The caller owns the returned HBITMAP, and it is returned once created, even if the GDI+
  // drawing steps fail.
  HBITMAP mapa = CrearMapaBits32(ancho, alto, &bits);
  if (!mapa) return nullptr;
  // GDI+ draws straight into the bitmap's memory as premultiplied ARGB, so the alpha channel
  // survives (drawing through a DC would drop it).
  GpBitmap* destino = nullptr;
  // The stride `ancho` * 4 matches the DIB's 32-bit rows, which need no padding.
  if (GdipCreateBitmapFromScan0(ancho, alto, ancho * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits),
                                &destino) == Ok) {
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(destino, &g) == Ok) {
      GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
      GdipDrawImageRectRectI(g, Img(imagen_), 0, 0, ancho, alto, 0, 0, Ancho(), Alto(), UnitPixel, nullptr,
                             nullptr, nullptr);
      GdipDeleteGraphics(g);
    }
    GdipDisposeImage(destino);
  }
  return mapa;
}

// Returns false when GDI+ is not running, no PNG encoder is found, or the conversion or the save
// fails. The GDI+ copy is always disposed of, and `mapa` stays the caller's.
bool GuardarPng(HBITMAP mapa, const std::wstring& ruta) {
  if (!GdiPlus::Iniciar()) return false;
  CLSID png;
  if (!ClsidCodificador(L"image/png", png)) return false;
  GpBitmap* bmp = nullptr;
  if (GdipCreateBitmapFromHBITMAP(mapa, nullptr, &bmp) != Ok) return false;
  bool ok = GdipSaveImageToFile(bmp, ruta.c_str(), &png, nullptr) == Ok;
  GdipDisposeImage(bmp);
  return ok;
}
