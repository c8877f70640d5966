#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"
#include "MsgBox.h"

// Helpers of the window tests: pump messages until something holds, send mouse and key input
// as messages, step timers, answer message boxes by script, read pixels and save
// screenshots.
namespace PruebaVentanas {

// How long a wait that began at `desde` (GetTickCount64) sleeps before it looks again, unless a
// message comes first: briefly at first, for what comes at once, then longer, so that a long
// wait leaves the processors to the programs it waits on.
DWORD PausaDeEspera(ULONGLONG desde);
// Lets messages run until `condicion` holds or `msMaximo` pass; returns whether it held.
bool BombearHasta(const std::function<bool()>& condicion, DWORD msMaximo = 5000);
// Lets messages run for `ms` milliseconds.
void Bombear(DWORD ms);
// Lets a window just shown settle its X focus before the test goes on. Wine settles that focus
// a moment after the window shows and no message tells when; a pop-up that watches its
// foreground would take a late focus event for a loss and close.
void AsentarFocoX();

// The visible top-level windows of the desktop (of any process) for which `cumple` holds.
std::vector<HWND> VentanasVisibles(const std::function<bool(HWND)>& cumple);
// Lets messages run until a visible top-level window for which `cumple` holds shows, or
// `msMaximo` pass; returns the first one found, or nullptr.
HWND EsperarVentana(const std::function<bool(HWND)>& cumple, DWORD msMaximo = 5000);
// The process that owns a window.
DWORD ProcesoDe(HWND ventana);
// The class name of a window.
std::wstring ClaseDe(HWND ventana);
// The caption of a top-level window, read without a message: what a window of another process
// shows, whatever its thread does.
std::wstring TituloDe(HWND ventana);
// The visible message boxes of a process.
std::vector<HWND> CuadrosDe(DWORD proceso);

// A left click at (x, y) of a window's client area: press and release sent to the window,
// whose handlers run before this returns.
void Clic(HWND ventana, int x, int y);
// A left click in the middle of a control; a windowless one is clicked on its container.
void Clic(const Control& control);
// A left click at a point of a window's design, given in its client area, sent to the deepest
// visible child there (also a window of another process).
void ClicEn(HWND ventana, int x, int y);
// The deepest visible child of ventana at a point of its client area, with the point turned
// into that child's client coordinates.
HWND HijaEn(HWND ventana, POINT& p);
// A right click at (x, y) of a window.
void ClicDerecho(HWND ventana, int x, int y);
// A key pressed and released on a window (WM_KEYDOWN / WM_KEYUP; TranslateMessage makes the
// WM_CHAR of a character key).
void Tecla(HWND ventana, UINT vk);
// Characters typed into a window (WM_CHAR each).
void Escribir(HWND ventana, const std::wstring& texto);

// Raises a timer's Tick as its WM_TIMER would, whatever its interval.
void PasoTimer(const Timer& timer);

// Picks the entries of the next pop-up menu by keys: `abajo` presses of Down, then Enter.
// Call before the code that shows the menu.
void ElegirEnMenu(HWND propietario, int abajo);

// Where a box showed: the active window, which MsgBox makes its owner, and the one in front.
struct LugarDelMensaje {
  HWND dueno = nullptr;
  bool duenoVisible = false;
  HWND alFrente = nullptr;
};

// Answers message boxes from a list while in scope and keeps what they said, and where.
class GuionMensajes {
 public:
  explicit GuionMensajes(std::vector<long> respuestas = {});
  ~GuionMensajes();
  const std::vector<MensajeMostrado>& Mostrados() const { return mostrados_; }
  const std::vector<LugarDelMensaje>& Lugares() const { return lugares_; }

 private:
  std::vector<long> respuestas_;
  std::vector<MensajeMostrado> mostrados_;
  std::vector<LugarDelMensaje> lugares_;
  GuionMsgBox anterior_;
};

// Lets message boxes show for real while in scope, for a test that answers one on screen; the
// test program's main otherwise fails a test at the first box no script answers.
class CuadrosReales {
 public:
  CuadrosReales() : anterior_(EstablecerGuionMsgBox(nullptr)) {}
  ~CuadrosReales() { EstablecerGuionMsgBox(std::move(anterior_)); }
  CuadrosReales(const CuadrosReales&) = delete;
  CuadrosReales& operator=(const CuadrosReales&) = delete;

 private:
  GuionMsgBox anterior_;
};

// A pixel of a picture box's back buffer (pixels of the box).
COLORREF PixelBuffer(const PictureBox& caja, int x, int y);
// A pixel of a window as the screen shows it (client coordinates).
COLORREF PixelVentana(HWND ventana, int x, int y);

// The window's client area as it shows: a window of this process from its own pixels, another
// process's from the screen once raised and repainted.
MapaBits Captura(HWND ventana);
// The window's client area as the screen shows it now, without sending the window anything:
// for a window whose thread is busy (a download runs on it), which a raise or a repaint would
// wait for.
MapaBits CapturaDeLaPantalla(HWND ventana);
// The screen's rectangle r as the display shows it.
MapaBits CapturaDeLaPantalla(const RECT& r);
// Whether the window's client area, as the screen shows it, has a pixel of exactly that colour.
bool MuestraColor(HWND ventana, COLORREF color);
// Whether a rectangle of a screenshot has a pixel of exactly that colour.
bool MuestraColorEn(const MapaBits& mapa, const RECT& zona, COLORREF color);
// Saves a screenshot as <build folder>\screenshots\<nombre>.png; returns the path ("" on
// failure).
std::wstring GuardarMapa(const MapaBits& mapa, const std::wstring& nombre);
// The same for the window's screenshot (Captura).
std::wstring GuardarCaptura(HWND ventana, const std::wstring& nombre);

}  // namespace PruebaVentanas
