#pragma once

#include <windows.h>

#include <utility>
#include <vector>

// The administration window ("Configuracion de Quenvaro") of the built program as the screen
// shows it, read from another process: its tab strip and the page shown.
class VistaOpciones {
 public:
  static constexpr wchar_t kTitulo[] = L"Configuracion de Quenvaro";
  // The tab strip and the page boxes, in the window's client coordinates.
  static constexpr POINT kTira{7, 4};
  static constexpr int kAnchoTira = 877;
  // A row of the strip below the tabs' captions and icons, inside every tab's body.
  static constexpr int kFilaCuerpo = 33;
  static constexpr POINT kPaginas{7, 40};

  explicit VistaOpciones(HWND opciones);

  // Whether the window shows in its place: the blue band across the top of the page shown runs
  // the page's whole width (Wine moves a window just shown on the X screen a moment after it
  // reports the place).
  bool EnSuSitio() const;
  // Waits at most ms for the window to show in its place, and reads its tabs meanwhile.
  static bool EsperarEnSuSitio(HWND opciones, DWORD ms, std::vector<std::pair<int, int>>& pestanas);
  // The tabs of the strip: each tab's horizontal extent within the strip, left to right.
  std::vector<std::pair<int, int>> Pestanas() const;

  // Picks the tab spanning [izquierda, derecha] of the strip with a click in its middle.
  static void ElegirPestana(HWND opciones, const std::pair<int, int>& pestana);
  // The control of the page shown whose top-left corner is at p of the page box, or nullptr.
  static HWND ControlDePagina(HWND opciones, POINT p);

 private:
  COLORREF En(int x, int y) const;

  int ancho_ = 0;
  std::vector<RGBQUAD> pixeles_;
};
