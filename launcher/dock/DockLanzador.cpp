/*
 * Implements the DockModulos interface over ModuloDock's global tables and the launcher form, for
 * the module start and the module protocol. Each per-module getter first checks the index and
 * answers nullptr, false, 0 or an empty text when it is out of range; each setter does nothing in
 * that case. Its only state of its own is procesos_, the process handles kept per program path and
 * pruned whenever a process is added. Dock() holds the single instance, and EnlazarDock points the
 * EnlacesDock links at it.
 */
#include "DockLanzador.h"

#include <algorithm>

#include "EnlacesDock.h"
#include "Procesos.h"
#include "Texto.h"
#include "Formularios.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"
#include "ModuloDockProtocolo.h"
#include "PasosCierre.h"
#include "cInternet.h"
#include "modAplicacion.h"
#include "frmLanzador.h"
#include "frmPopUP.h"
#include "modAppsModulo.h"

namespace {

// Reads the module count on every call, so the checks follow the table as it is rebuilt.
bool EnTabla(int16_t modulo) { return modulo >= 0 && modulo < ::NumModulos(); }

frmLanzador& Lanzador() { return Instancia<frmLanzador>(); }

// Key for procesos_: the long form of the path in capitals, so short, long and differently cased
// spellings of one program share a list.
std::wstring ClaveDeRuta(const std::wstring& ruta) { return UCase(RutaLarga(ruta)); }

// A zero timeout only polls. A running process is not yet signalled and gives WAIT_TIMEOUT; an
// ended process or a failed wait counts as not running.
bool Corre(HANDLE proceso) { return WaitForSingleObject(proceso, 0) == WAIT_TIMEOUT; }

}  // namespace

HWND DockLanzador::Ventana() const { return InstanciaExiste<frmLanzador>() ? Lanzador().hWnd() : nullptr; }

bool DockLanzador::ItemEsModulo(int16_t item) const { return EsItemModulo(item); }

int32_t DockLanzador::IdApp(int16_t item) const {
  // Items outside the table give id 0.
  return item >= 0 && static_cast<size_t>(item) < DatosAppItem.size() ? DatosAppItem[item].Id : 0;
}

int16_t DockLanzador::IndiceModuloDeId(int16_t item) const { return ::IndiceModuloDeId(item); }

int16_t DockLanzador::NumModulos() const { return ::NumModulos(); }

HWND DockLanzador::VentanaModulo(int16_t modulo) const { return EnTabla(modulo) ? Modulos[modulo].hWnd : nullptr; }

bool DockLanzador::Listo(int16_t modulo) const { return EnTabla(modulo) && Modulos[modulo].Listo; }

int32_t DockLanzador::UltimoEstado(int16_t modulo) const { return EnTabla(modulo) ? Modulos[modulo].UltimoEstado : 0; }

std::wstring DockLanzador::Clave(int16_t modulo) const { return EnTabla(modulo) ? Modulos[modulo].Clave : L""; }

std::wstring DockLanzador::Ruta(int16_t modulo) const { return EnTabla(modulo) ? Modulos[modulo].Ruta : L""; }

bool DockLanzador::ProcesoDelModulo(int16_t modulo, DWORD pid) const {
  // A module that is not installed (empty path), or pid 0, never matches.
  if (!EnTabla(modulo) || Modulos[modulo].Ruta.empty() || pid == 0) return false;
  const auto hallado = procesos_.find(ClaveDeRuta(Modulos[modulo].Ruta));
  if (hallado == procesos_.end()) return false;
  // True only when a stored handle has this pid and its process still runs, so the id of a process
  // that has ended does not count.
  return std::any_of(hallado->second.begin(), hallado->second.end(), [pid](const Manija& p) {
    return GetProcessId(p.Get()) == pid && Corre(p.Get());
  });
}

void DockLanzador::ProcesoIniciado(const std::wstring& ruta, HANDLE proceso) {
  for (auto& [programa, lista] : procesos_) {
    // Ended processes are dropped from every program's list before the new one is added, so the
    // lists hold only live handles. A program's key stays in the map even when its list empties.
    std::erase_if(lista, [](const Manija& p) { return !Corre(p.Get()); });
  }
  procesos_[ClaveDeRuta(ruta)].emplace_back(proceso);
}

