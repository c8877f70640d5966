// The dock's input: hover and its pop-up card, presses and releases on items, group
// collapse, the wheel, the bottom strip and the context menu's commands.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "Actividad.h"
#include "EnlacesDock.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"
#include "ModuloDockProtocolo.h"
#include "MsgBox.h"
#include "frmLanzador.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

EnlacesDock::Enlaces& Enlaces() { return EnlacesDock::Actuales(); }

// Sentinel for indiceHover_ while the cursor is over the logo band. It differs from -1 (no item)
// and from the group header codes of -100 and below, so staying inside the band shows the text
// card only once.
constexpr int kHoverLogo = -99;
// Number of consecutive tmrHide ticks the cursor must spend outside both the dock and the pop-up
// before the pop-up is hidden.
constexpr int kTicsParaOcultar = 3;

// True only when the window exists, is visible and its screen rectangle holds p; p must be in
// screen coordinates, as GetCursorPos gives.
bool PuntoEn(HWND h, POINT p) {
  RECT r;
  return h && IsWindowVisible(h) && GetWindowRect(h, &r) && PtInRect(&r, p);
}

}  // namespace

void frmLanzador::Form_MouseMove(int, int, float, float Y) {
  // ocupado_ is the flag the Bandera below wraps; moves that arrive while it is set are dropped.
  if (ocupado_) return;
  const int y = static_cast<int>(Y);
  // In the logo band at the top, the text card opens beside the dock at the top of the work area
  // and tmrHide is armed to close it later.
  if (y >= 0 && y < m_.AltoLogo) {
    if (indiceHover_ == kHoverLogo) return;
    indiceHover_ = kHoverLogo;
    const InfoMonitor& mon = MonitorElegido();
    if (Enlaces().MostrarTexto) Enlaces().MostrarTexto(mon.TrabajoLeft + anchoDock_ + 4, mon.TrabajoTop);
    tmrHide.Enabled(true);
    return;
  }
  Bandera ocupado(ocupado_);
  // Items of the tools group are tried first. A group header returns a code of -100 or below,
  // which is not -1, so it is kept and then counts as "no item", which hides the pop-up.
  int objetivo = ItemEnPuntoGrupo(y);
  if (objetivo == -1) objetivo = ItemEnPunto(y);
  if (objetivo == indiceHover_) return;
  indiceHover_ = objetivo;
  DibujarDock();
  if (objetivo < 0) {
    OcultarPopUp();
    return;
  }
  // ItemEnLista gives the item's screen y; a negative result falls back to RectanguloItem for the
  // position.
  int pantallaY = ItemEnLista(objetivo);
  if (pantallaY < 0) RectanguloItem(objetivo, pantallaY);
  MostrarTarjetaModulo(objetivo, pantallaY);
}

void frmLanzador::MostrarTarjetaModulo(int item, int y) {
  if (item < 0 || item >= NumItems()) return;
  if (Enlaces().MostrarModulo)
    Enlaces().MostrarModulo(static_cast<int16_t>(item), MonitorElegido().Left + anchoDock_ + 4, y);
  tmrHide.Enabled(true);
}

void frmLanzador::OcultarPopUp() {
  if (Enlaces().OcultarPopUp) Enlaces().OcultarPopUp();
  tmrHide.Enabled(false);
}

void frmLanzador::Form_MouseDown(int Button, int, float, float Y) {
  if (Button == vbRightButton) {
    MostrarMenu();
    return;
  }
  if (Button != vbLeftButton) return;
  const int y = static_cast<int>(Y);
  // The bottom strip of AltoPie pixels opens administration; for example, with a client height of
  // 600 and AltoPie 40, any y from 560 down qualifies.
  if (y >= altoCliente_ - m_.AltoPie) {
    if (Enlaces().MostrarAdministracion) Enlaces().MostrarAdministracion();
    return;
  }
  // Tool items first, then headers, then items. A code of -100 - g toggles group g: -102 toggles
  // Grupos[2] and recomputes the layout. Collapsing any other group resets the scroll to the top.
  const int herramienta = ItemEnPuntoGrupo(y);
  if (herramienta >= 0) {
    indicePresionado_ = herramienta;
  } else if (herramienta <= -100) {
    RegGrupo& tools = Grupos[-100 - herramienta];
    tools.Colapsado = !tools.Colapsado;
    altoHerramientas_ = CalcularDisposicion();
  } else if (const int g = GrupoEnPunto(y); g >= 0) {
    Grupos[g].Colapsado = !Grupos[g].Colapsado;
    desplazamiento_ = 0;
  } else if (const int i = ItemEnPunto(y); i >= 0) {
    indicePresionado_ = i;
  } else {
    return;
  }
  // The release opens the item wherever it happens, also outside the dock.
  if (indicePresionado_ >= 0) SetCapture(hWnd());
  DibujarDock();
}

