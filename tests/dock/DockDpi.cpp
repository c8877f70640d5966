// Loads the dock as a DPI-aware program and writes its sizes to the file named by its
// argument: DPI, width, the eight metrics and the window's width and height, one line.
#include <windows.h>

#include <cstdio>

#include "ApoyoDock.h"
#include "Forms.h"
#include "ModuloDockVentana.h"
#include "frmLanzador.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  SetProcessDPIAware();
  ApoyoDock::UsarMonitores();
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Load();
  const MetricasDock& m = dock.Metricas();
  RECT r{};
  GetWindowRect(dock.hWnd(), &r);
  FILE* salida = _wfopen(argv[1], L"w");
  if (!salida) return 3;
  fprintf(salida, "%d %d %d %d %d %d %d %d %d %d %ld %ld\n", DpiDe(dock.hWnd()), dock.AnchoDock(), m.AltoCabecera,
          m.TamanoIcono, m.AltoItemDock, m.MargenItem, m.AltoLogo, m.AltoPie, m.AltoSeparador, m.RadioItem,
          r.right - r.left, r.bottom - r.top);
  fclose(salida);
  QuitarAppBar();
  dock.Unload();
  return 0;
}
