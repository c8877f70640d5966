/*
 * Helpers for GUI tests: pumping messages up to a deadline, finding visible top-level windows,
 * simulating clicks and keys with window messages, scripting message-box answers, reading pixels
 * and saving screenshots. A window is captured from its own DC when it belongs to this process, or
 * from the screen after being raised above the others when it does not. GuardarCaptura and
 * GuardarMapa return the saved path, or an empty string after printing why the save failed.
 */
#include "PruebaVentanas.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "App.h"
#include "Texto.h"

namespace PruebaVentanas {

// Polls every 10 ms for the first 250 ms of a wait, then every 50 ms.
DWORD PausaDeEspera(ULONGLONG desde) { return GetTickCount64() - desde < 250 ? 10 : 50; }

// Each round runs DoEvents before testing the condition, so the condition is checked at least once
// even with `msMaximo` 0. Returns false only once the deadline has passed without the condition
// holding.
bool BombearHasta(const std::function<bool()>& condicion, DWORD msMaximo) {
  const ULONGLONG inicio = GetTickCount64();
  const ULONGLONG fin = inicio + msMaximo;
  for (;;) {
    DoEvents();
    if (condicion()) return true;
    const ULONGLONG ahora = GetTickCount64();
    if (ahora >= fin) return false;
    // The pause never goes past the deadline. With 30 ms left after the first 250 ms, it waits 30
    // rather than 50.
    const DWORD pausa = static_cast<DWORD>(std::min<ULONGLONG>(PausaDeEspera(inicio), fin - ahora));
    // Returns early as soon as any input reaches the thread's queue, so new messages are handled
    // without waiting out the pause.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, pausa, QS_ALLINPUT);
  }
}

void Bombear(DWORD ms) {
  // The condition never holds, so this always pumps for the whole `ms`.
  BombearHasta([] { return false; }, ms);
}

void AsentarFocoX() { Bombear(300); }

namespace {

struct Busqueda {
  // A reference to the caller's predicate, valid only during the EnumWindows call in
  // VentanasVisibles.
  const std::function<bool(HWND)>& cumple;
  std::vector<HWND> halladas;
};

BOOL CALLBACK JuntarVisible(HWND ventana, LPARAM datos) {
  auto& b = *reinterpret_cast<Busqueda*>(datos);
  if (IsWindowVisible(ventana) && b.cumple(ventana)) b.halladas.push_back(ventana);
  // Always continues, so every top-level window is tested.
  return TRUE;
}

}  // namespace

std::vector<HWND> CuadrosDe(DWORD proceso) {
  // "#32770" is the system dialog class, so this lists the visible dialogs, including message
  // boxes, owned by the given process.
  return VentanasVisibles([proceso](HWND v) { return ProcesoDe(v) == proceso && ClaseDe(v) == L"#32770"; });
}

// EnumWindows visits only top-level windows, so child windows never match.
std::vector<HWND> VentanasVisibles(const std::function<bool(HWND)>& cumple) {
  Busqueda b{cumple, {}};
  EnumWindows(&JuntarVisible, reinterpret_cast<LPARAM>(&b));
  return b.halladas;
}

// Returns the first match in enumeration order, or nullptr if none appears before `msMaximo`.
HWND EsperarVentana(const std::function<bool(HWND)>& cumple, DWORD msMaximo) {
  HWND hallada = nullptr;
  BombearHasta([&] {
    const std::vector<HWND> halladas = VentanasVisibles(cumple);
    hallada = halladas.empty() ? nullptr : halladas.front();
    return hallada != nullptr;
  }, msMaximo);
  return hallada;
}

DWORD ProcesoDe(HWND ventana) {
  DWORD id = 0;
  GetWindowThreadProcessId(ventana, &id);
  return id;
}

std::wstring ClaseDe(HWND ventana) {
  wchar_t clase[256] = {};
  // GetClassNameW returns the number of characters copied, and 0 on failure, which gives an empty
  // string.
  return std::wstring(clase, GetClassNameW(ventana, clase, 256));
}

std::wstring TituloDe(HWND ventana) {
  wchar_t titulo[256] = {};
  return std::wstring(titulo, InternalGetWindowText(ventana, titulo, 256));
}

void Clic(HWND ventana, int x, int y) {
  // Sent, not posted: between a posted press and its release another test's window on the
  // same display could take the capture and the button would forget it was pressed.
  const LPARAM p = MAKELPARAM(x, y);
  SendMessageW(ventana, WM_LBUTTONDOWN, MK_LBUTTON, p);
  SendMessageW(ventana, WM_LBUTTONUP, 0, p);
}

// Walks down to the deepest visible, non-transparent child under `p`, converting `p` into each
// child's client coordinates. On return `p` is relative to the window returned.
HWND HijaEn(HWND ventana, POINT& p) {
  for (;;) {
    HWND hija = ChildWindowFromPointEx(ventana, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!hija || hija == ventana) return ventana;
    MapWindowPoints(ventana, hija, &p, 1);
    ventana = hija;
  }
}

void ClicEn(HWND ventana, int x, int y) {
  POINT p{x, y};
  HWND hija = HijaEn(ventana, p);
  Clic(hija, p.x, p.y);
}

void Clic(const Control& control) {
  if (control.hWnd()) {
    RECT r;
    GetClientRect(control.hWnd(), &r);
    Clic(control.hWnd(), r.right / 2, r.bottom / 2);
    return;
  }
  // A windowless control has no handle, so the click goes to its container at the middle of the
  // control's rectangle.
  Clic(control.VentanaContenedor(), control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
}

void ClicDerecho(HWND ventana, int x, int y) {
  const LPARAM p = MAKELPARAM(x, y);
  SendMessageW(ventana, WM_RBUTTONDOWN, MK_RBUTTON, p);
  SendMessageW(ventana, WM_RBUTTONUP, 0, p);
}

void Tecla(HWND ventana, UINT vk) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  // Repeat count 1 and the scan code in bits 16–23. The key-up also sets bits 30 and 31. Both are
  // posted, so they are handled only when the queue is pumped.
  PostMessageW(ventana, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(ventana, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000);
}

void Escribir(HWND ventana, const std::wstring& texto) {
  // One WM_CHAR per UTF-16 code unit, with a repeat count of 1.
  for (wchar_t c : texto) PostMessageW(ventana, WM_CHAR, c, 1);
}

// Runs the timer's tick right away by sending WM_TIMER with its id to the window that owns the
// timers.
void PasoTimer(const Timer& timer) { SendMessageW(Timer::VentanaTemporizadores(), WM_TIMER, timer.Id(), 0); }

void ElegirEnMenu(HWND propietario, int abajo) {
  // The menu's own loop reads the keys of the thread's queue.
  for (int i = 0; i < abajo; ++i) Tecla(propietario, VK_DOWN);
  Tecla(propietario, VK_RETURN);
}

GuionMensajes::GuionMensajes(std::vector<long> respuestas) : respuestas_(std::move(respuestas)) {
  // Replaces message boxes with a hook that records each message and its owner, whether that owner
  // is visible, and the foreground window. It answers with the next scripted reply, and with vbOK
  // once the list runs out. The hook holds `this`, so the object must stay in place while it is
  // installed.
  anterior_ = EstablecerGuionMsgBox([this](const MensajeMostrado& m) {
    mostrados_.push_back(m);
    const HWND dueno = GetActiveWindow();
    lugares_.push_back({dueno, dueno && IsWindowVisible(dueno), GetForegroundWindow()});
    if (respuestas_.empty()) return static_cast<long>(vbOK);
    const long r = respuestas_.front();
    respuestas_.erase(respuestas_.begin());
    return r;
  });
}

// Puts back the hook that was active before this script.
GuionMensajes::~GuionMensajes() { EstablecerGuionMsgBox(std::move(anterior_)); }

COLORREF PixelBuffer(const PictureBox& caja, int x, int y) { return GetPixel(caja.hDC(), x, y); }

COLORREF PixelVentana(HWND ventana, int x, int y) {
  DcVentana dc(ventana);
  return GetPixel(dc.get(), x, y);
}

MapaBits Captura(HWND ventana) {
  DWORD proceso = 0;
  GetWindowThreadProcessId(ventana, &proceso);
  // RDW_UPDATENOW makes this process's windows paint before RedrawWindow returns.
  RedrawWindow(ventana, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Another process's window is read from the screen, on top of the others, once that process
  // has copied its paint there: it does so when its thread next waits for messages, and gives no
  // sign of it.
  if (proceso != GetCurrentProcessId()) {
    // Raised to topmost without being activated, so focus and foreground stay as the test left
    // them.
    SetWindowPos(ventana, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Bombear(100);
    return CapturaDeLaPantalla(ventana);
  }
  // A window of this process is read from its own pixels, which its paint has just written: no
  // other window covers them and no copy to the screen is awaited. The client area: without a
  // window manager on the test display nobody draws the frame.
  RECT r;
  GetClientRect(ventana, &r);
  DcVentana propia(ventana);
  MapaBits mapa(CreateCompatibleBitmap(propia.get(), r.right, r.bottom));
  HDC memoria = CreateCompatibleDC(propia.get());
  {
    // The selection's block ends before DeleteDC, and before the bitmap is returned.
    Seleccion s(memoria, mapa.get());
    BitBlt(memoria, 0, 0, r.right, r.bottom, propia.get(), 0, 0, SRCCOPY);
  }
  DeleteDC(memoria);
  return mapa;
}

MapaBits CapturaDeLaPantalla(HWND ventana) {
  // The client area: without a window manager on the test display nobody draws the frame.
  RECT r;
  GetClientRect(ventana, &r);
  // Mapping the RECT's two corners converts the client area to screen coordinates.
  MapWindowPoints(ventana, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return CapturaDeLaPantalla(r);
}

MapaBits CapturaDeLaPantalla(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A DC for the whole screen, which is the source of the copy.
  DcVentana pantalla(nullptr);
  MapaBits mapa(CreateCompatibleBitmap(pantalla.get(), w, h));
  HDC memoria = CreateCompatibleDC(pantalla.get());
  {
    Seleccion s(memoria, mapa.get());
    BitBlt(memoria, 0, 0, w, h, pantalla.get(), r.left, r.top, SRCCOPY);
  }
  DeleteDC(memoria);
  return mapa;
}

bool MuestraColor(HWND ventana, COLORREF color) {
  // The oversized rectangle is clipped to the bitmap in MuestraColorEn, so the whole capture is
  // searched.
  return MuestraColorEn(Captura(ventana), RECT{0, 0, LONG_MAX, LONG_MAX}, color);
}

bool MuestraColorEn(const MapaBits& mapa, const RECT& zona, COLORREF color) {
  BITMAP bm{};
  GetObjectW(mapa.get(), sizeof bm, &bm);
  std::vector<RGBQUAD> pixeles(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  BITMAPINFO bi = InfoMapaBits32(bm.bmWidth, bm.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, mapa.get(), 0, bm.bmHeight, pixeles.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // The zone is clipped to the bitmap on every side. A zone outside it, or an empty one, finds
  // nothing and returns false.
  const LONG derecha = std::min<LONG>(zona.right, bm.bmWidth), abajo = std::min<LONG>(zona.bottom, bm.bmHeight);
  for (LONG y = std::max<LONG>(zona.top, 0); y < abajo; ++y) {
    for (LONG x = std::max<LONG>(zona.left, 0); x < derecha; ++x) {
      const RGBQUAD& p = pixeles[static_cast<size_t>(y) * bm.bmWidth + x];
      // Only an exact match of the colour counts.
      if (RGB(p.rgbRed, p.rgbGreen, p.rgbBlue) == color) return true;
    }
  }
  return false;
}

std::wstring GuardarMapa(const MapaBits& mapa, const std::wstring& nombre) {
  const std::wstring carpeta = App::Path() + L"\\screenshots";
  // The error is kept even when the folder already exists. The diagnosis below checks the folder
  // itself, so that case is not reported as a failure to create it.
  const DWORD error = CreateDirectoryW(carpeta.c_str(), nullptr) ? 0 : GetLastError();
  const std::wstring ruta = carpeta + L"\\" + nombre + L".png";
  if (GuardarPng(mapa.get(), ruta)) return ruta;
  // Said here, whatever the caller does with the failure: a capture that fails now and then
  // must show why the time it does.
  const DWORD atributos = GetFileAttributesW(carpeta.c_str());
  BITMAP bm{};
  // The three messages are tried in order: missing folder, then unusable bitmap, then the PNG
  // write itself.
  if (atributos == INVALID_FILE_ATTRIBUTES || !(atributos & FILE_ATTRIBUTE_DIRECTORY)) {
    std::printf("screenshot %s not saved: the folder %s could not be made (error %lu)\n", TextoAUtf8(nombre).c_str(),
                TextoAUtf8(carpeta).c_str(), static_cast<unsigned long>(error));
  } else if (!mapa.get() || GetObjectW(mapa.get(), sizeof bm, &bm) == 0) {
    std::printf("screenshot %s not saved: no picture was taken\n", TextoAUtf8(nombre).c_str());
  } else {
    std::printf("screenshot %s not saved: GDI+ did not write the %ldx%ld picture to %s\n", TextoAUtf8(nombre).c_str(),
                bm.bmWidth, bm.bmHeight, TextoAUtf8(ruta).c_str());
  }
  std::fflush(stdout);
  // An empty path is the only sign of failure given to the caller.
  return L"";
}

std::wstring GuardarCaptura(HWND ventana, const std::wstring& nombre) {
  const std::wstring ruta = GuardarMapa(Captura(ventana), nombre);
  if (!ruta.empty()) return ruta;
  RECT r{};
  GetClientRect(ventana, &r);
  // Adds the window's state to the reason GuardarMapa already printed: whether it still exists,
  // whether it is visible, and its client size. A 0×0 client area explains a bitmap that could not
  // be made.
  std::printf("screenshot %s: of a window that %s, visible %d, with a client area of %ldx%ld\n",
              TextoAUtf8(nombre).c_str(), IsWindow(ventana) ? "exists" : "does not exist", IsWindowVisible(ventana) ? 1 : 0,
              r.right, r.bottom);
  std::fflush(stdout);
  return ruta;
}

}  // namespace PruebaVentanas
