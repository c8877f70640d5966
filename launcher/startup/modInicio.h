#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cInternet;
class Form;

// The main program's start-up: the program-wide objects, the monitors every window is
// placed on, and the session values of the signed-in user.

struct InfoMonitor {
  int16_t Indice = 0;
  HMONITOR hMonitor = nullptr;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t TrabajoLeft = 0;
  int32_t TrabajoTop = 0;
  int32_t TrabajoWidth = 0;
  int32_t TrabajoHeight = 0;
  bool Principal = false;
  std::wstring Nombre;
};

extern std::vector<InfoMonitor> Monitores;
extern int16_t CantidadMonitores;
extern int16_t NumeroMonitor;

extern std::wstring RutaPDF;
extern std::wstring RutaXML;

// The gateway clients: "qnv", and the signed-in company's own path.
extern std::shared_ptr<cInternet> ClienteNube;
extern std::shared_ptr<cInternet> ClienteEmpresa;

// Session values, written by the sign-in (and by the agency switch).
extern std::wstring NombreEmpresa;
extern std::wstring NombreUsuario;
extern int16_t IdEmpresa;
extern int32_t IdUsuario;
extern int16_t EsAdmin;
extern int16_t TipoUsuario;
extern bool UsuarioInterno;

// Started by the installer after an update that left the launcher as it was (its switch
// kSinActualizar): this run's sign-in does not hand over to the installer again.
extern bool SinEntregaAlInstalador;

// Progress of a catalogue check, shared by the sign-in and the dock's module update.
extern int16_t TotalElementos;
extern int16_t IndiceElemento;

// The program's start-up, run once by the entry point after it took the single-instance flag.
void Main();
void CargarMonitores();
// EnumDisplayMonitors's callback: adds the monitor to Monitores; returns 1 (go on).
BOOL CALLBACK EnumMonitoresProc(HMONITOR hMonitor, HDC hdc, LPRECT lprc, LPARAM dwData);
// "Monitor <n> <width>x<height> [<work-area left>,<work-area top>]", with a star for the primary one.
std::wstring NombreDeMonitor(const InfoMonitor& m);
int16_t IndiceMonitorPrincipal();
// The record of the chosen monitor (the primary one when NumeroMonitor names none).
const InfoMonitor& MonitorElegido();
// Shows frm modeless and places it in the chosen monitor's work area right of the dock:
// posicion 0 centre, 1-4 the corners (top left, top right, bottom left, bottom right), 5-6 top
// and bottom centre, 7-8 left and right middle; margen pixels from the edges.
void MostrarEnMonitor(Form& frm, int32_t posicion, int32_t margen);

// The monitor stored by the last run ("Monitor"/"Numero", 0 without one); a monitor removed
// since then, or a value that is no number, gives the primary one.
int16_t MonitorGuardado();
// An output folder from its Config row (default: nombre under carpetaPrograma), made when
// missing. A stored folder that cannot be made (a drive that is gone, a missing parent) gives
// the default folder, made with its parents.
std::wstring CarpetaDeSalida(int16_t idConfig, const std::wstring& nombre, const std::wstring& carpetaPrograma);
