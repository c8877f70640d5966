#pragma once

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

// GDI+ pieces the custom controls share.

// An RGB colour (already translated) as an opaque GDI+ colour.
inline Gdiplus::ARGB ColorArgb(COLORREF c) {
  return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// A new closed path (fill mode alternate) of a rectangle with rounded corners: four quarter
// arcs of diameter 2r; a plain rectangle when r <= 0.5. The caller deletes it.
inline Gdiplus::GpPath* TrayectoRedondeado(float x, float y, float w, float h, float r) {
  using namespace Gdiplus;
  using namespace Gdiplus::DllExports;
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return nullptr;
  if (r <= 0.5f) {
    GdipAddPathRectangle(path, x, y, w, h);
  } else {
    const float d = 2 * r;
    GdipAddPathArc(path, x, y, d, d, 180, 90);
    GdipAddPathArc(path, x + w - d, y, d, d, 270, 90);
    GdipAddPathArc(path, x + w - d, y + h - d, d, d, 0, 90);
    GdipAddPathArc(path, x, y + h - d, d, d, 90, 90);
  }
  GdipClosePathFigure(path);
  return path;
}