void DockLanzador::Anunciar(int16_t modulo, HWND ventana) {
  if (!EnTabla(modulo)) return;
  // The window arrives with the ready announcement, so both fields are set together.
  Modulos[modulo].hWnd = ventana;
  Modulos[modulo].Listo = true;
}

void DockLanzador::Olvidar(int16_t modulo) {
  if (!EnTabla(modulo)) return;
  RegModulo& m = Modulos[modulo];
  // Clears the window, ready flag, badge and progress; the path, key, status text and last state
  // are kept.
  m.hWnd = nullptr;
  m.Listo = false;
  m.Insignia = 0;
  m.Progreso = 0;
}

void DockLanzador::Insignia(int16_t modulo, int16_t cuenta) {
  if (EnTabla(modulo)) Modulos[modulo].Insignia = cuenta;
}

void DockLanzador::Estado(int16_t modulo, const std::wstring& texto) {
  if (EnTabla(modulo)) Modulos[modulo].Estado = texto;
}

void DockLanzador::UltimoEstado(int16_t modulo, int32_t estado) {
  if (EnTabla(modulo)) Modulos[modulo].UltimoEstado = estado;
}

void DockLanzador::Redibujar() {
  // Redraws only when the launcher form exists and is loaded.
  if (InstanciaExiste<frmLanzador>() && Lanzador().Loaded()) Lanzador().Redibujar();
}

void DockLanzador::AbrirDestino(const std::wstring& destino) { ::AbrirDestino(destino); }

void DockLanzador::ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                                 HICON icono) {
  // The icon is wrapped in an Icono before any check, so it is held by one on every path.
  Icono nuevo(icono);
  // DatosAppItem is padded past the item count, so the index is checked against its own size; the
  // icon below is checked against Items.
  if (item >= 0 && static_cast<size_t>(item) < DatosAppItem.size()) {
    DatosAppItem[item].Ruta = ruta;
    DatosAppItem[item].Clave = clave;
  }
  if (EnTabla(modulo)) {
    RegModulo& m = Modulos[modulo];
    m.Ruta = ruta;
    // A new program file means any known window and ready flag belong to the old program, so the
    // module must announce itself again.
    m.hWnd = nullptr;
    m.Listo = false;
    m.Insignia = 0;
    m.Clave = clave;
  }
  // Only a non-empty icon replaces the item's icon; otherwise the old icon stays.
  if (nuevo && item >= 0 && item < NumItems()) Items[item].hIcono = std::move(nuevo);
  Redibujar();
}

std::wstring DockLanzador::ArgumentosDock() const { return ::ArgumentosDock; }

void DockLanzador::MostrarProgresoModulo(int16_t modulo, int16_t porcentaje) {
  ::MostrarProgresoModulo(modulo, porcentaje);
}

DockLanzador& Dock() {
  // Built on first use and shared by every caller and by every link set below.
  static DockLanzador dock;
  return dock;
}

void EnlazarDock() {
  EnlacesDock::Enlaces& enlaces = EnlacesDock::Actuales();
  // The lambdas capture nothing and call Dock() each time they run, so all of them reach the one
  // shared dock.
  enlaces.AbrirModulo = [](int16_t item) { AbrirModulo(Dock(), item); };
  enlaces.AvisarCierreModulos = [] { AvisarCierreModulos(Dock()); };
  enlaces.BroadcastClose = [](int16_t segundos) { BroadcastClose(Dock(), segundos); };
  enlaces.MostrarModulo = [](int16_t item, int x, int y) { Instancia<frmPopUP>().MostrarModulo(item, x, y); };
  enlaces.MostrarTexto = [](int x, int y) { Instancia<frmPopUP>().MostrarTexto(x, y); };
  enlaces.OcultarPopUp = [] { OcultarPopUp(); };
  enlaces.CerrarAplicacion = [](bool actualizar) { CerrarAplicacion(actualizar); };
  // Answers nullptr when no pop-up form exists.
  enlaces.VentanaPopUp = []() -> HWND { return InstanciaExiste<frmPopUP>() ? Instancia<frmPopUP>().hWnd() : nullptr; };
  // A download given a module index shows its progress on that module's card.
  GanchosInternet::EstablecerProgresoModulo([](short indice, short porcentaje) { ::MostrarProgresoModulo(indice, porcentaje); });
}

void OcultarPopUp() {
  if (InstanciaExiste<frmPopUP>()) Instancia<frmPopUP>().Ocultar();
}

void AvisarCierreModulos() { AvisarCierreModulos(Dock()); }
