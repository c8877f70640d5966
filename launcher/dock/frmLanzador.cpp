// The dock window itself: its start-up, its sizes for the screen's DPI, its place on the
// chosen monitor as an application bar, the monitor menu and the back buffer.
#include "frmLanzador.h"

#include "DibujoGDI.h"
#include "ModuloDock.h"
#include "ModuloDockVentana.h"
#include "Settings.h"
#include "Traza.h"
#include "cWebSocket.h"
#include "modInicio.h"

frmLanzador::frmLanzador()
    : Form(DisenoForm{.nombre = L"frmLanzador", .caption = L"", .ancho = 128, .alto = 558,
                      .fuente = {L"Segoe UI", 9}, .colorFondo = 0x1A0F0F, .borde = EstiloBorde::Ninguno,
                      .banderas = SinActivar | EntradaEnEspera}) {
  tmrIPCPoll.Tick.Conectar([this] { tmrIPCPoll_Timer(); });
  tmrHide.Tick.Conectar([this] { tmrHide_Timer(); });
  mnuMon.Click.Conectar([this](int i) { mnuMon_Click(i); });
  mnuActualizarPermisos.Click.Conectar([this] { mnuActualizarPermisos_Click(); });
  mnuCarpetaXML.Click.Conectar([this] { mnuCarpetaXML_Click(); });
  mnuCarpetaPDF.Click.Conectar([this] { mnuCarpetaPDF_Click(); });
  mnuCleanNav.Click.Conectar([this] { mnuCleanNav_Click(); });
  mnuExit.Click.Conectar([this] { mnuExit_Click(); });
}

frmLanzador::~frmLanzador() = default;

void frmLanzador::Form_Load() {
  HWND h = hWnd();
  // A tool window that never takes the activation: no task-bar button, and the user's
  // window keeps the keyboard while the dock is clicked. No caption, menu or sizing frame.
  SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) & 0xFF33FFFF);
  CargarIcono(L"1_quenvaro.ico");
  InicializarDock();
  CargarTextosIdioma();
  InicializarGrupos();
  CargarHerramientas();
  anchoDock_ = AnchoDockDPI(h);
  CalcularTamanosDPI();
  CargarMenuMonitores();
  procAnterior_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProcVentanaDock)));
  RegistrarEnMonitorElegido();
  // Not shown here: the sign-in shows the dock once it holds the user's items, so that no
  // click meets an empty column.
  altoCliente_ = ScaleHeight();
  indiceHover_ = -1;
  indicePresionado_ = -1;
  CrearBuffer();
  DibujarDock();
}

void frmLanzador::CargarMenuMonitores() {
  if (Monitores.size() < 2) {
    mnuSelMon.Enabled(false);
    return;
  }
  for (int i = 0; i < CantidadMonitores; ++i) {
    if (i > 0 && !mnuMon.Existe(i)) mnuMon.Load(i);
    mnuMon(i).Caption(Monitores[i].Nombre);
    mnuMon(i).Tag = std::to_wstring(i);
    mnuMon(i).Checked(i == NumeroMonitor);
  }
}

void frmLanzador::RegistrarEnMonitorElegido() {
  const InfoMonitor& mon = MonitorElegido();
  RegistrarAppBar(hWnd(), mon.Left, mon.TrabajoTop, mon.Width, mon.TrabajoHeight, anchoDock_);
  ColocarDock(hWnd(), anchoDock_);
  ActualizarArgumentosDock();
}

void frmLanzador::CalcularTamanosDPI() {
  const MetricasDock base;
  const double s = DpiDe(hWnd()) / 96.0;
  auto escala = [s](int v) { return Redondear(v * s); };
  m_.AltoCabecera = escala(base.AltoCabecera);
  m_.TamanoIcono = escala(base.TamanoIcono);
  m_.AltoItemDock = escala(base.AltoItemDock);
  m_.MargenItem = escala(base.MargenItem);
  m_.AltoLogo = escala(base.AltoLogo);
  m_.AltoPie = escala(base.AltoPie);
  m_.AltoSeparador = escala(base.AltoSeparador);
  m_.RadioItem = escala(base.RadioItem);
  desplazamiento_ = 0;
}

