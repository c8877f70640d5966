#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// DibujoGDI: the stateless drawing procedures of the dock, its pop-up and its toasts. Each
// call makes the brush or font it needs and deletes it before it returns. Colours are web
// order (&HRRGGBB); sizes are device pixels, already scaled by the caller.
namespace DibujoGDI {

// A web-order colour as a GDI colour (and back: the swap is its own inverse).
COLORREF ColorDeHex(int32_t valor);
// A filled rounded rectangle without outline; radio 0 gives square corners.
void RectanguloRedondeado(HDC hdc, int x, int y, int ancho, int alto, int radio, int32_t color);
void RellenarRectangulo(HDC hdc, int x, int y, int ancho, int alto, int32_t color);
// A line one pixel high.
void LineaHorizontal(HDC hdc, int x, int y, int ancho, int32_t color);
// One line centred in the box, never clipped to it; "&" is drawn as itself (texts come from
// the gateway).
void EscribirTexto(HDC hdc, const std::wstring& texto, int x, int y, int ancho, int alto, int32_t color,
                   int tamano, bool negrita, const std::wstring& fuente);
void DibujarEmoji(HDC hdc, const std::wstring& glifo, int x, int y, int ancho, int alto, int tamano);
// The orange "BETA" badge at the top right of the square of side tamano at (x, y).
void DibujarEtiqueta(HDC hdc, int x, int y, int tamano);

}  // namespace DibujoGDI

// The ready flag of the work module of dock item n (false for anything else).
bool ModuloListo(int16_t n);