void frmLanzador::Form_MouseUp(int Button, int, float, float) {
  // The pressed index is cleared and redrawn before opening, so the pressed look is gone while the
  // opener runs; modules go through the AbrirModulo link, other items through AbrirItem with the
  // dock as owner.
  if (Button != vbLeftButton || indicePresionado_ < 0) return;
  if (GetCapture() == hWnd()) ReleaseCapture();
  const int item = indicePresionado_;
  indicePresionado_ = -1;
  DibujarDock();
  OcultarPopUp();
  if (EsItemModulo(item)) {
    if (Enlaces().AbrirModulo) Enlaces().AbrirModulo(static_cast<int16_t>(item));
  } else {
    AbrirItem(static_cast<int16_t>(item), hWnd());
  }
}

void frmLanzador::Form_MouseWheel(int Delta, bool) {
  // Scrolling moves against Delta, three units per unit, and stays within
  // 0..desplazamientoMaximo_; for example, 10 with Delta 2 gives 4.
  desplazamiento_ = std::clamp(desplazamiento_ - 3 * Delta, 0, desplazamientoMaximo_);
  Redibujar();
}

// Being over the dock or the pop-up resets the count, so a brief crossing of the gap between them
// does not close the card.
void frmLanzador::tmrHide_Timer() {
  POINT p;
  GetCursorPos(&p);
  const HWND popup = Enlaces().VentanaPopUp ? Enlaces().VentanaPopUp() : nullptr;
  if (PuntoEn(hWnd(), p) || PuntoEn(popup, p)) {
    ticsFuera_ = 0;
    return;
  }
  if (++ticsFuera_ < kTicsParaOcultar) return;
  ticsFuera_ = 0;
  tmrHide.Enabled(false);
  indiceHover_ = -1;
  if (Enlaces().OcultarPopUp) Enlaces().OcultarPopUp();
  DibujarDock();
}

void frmLanzador::tmrIPCPoll_Timer() { RevisarVentanasModulos(); }

void frmLanzador::MostrarMenu() { PopupMenu(mnuPopUP); }

void frmLanzador::mnuActualizarPermisos_Click() {
  if (Formularios::PuedeAbrir()) CargarModulos();
}

void frmLanzador::mnuCarpetaXML_Click() {
  ShellExecuteW(hWnd(), L"OPEN", RutaXML.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void frmLanzador::mnuCarpetaPDF_Click() {
  ShellExecuteW(hWnd(), L"OPEN", RutaPDF.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void frmLanzador::mnuCleanNav_Click() {
  if (Enlaces().AvisarCierreModulos) Enlaces().AvisarCierreModulos();
  if (Enlaces().BroadcastClose) Enlaces().BroadcastClose(15);
  if (BorrarCarpetaConReintentos(L"", 10, 1000))
    MsgBox(L"Proceso de limpieza completado", vbInformation, L"Proceso completado");
  else
    MsgBox(L"No se pudo limpiar completamente, por favor vuelva a intentar", vbCritical, L"Error al limpiar");
}

void frmLanzador::mnuExit_Click() {
  if (MsgBox(L"Realmente desea salir de Quenvaro", vbYesNo | vbQuestion, L"Confirmar") != vbYes) return;
  // A change being saved is not cut: the end then comes once it has told its outcome.
  if (!Formularios::PedirFin()) return;
  Hide();
  tmrHide.Enabled(false);
  tmrIPCPoll.Enabled(false);
  SetWindowLongPtrW(hWnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procAnterior_));
  LiberarBuffer();
  if (Enlaces().CerrarAplicacion) Enlaces().CerrarAplicacion(false);
}