int frmLanzador::Escalado(double valor) const { return Redondear(valor * DpiDe(hWnd()) / 96.0); }

void frmLanzador::CargarIcono(const std::wstring& nombre) {
  Icono cargado(static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), nombre.c_str(), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR)));
  hIconoLogo_.Restablecer(cargado ? CopyIcon(cargado.get()) : nullptr);
  DibujarDock();
}

// A dock window that goes without the shut-down (an unload, an error) still gives its strip
// back: the shell keeps a bar of a destroyed window otherwise.
void frmLanzador::AlDestruirVentana() {
  QuitarAppBar();
  Form::AlDestruirVentana();
}

void frmLanzador::mnuMon_Click(int Index) {
  const int16_t n = static_cast<int16_t>(_wtoi(mnuMon(Index).Tag.c_str()));
  if (n == NumeroMonitor) return;
  QuitarAppBar();
  NumeroMonitor = n;
  // Measured while the window still stands on the monitor it leaves.
  anchoDock_ = AnchoDockDPI(hWnd());
  CalcularTamanosDPI();
  for (int i = 0; i < CantidadMonitores; ++i)
    if (mnuMon.Existe(i)) mnuMon(i).Checked(i == n);
  RegistrarEnMonitorElegido();
  SaveSetting(L"Quenvaro", L"Monitor", L"Numero", std::to_wstring(n));
  DibujarDock();
}

void frmLanzador::Form_Resize() {
  AvisarMovimientoAppBar();
  altoCliente_ = ScaleHeight();
  if (altoCliente_ > 0 && anchoDock_ > 0) {
    CrearBuffer();
    DibujarDock();
  }
}

void frmLanzador::CrearBuffer() {
  DcVentana dc(hWnd());
  buffer_.Liberar();
  buffer_.Crear(dc.get(), anchoDock_, ScaleHeight(), DibujoGDI::ColorDeHex(kColorFondo));
}

void frmLanzador::LiberarBuffer() { buffer_.Liberar(); }

void frmLanzador::ActualizarArgumentosDock() {
  const InfoMonitor& mon = MonitorElegido();
  int32_t x, y, w, h;
  if (AppBarActiva()) {
    RECT rc{};
    RectanguloAppBar(rc);
    x = rc.right;
    y = rc.top;
    w = mon.TrabajoLeft + mon.TrabajoWidth - x;
    h = rc.bottom - rc.top;
  } else {
    x = mon.TrabajoLeft + anchoDock_;
    y = mon.TrabajoTop;
    w = mon.TrabajoLeft + mon.TrabajoWidth - x;
    h = mon.TrabajoHeight;
  }
  ArgumentosDock = L"/dock=" + std::to_wstring(reinterpret_cast<INT_PTR>(hWnd())) + L" /wx=" + std::to_wstring(x) +
                   L" /wy=" + std::to_wstring(y) + L" /ww=" + std::to_wstring(w) + L" /wh=" + std::to_wstring(h);
}

// Each notice holds the client while it runs: its handlers may wait, and a reload meanwhile
// replaces the dock's client.
void frmLanzador::WS_AlConectar(LPARAM conexion) {
  if (const std::shared_ptr<cWebSocket> ws = ws_) ws->AvisarConectado(conexion);
}

void frmLanzador::WS_AlRecibir(WPARAM indice, LPARAM conexion) {
  if (const std::shared_ptr<cWebSocket> ws = ws_) ws->TomarMensaje(indice, conexion);
}

void frmLanzador::WS_AlTemporizador(UINT_PTR id) {
  const std::shared_ptr<cWebSocket> ws = ws_;
  if (!ws) return;
  if (id == cWebSocket::kIdPlazo) return ws->AvisarPlazo(id);
  Traza({L"Timer id:" + std::to_wstring(id)});
  ws->EnviarPing(id);
}

void frmLanzador::WS_AlError(long codigo, LPARAM conexion) {
  if (const std::shared_ptr<cWebSocket> ws = ws_) ws->AvisarErrorHilo(codigo, conexion);
}

void frmLanzador::WS_AlCerrar(WPARAM codigo, LPARAM conexion) {
  if (const std::shared_ptr<cWebSocket> ws = ws_) ws->AvisarCierre(codigo, conexion);
}
