/*
 * Drives the users, permissions and groups pages as a user would. AbrirPagina signs in, shows the
 * window and moves to the tab of a page. The grid helpers turn cell positions in twips into pixel
 * clicks and typing. EnElDialogo parks one action in a static slot that a 200 ms thread timer runs
 * from whatever loop is pumping by then, usually a modal dialog's. CrearConDialogo uses that slot
 * to type names into the new user dialog, and Pedidos filters the logged request bodies by gateway
 * action.
 */
#include "PruebaPaginas.h"

#include "cInternet.h"
#include "frmNewUser.h"

using namespace PruebaVentanas;

namespace {

// Only one pending action exists. A second EnElDialogo before the timer fires replaces it; both
// timers then fire, and the later one finds the slot empty.
std::function<void()>& AccionPendiente() {
  static std::function<void()> accion;
  return accion;
}

void CALLBACK EjecutarPendiente(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // Moving the action out and resetting the slot means each action runs at most once, even when
  // several timers fire.
  auto accion = std::move(AccionPendiente());
  AccionPendiente() = nullptr;
  if (accion) accion();
}

}  // namespace

frmOptions& AbrirPagina(int32_t usuario, int16_t empresa, const std::wstring& ruta, long pagina) {
  Sesion(usuario, empresa, ruta);
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(NubeLocal::kPasarela, std::to_wstring(empresa));
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  frmOptions& f = Instancia<frmOptions>();
  f.Show();
  // The tab selection below waits until the window is actually visible.
  BombearHasta([&] { return f.Visible(); });
  for (long t = 0; t < f.CantidadPestanas(); ++t)
    if (f.PaginasPestana()[t] == pagina) f.Pestanas()->Seleccionada(t);
  DoEvents();
  return f;
}

POINT CentroCelda(const Grilla& g, long fila, long col) {
  const int tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
  return POINT{static_cast<int>((g.ColPos(col) + g.ColWidth(col) / 2) / tx),
               static_cast<int>((g.RowPos(fila) + g.RowHeight(fila) / 2) / ty)};
}

POINT BordeDerecho(const Grilla& g, long fila, long col) {
  const int derecha = static_cast<int>((g.ColPos(col) + g.ColWidth(col)) / Screen::TwipsPerPixelX());
  // The point is 5 pixels inside the cell's right edge, at its vertical middle: ColPos 1500 and
  // width 1200 at 15 twips per pixel give x = 175.
  return POINT{derecha - 5, CentroCelda(g, fila, col).y};
}

void ClicEn(Grilla& g, POINT p) {
  // The move first gives the grid the pointer position at which Clic then presses.
  SendMessageW(g.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  Clic(g.hWnd(), p.x, p.y);
  DoEvents();
}

void ClicCelda(Grilla& g, long fila, long col) { ClicEn(g, CentroCelda(g, fila, col)); }

void EscribirEnCelda(Grilla& g, long fila, long col, const std::wstring& texto) {
  ClicCelda(g, fila, col);
  g.SetFocus();
  // Only the first character goes to the grid, where it opens the cell editor; the rest is typed
  // into whichever window holds focus by then.
  Escribir(g.hWnd(), texto.substr(0, 1));
  // The wait lasts until the grid reports editing and focus has left the grid for the editor.
  BombearHasta([&] { return g.Editando() && GetFocus() != g.hWnd(); });
  Escribir(GetFocus(), texto.substr(1));
  DoEvents();
  Tecla(GetFocus(), VK_RETURN);
  // Enter commits the edit, and waiting until Editando is false makes sure the value is stored
  // before the caller reads it.
  BombearHasta([&] { return !g.Editando(); });
}

void EnElDialogo(std::function<void()> accion) {
  AccionPendiente() = std::move(accion);
  // With no window and id 0, the system chooses the timer id that EjecutarPendiente later kills.
  SetTimer(nullptr, 0, 200, &EjecutarPendiente);
}

std::vector<std::string> Pedidos(const std::wstring& ruta, const std::string& accion) {
  std::vector<std::string> r;
  for (const std::string& c : CuerposEnviados(ruta))
    if (c.find("\"q\":\"" + accion + "\"") != std::string::npos) r.push_back(c);
  return r;
}

VistoDialogo CrearConDialogo(Boton& abrir, const std::vector<std::wstring>& nombres, const std::wstring& captura) {
  VistoDialogo v;
  // v is captured by reference; the lambda runs inside the modal loop that Clic(abrir) starts
  // below, before v is returned.
  EnElDialogo([&v, nombres, captura] {
    frmNewUser& d = Instancia<frmNewUser>();
    v.caption = d.Caption();
    for (const std::wstring& n : nombres) {
      // The box is cleared so each name is typed from empty.
      d.txtNombre.Text(L"");
      Escribir(d.txtNombre.hWnd(), n);
      DoEvents();
      // The box is read back because typing as keys can drop characters the dialog does not
      // accept.
      v.escritos.push_back(d.txtNombre.Text());
      Clic(d.btnLogin);
      // When the dialog is gone, a name was accepted, so the loop stops and quedoAbierto stays
      // false.
      if (!InstanciaExiste<frmNewUser>() || !Instancia<frmNewUser>().Loaded()) return;
      // An empty entry records that no error line was visible.
      v.errores.push_back(d.lblError.Visible() ? d.lblError.Caption() : L"");
    }
    // This line is reached only when every name left the dialog open.
    v.quedoAbierto = true;
    if (!captura.empty()) GuardarCaptura(d.hWnd(), captura);
    d.Unload();
  });
  // The modal dialog blocks inside this click until it closes, either after an accepted name or
  // after the action unloads it.
  Clic(abrir);
  return v;
}
