/*
 * Drives the administration pages from inside the test process. AlMostrarse keeps one pending
 * action and a 30 ms thread timer in a single static slot, and the timer callback runs the action
 * only once the stored dialog is visible, so a test can act inside a modal loop. DobleClic turns a
 * grid cell into a pixel double click, and Contar counts the matching request bodies. AbrirPagina
 * signs an agency administrator in and returns the page object.
 */
#include "ApoyoPaginas.h"

#include "ApoyoOpciones.h"
#include "cInternet.h"

namespace {

// Describes one action waiting for a dialog; Actual holds the only instance.
struct Pendiente {
  Form* dialogo = nullptr;
  std::function<void()> accion;
  UINT_PTR temporizador = 0;
};

Pendiente& Actual() {
  static Pendiente p;
  return p;
}

void CALLBACK AlTemporizador(HWND, UINT, UINT_PTR, DWORD) {
  Pendiente& p = Actual();
  // Until the dialog shows, the timer keeps firing every 30 ms and each tick returns here.
  if (!p.dialogo || !p.dialogo->Visible()) return;
  KillTimer(nullptr, p.temporizador);
  p.temporizador = 0;
  // The action is moved out and the slot cleared before it runs, so an action that calls
  // AlMostrarse for a nested dialog fills a fresh slot instead of losing its own state.
  auto accion = std::move(p.accion);
  p.dialogo = nullptr;
  accion();
}

}  // namespace

void AlMostrarse(Form& dialogo, std::function<void()> accion) {
  Pendiente& p = Actual();
  // A second call before the first dialog shows replaces the earlier action and its timer.
  if (p.temporizador) KillTimer(nullptr, p.temporizador);
  p.dialogo = &dialogo;
  p.accion = std::move(accion);
  p.temporizador = SetTimer(nullptr, 0, 30, &AlTemporizador);
}

void DobleClic(Grilla& g, long fila, long col) {
  // Grid positions are in twips, and dividing by twips per pixel gives client pixels: ColPos 1500
  // plus half of width 1200, at 15 twips per pixel, gives x = 140.
  const int x = static_cast<int>((g.ColPos(col) + g.ColWidth(col) / 2) / Screen::TwipsPerPixelX());
  const int y = static_cast<int>((g.RowPos(fila) + g.RowHeight(fila) / 2) / Screen::TwipsPerPixelY());
  const LPARAM p = MAKELPARAM(x, y);
  SendMessageW(g.hWnd(), WM_MOUSEMOVE, 0, p);
  SendMessageW(g.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  // The release before WM_LBUTTONDBLCLK matches the order in which a real double click arrives.
  SendMessageW(g.hWnd(), WM_LBUTTONUP, 0, p);
  SendMessageW(g.hWnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, p);
  SendMessageW(g.hWnd(), WM_LBUTTONUP, 0, p);
}

int Contar(const std::vector<std::string>& cuerpos, const std::string& texto) {
  int n = 0;
  // A body counts once, however many times it holds texto.
  for (const auto& c : cuerpos) n += c.find(texto) != std::string::npos;
  return n;
}

PaginaOpciones& AbrirPagina(int16_t agencia, long pagina) {
  Sesion(46, agencia, L"9401");
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(NubeLocal::kPasarela, std::to_wstring(agencia));
  frmOptions& f = Instancia<frmOptions>();
  f.Show();
  // The same number both selects the tab and picks the page object that is returned.
  f.Pestanas()->Seleccionada(pagina);
  return *f.ObjetoPagina(pagina);
}
