// modInicio: the main program's start-up, its monitors and the placement of its windows.
#include "modInicio.h"

#include <shlobj.h>

#include "App.h"
#include "BaseConfig.h"
#include "DockLanzador.h"
#include "EnlacesDock.h"
#include "Formularios.h"
#include "HostsNube.h"
#include "MsgBox.h"
#include "Settings.h"
#include "Traza.h"
#include "Variant.h"
#include "Virtualizacion.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "frmLogin.h"
#include "frmOptions.h"
#include "modAplicacion.h"
#include "modApps.h"

// Only entries 0 to CantidadMonitores-1 are filled; the rest of the vector stays default, with
// Principal false.
std::vector<InfoMonitor> Monitores;
int16_t CantidadMonitores = 0;
// Index into Monitores of the monitor windows are placed on; MonitorElegido uses the primary one
// when this index is out of range.
int16_t NumeroMonitor = 0;

std::wstring RutaPDF;
std::wstring RutaXML;

std::shared_ptr<cInternet> ClienteNube;
std::shared_ptr<cInternet> ClienteEmpresa;

std::wstring NombreEmpresa;
std::wstring NombreUsuario;
int16_t IdEmpresa = 0;
int32_t IdUsuario = 0;
int16_t EsAdmin = 0;
int16_t TipoUsuario = 0;
bool UsuarioInterno = false;

bool SinEntregaAlInstalador = false;

int16_t TotalElementos = 0;
int16_t IndiceElemento = 0;

namespace {

constexpr wchar_t kAplicacion[] = L"Quenvaro";
// Starting size of Monitores; EnumMonitoresProc grows it by kCrecimientoMonitores when a 17th
// monitor arrives, to 22 entries.
constexpr size_t kMonitoresIniciales = 16;
constexpr size_t kCrecimientoMonitores = 6;

}  // namespace

// Must run after CargarMonitores, because it checks against CantidadMonitores. The bounds sit half
// a unit beyond the first and last index: with 2 monitors, a stored "1" passes (-0.5 < 1 < 1.5),
// while "2" gives the primary monitor.
int16_t MonitorGuardado() {
  const Variant texto = GetSetting(kAplicacion, L"Monitor", L"Numero", L"0");
  if (IsNumeric(texto)) {
    const double n = CDbl(texto);
    if (n > -0.5 && n < CantidadMonitores - 0.5) return CInt(texto);
  }
  Traza({L"Main", L"Monitor guardado inexistente", CStr(texto)});
  return IndiceMonitorPrincipal();
}

// CreateDirectoryW makes only the last level, so a stored folder whose parent is missing fails
// here. SHCreateDirectoryExW then builds the default with its parents. Its result is not checked:
// the default is returned either way.
std::wstring CarpetaDeSalida(int16_t idConfig, const std::wstring& nombre, const std::wstring& carpetaPrograma) {
  const std::wstring predeterminada = UnirRuta(carpetaPrograma, nombre);
  const std::wstring ruta = CStr(LeerConfig(idConfig, predeterminada));
  if (ExisteCarpeta(ruta) || CreateDirectoryW(ruta.c_str(), nullptr)) return ruta;
  Traza({L"Main", L"No se pudo crear la carpeta", ruta});
  SHCreateDirectoryExW(nullptr, predeterminada.c_str(), nullptr);
  return predeterminada;
}

// The order matters. The configuration is opened before CarpetaDeSalida reads its rows. DPI
// awareness is set before CargarMonitores reads the monitor rectangles. The monitors are loaded
// before MonitorGuardado checks the stored index against their count. The sign-in form is shown
// centred with a 10 pixel margin.
void Main() {
  if (App::PrevInstance()) {
    MsgBox(L"No se pueden abrir dos instancias de Quenvaro", vbCritical, L"Error al ejecutar");
    return;
  }
  Screen::MousePointer(Screen::vbHourglass);
  EnlacesDock::Actuales().CerrarAplicacion = CerrarAplicacion;
  EstablecerFinDelPrograma();
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(HostsNube::Pasarela(), L"qnv");
  AbrirBaseConfig();
  SetProcessDPIAware();
  CargarMonitores();
  NumeroMonitor = MonitorGuardado();
  Screen::MousePointer(Screen::vbDefault);
  RutaPDF = CarpetaDeSalida(3, L"PDF", App::Path());
  RutaXML = CarpetaDeSalida(4, L"XML", App::Path());
  frmOptions::Enlazar();
  EnlazarDock();
  MostrarEnMonitor(Instancia<frmLogin>(), 0, 10);
  IniciarVirtualizacion();
}

// assign replaces every record from an earlier load with defaults. NumeroMonitor is reset to the
// primary monitor; Main then overwrites it with the stored one.
void CargarMonitores() {
  CantidadMonitores = 0;
  Monitores.assign(kMonitoresIniciales, InfoMonitor{});
  EnumDisplayMonitors(nullptr, nullptr, &EnumMonitoresProc, 0);
  NumeroMonitor = IndiceMonitorPrincipal();
}

