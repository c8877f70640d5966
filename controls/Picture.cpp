/*
 * Builds Picture objects from BMP or ICO bytes, from an HBITMAP, or from resources of the program,
 * and checks header fields against the buffer size before handing pointers to GDI. DesdeBytes
 * tries BMP first, then ICO, and keeps the given bytes. DesdeMapaBits instead writes the bitmap's
 * pixels out as a 32-bit BMP. The destructor releases whichever handle was set.
 */
#include "Picture.h"

#include <cstring>

#include "GdiPlus.h"

namespace {

template <class T>
bool Leer(const std::vector<unsigned char>& b, size_t pos, T& v) {
  // pos is tested first so that size minus pos cannot wrap; on a short buffer v is left untouched.
  if (pos > b.size() || b.size() - pos < sizeof(T)) return false;
  std::memcpy(&v, b.data() + pos, sizeof(T));
  return true;
}

HBITMAP MapaDeBmp(const std::vector<unsigned char>& b) {
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  if (!Leer(b, 0, fh) || fh.bfType != 0x4D42 || !Leer(b, sizeof(fh), ih)) return nullptr;
  // The info header must fit after the file header, and the pixel data must start inside the
  // buffer.
  if (ih.biSize < sizeof(ih) || ih.biSize > b.size() - sizeof(fh) || fh.bfOffBits >= b.size()) return nullptr;
  if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biWidth > 32767 || ih.biHeight > 32767 || ih.biHeight < -32767)
    return nullptr;
  const int alto = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, rounded up to 256 bits, which is
  // 32 bytes.
  const size_t fila = ((static_cast<size_t>(ih.biWidth) * ih.biBitCount + 31) / 32) * 4;
  // Only uncompressed data has a size that follows from the row stride, so only that case is
  // checked against the buffer.
  if (ih.biCompression == BI_RGB && fila * alto > b.size() - fh.bfOffBits) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(b.data() + sizeof(fh));
  void* bits = nullptr;
  HBITMAP mapa = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!mapa) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  // A short row count means the bitmap was only partly filled, so it is deleted and null is
  // returned.
  const int filas = SetDIBits(dc, mapa, 0, alto, b.data() + fh.bfOffBits, info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (filas != alto) {
    DeleteObject(mapa);
    return nullptr;
  }
  return mapa;
}

HICON IconoDeIco(const std::vector<unsigned char>& b) {
  WORD reservado = 1, tipo = 0, cantidad = 0;
  if (!Leer(b, 0, reservado) || !Leer(b, 2, tipo) || !Leer(b, 4, cantidad)) return nullptr;
  if (reservado != 0 || tipo != 1 || cantidad == 0) return nullptr;
  // The first image of the file: 16-byte directory entries after the 6-byte header.
  DWORD tamano = 0, desplazamiento = 0;
  // Inside the first entry, the image size sits at offset 8 and its file offset at 12.
  if (!Leer(b, 6 + 8, tamano) || !Leer(b, 6 + 12, desplazamiento)) return nullptr;
  // The offset is tested before the subtraction so the size check cannot wrap; an empty image is
  // rejected.
  if (desplazamiento > b.size() || tamano > b.size() - desplazamiento || tamano == 0) return nullptr;
  return CreateIconFromResourceEx(const_cast<unsigned char*>(b.data() + desplazamiento), tamano, TRUE, 0x00030000,
                                  0, 0, LR_DEFAULTCOLOR);
}

std::vector<unsigned char> BmpDeMapa(HBITMAP mapa) {
  BITMAP bm{};
  if (!GetObjectW(mapa, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof(ih);
  ih.biWidth = bm.bmWidth;
  // A positive height describes a bottom-up DIB, the layout GetDIBits fills with this header.
  ih.biHeight = bm.bmHeight;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  const size_t datos = static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = static_cast<DWORD>(fh.bfOffBits + datos);
  std::vector<unsigned char> b(fh.bfSize);
  std::memcpy(b.data(), &fh, sizeof(fh));
  std::memcpy(b.data() + sizeof(fh), &ih, sizeof(ih));
  HDC dc = CreateCompatibleDC(nullptr);
  // GetDIBits writes the 32-bit pixels right after the headers in the same buffer, using the
  // header stored there as its format.
  const int filas = GetDIBits(dc, mapa, 0, bm.bmHeight, b.data() + fh.bfOffBits,
                              reinterpret_cast<BITMAPINFO*>(b.data() + sizeof(fh)), DIB_RGB_COLORS);
  DeleteDC(dc);
  if (filas != bm.bmHeight) return {};
  return b;
}

}  // namespace

Picture::~Picture() {
  if (mapa_) DeleteObject(mapa_);
  if (icono_) DestroyIcon(icono_);
}

std::shared_ptr<Picture> Picture::DesdeBytes(const std::vector<unsigned char>& bytes) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<Picture> p(new Picture());
  if ((p->mapa_ = MapaDeBmp(bytes))) {
    p->tipo_ = vbPicTypeBitmap;
  } else if ((p->icono_ = IconoDeIco(bytes))) {
    p->tipo_ = vbPicTypeIcon;
  } else {
    return nullptr;
  }
  p->bytes_ = bytes;
  return p;
}

std::shared_ptr<Picture> Picture::DesdeMapaBits(HBITMAP mapa) {
  if (!mapa) return nullptr;
  std::shared_ptr<Picture> p(new Picture());
  p->mapa_ = mapa;
  p->tipo_ = vbPicTypeBitmap;
  // If serialization fails, Bytes() is empty while the bitmap itself is still held.
  p->bytes_ = BmpDeMapa(mapa);
  return p;
}

std::shared_ptr<Picture> Picture::DesdeRecurso(const std::wstring& nombre, const std::wstring& tipo) {
  return DesdeBytes(BytesDeRecurso(nombre, tipo));
}

std::shared_ptr<Picture> Picture::DesdePng(const std::wstring& nombre) {
  auto imagen = Imagen::DesdeRecurso(nombre);
  if (!imagen) return nullptr;
  return DesdeMapaBits(imagen->CrearMapaBits(imagen->Ancho(), imagen->Alto()));
}
