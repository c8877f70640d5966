#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Gdi.h"

// A picture object as the controls hold it: a bitmap or an icon, shared by reference with
// whoever assigned it. It keeps the bytes of the file it came from, so saving a design
// writes the same file back.
class Picture {
 public:
  enum Tipo : int { vbPicTypeNone = 0, vbPicTypeBitmap = 1, vbPicTypeIcon = 3 };

  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // A BMP or ICO file; null when the bytes are neither.
  static std::shared_ptr<Picture> DesdeBytes(const std::vector<unsigned char>& bytes);
  // A bitmap made in code (the picture takes it over); its file form is a BMP of its pixels.
  static std::shared_ptr<Picture> DesdeMapaBits(HBITMAP mapa);
  // A resource of the running program holding a BMP or ICO file.
  static std::shared_ptr<Picture> DesdeRecurso(const std::wstring& nombre, const std::wstring& tipo);
  // A PNG resource of the running program as a bitmap of its own size (alpha premultiplied);
  // null when absent.
  static std::shared_ptr<Picture> DesdePng(const std::wstring& nombre);

  int Type() const { return tipo_; }
  HBITMAP Bitmap() const { return mapa_; }
  HICON Icon() const { return icono_; }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  Picture() = default;

  int tipo_ = vbPicTypeNone;
  HBITMAP mapa_ = nullptr;
  HICON icono_ = nullptr;
  std::vector<unsigned char> bytes_;
};