// Called once per monitor. For example, a monitor at left -1920, right 0 gives Left -1920 and
// Width 1920. Returning 1 keeps the enumeration going.
BOOL CALLBACK EnumMonitoresProc(HMONITOR hMonitor, HDC, LPRECT, LPARAM) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(hMonitor, &info);
  if (static_cast<size_t>(CantidadMonitores) >= Monitores.size())
    Monitores.resize(CantidadMonitores + kCrecimientoMonitores);
  InfoMonitor& m = Monitores[CantidadMonitores];
  m.Indice = CantidadMonitores;
  m.hMonitor = hMonitor;
  m.Left = info.rcMonitor.left;
  m.Top = info.rcMonitor.top;
  m.Width = info.rcMonitor.right - info.rcMonitor.left;
  m.Height = info.rcMonitor.bottom - info.rcMonitor.top;
  m.TrabajoLeft = info.rcWork.left;
  m.TrabajoTop = info.rcWork.top;
  m.TrabajoWidth = info.rcWork.right - info.rcWork.left;
  m.TrabajoHeight = info.rcWork.bottom - info.rcWork.top;
  m.Principal = info.dwFlags & MONITORINFOF_PRIMARY;
  m.Nombre = NombreDeMonitor(m);
  ++CantidadMonitores;
  return 1;
}

// For example, "Monitor 2 1920x1080 [-1920,0]".
std::wstring NombreDeMonitor(const InfoMonitor& m) {
  std::wstring nombre = L"Monitor " + std::to_wstring(m.Indice + 1) + L" " + std::to_wstring(m.Width) + L"x" +
                        std::to_wstring(m.Height) + L" [" + std::to_wstring(m.TrabajoLeft) + L"," +
                        std::to_wstring(m.TrabajoTop) + L"]";
  if (m.Principal) nombre += L" \u2B50";
  return nombre;
}

// Gives 0 when no record is flagged primary, as before the first CargarMonitores.
int16_t IndiceMonitorPrincipal() {
  for (const InfoMonitor& m : Monitores)
    if (m.Principal) return m.Indice;
  return 0;
}

// ninguno, a zeroed record, is returned only when there are no monitors at all. The reference
// points into Monitores, so it is invalid after the next CargarMonitores; MostrarEnMonitor takes a
// copy.
const InfoMonitor& MonitorElegido() {
  static const InfoMonitor ninguno{};
  if (NumeroMonitor >= 0 && NumeroMonitor < CantidadMonitores) return Monitores[NumeroMonitor];
  const int16_t principal = IndiceMonitorPrincipal();
  return principal < CantidadMonitores ? Monitores[principal] : ninguno;
}

// The dock's width is taken off the left of the work area. The form is shown first because its
// size is read from its window. For example, a work area 1920 wide from 0, a dock 60 wide and a
// form 800 wide give x0 60, w 1860 and a centred X of 590. A form wider than the area ends up at
// x0 + margen. An unknown posicion starts at 0,0 and is moved only by the clamps.
void MostrarEnMonitor(Form& frm, int32_t posicion, int32_t margen) {
  const InfoMonitor m = MonitorElegido();
  const int32_t dock = Instancia<frmLanzador>().AnchoDock();
  const int32_t x0 = m.TrabajoLeft + dock, w = m.TrabajoWidth - dock;
  const int32_t y0 = m.TrabajoTop, h = m.TrabajoHeight;

  frm.Show(vbModeless);
  RECT r{};
  GetWindowRect(frm.hWnd(), &r);
  const int32_t W = r.right - r.left, H = r.bottom - r.top;

  const int32_t centroX = x0 + (w - W) / 2, centroY = y0 + (h - H) / 2;
  const int32_t izquierda = x0 + margen, derecha = x0 + w - W - margen;
  const int32_t arriba = y0 + margen, abajo = y0 + h - H - margen;
  int32_t X = 0, Y = 0;
  switch (posicion) {
    case 0: X = centroX; Y = centroY; break;
    case 1: X = izquierda; Y = arriba; break;
    case 2: X = derecha; Y = arriba; break;
    case 3: X = izquierda; Y = abajo; break;
    case 4: X = derecha; Y = abajo; break;
    case 5: X = centroX; Y = arriba; break;
    case 6: X = centroX; Y = abajo; break;
    case 7: X = izquierda; Y = centroY; break;
    case 8: X = derecha; Y = centroY; break;
    default: break;
  }
  if (X + W > x0 + w) X = x0 + w - W - margen;
  if (Y + H > y0 + h) Y = y0 + h - H - margen;
  if (X < x0) X = x0 + margen;
  if (Y < y0) Y = y0 + margen;

  // Raised above the other windows without staying topmost.
  SetWindowPos(frm.hWnd(), HWND_TOPMOST, X, Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(frm.hWnd(), HWND_NOTOPMOST, X, Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // Activates the form and puts it at the top of the z-order, once it is in its final place.
  SetForegroundWindow(frm.hWnd());
  BringWindowToTop(frm.hWnd());
}
