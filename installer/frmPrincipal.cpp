// frmPrincipal: the window itself and the window install.
#include "frmPrincipal.h"

#include "Actualizacion.h"
#include "App.h"
#include "BaseConfig.h"
#include "Err.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "SelectorCarpeta.h"
#include "Traza.h"
#include "cInternet.h"
#include "HostsNube.h"

namespace {

constexpr int32_t kCarpetaLocal = 0x1C;  // CSIDL_LOCAL_APPDATA

}  // namespace

frmPrincipal::frmPrincipal()
    : Form({.nombre = L"frmPrincipal", .caption = L"Instalador de Quenvaro", .ancho = 560, .alto = 345,
            .borde = EstiloBorde::FijoSimple}),
      carpeta_(App::Path()) {
  btnInstalar.Click.Conectar([this] { btnInstalar_Click(); });
  btnCarpeta.Click.Conectar([this] { btnCarpeta_Click(); });
  btnEjecutar.Click.Conectar([this] { btnEjecutar_Click(); });
  btnCancel.Click.Conectar([this] { btnCancel_Click(); });
  tmrActualizar.Tick.Conectar([this] { tmrActualizar_Timer(); });
}

frmPrincipal::~frmPrincipal() = default;

void frmPrincipal::Form_Load() {
  // The client exists even when Iniciar throws, so the progress connection below always has an
  // object.
  ClienteDescargas = std::make_unique<cInternet>();
  try {
    ClienteDescargas->Iniciar(HostsNube::Actualizaciones(), L"");
  } catch (const ErrorVB& e) {
    // Without a connection every download fails and the manual window takes over.
    Traza({L"frmPrincipal", L"ClienteDescargas", e.Description()});
  }
  // The connection is kept in progreso_. Each report updates the progress and sets cancelar once
  // the form is unloaded or the update is cancelled, which stops the download.
  progreso_ = ClienteDescargas->Progreso.Conectar([this](long&, long&, short& porcentaje, bool& cancelar) {
    ProgresoDescarga(porcentaje);
    cancelar = !Sigue();
  });
}

void frmPrincipal::Form_QueryUnload(int& Cancel, int UnloadMode) {
  // While an update runs, a close by the user is refused and turned into a cancellation request.
  // An unload from code (vbFormCode) goes through.
  if (!Actualizacion().EnCurso() || UnloadMode == vbFormCode) return;
  Cancel = 1;
  PedirCancelacion();
}

void frmPrincipal::Form_Unload(int&) { CerrarBase(); }

void frmPrincipal::ProgramarActualizacion(std::function<void()> actualizar) {
  actualizar_ = std::move(actualizar);
  tmrActualizar.Enabled(true);
}

void frmPrincipal::tmrActualizar_Timer() {
  tmrActualizar.Enabled(false);
  // The function is moved out and cleared, and the timer is disabled, before the function runs.
  // Each scheduled update therefore runs once, and a new schedule made during the run is not wiped
  // out.
  const std::function<void()> actualizar = std::move(actualizar_);
  actualizar_ = nullptr;
  if (actualizar) actualizar();
}

void frmPrincipal::PedirCancelacion() {
  Actualizacion().Cancelar();
  // A host that has gone silent is not waited for until its deadline.
  if (ClienteDescargas) ClienteDescargas->Cancelar();
  if (ClienteActualizacion) ClienteActualizacion->Cancelar();
  lblMensaje.Caption(L"Cancelando la actualización...");
}

// The install steps check this through Repintar and stop at the next step once it is false.
bool frmPrincipal::Sigue() const { return Loaded() && !Actualizacion().Cancelada(); }

bool frmPrincipal::Repintar() {
  Refresh();
  // DoEvents lets clicks such as Cancel be handled between install steps.
  DoEvents();
  return Sigue();
}

void frmPrincipal::btnInstalar_Click() {
  // The default install goes under LOCALAPPDATA, and only this button lets chkAcceso ask for
  // shortcuts and the uninstall entry.
  const std::wstring carpeta = CarpetaEspecial(kCarpetaLocal);
  pnlInstalar.Visible(false);
  if (!Repintar()) return;
  Instalar(carpeta, chkAcceso.Value() == 1);
}

void frmPrincipal::btnCarpeta_Click() {
  pnlInstalar.Visible(false);
  // A cancelled picker gives an empty folder. InstalarEn then raises, and Instalar shows "Error
  // inesperado".
  const std::wstring carpeta = ElegirCarpeta(hWnd(), L"Seleccione la carpeta donde desea instalar Quenvaro");
  if (!Repintar()) return;
  Instalar(carpeta, false);
}

void frmPrincipal::btnEjecutar_Click() {
  pnlInstalar.Visible(false);
  // UnirRuta creates "<LOCALAPPDATA>\Temp" when it is missing, or gives an empty path, which
  // InstalarEn refuses.
  const std::wstring carpeta = UnirRuta(CarpetaEspecial(kCarpetaLocal), L"Temp");
  if (!Repintar()) return;
  Instalar(carpeta, false);
}

void frmPrincipal::btnCancel_Click() {
  // The Cancel button first cancels a running update. Otherwise it closes the window while the
  // choice panel shows, and brings the panel back after a choice has hidden it.
  if (Actualizacion().EnCurso()) {
    PedirCancelacion();
    return;
  }
  if (pnlInstalar.Visible()) {
    Unload();
    return;
  }
  pnlInstalar.Visible(true);
}

void frmPrincipal::Instalar(const std::wstring& carpeta, bool escritorio) {
  try {
    InstalarEn(carpeta, escritorio);
  } catch (const ErrorVB& e) {
    // Only ErrorVB is caught. The window shows a generic text, and the trace keeps the error
    // number and description.
    Traza({L"Instalar", std::to_wstring(e.Number()), e.Description()});
    lblMensaje.Caption(L"Error inesperado");
  }
}

// The window tells the user; the trace keeps it for whoever reads the install's trace later.
void frmPrincipal::FalloDeInstalacion(const std::wstring& texto) {
  lblMensaje.Caption(texto);
  Traza({L"Instalar", texto});
}

void frmPrincipal::InstalarEn(const std::wstring& elegida, bool escritorio) {
  // A cancelled picker gives no folder: nothing is created from an empty path.
  if (elegida.empty()) Err::Raise(76, L"", L"Path not found");
  if (!ExisteCarpeta(elegida)) CreateDirectoryW(elegida.c_str(), nullptr);
  // The folder must exist after a one-level create and pass the write test before anything is
  // copied.
  if (!ExisteCarpeta(elegida) || !ProbarEscritura(elegida)) {
    FalloDeInstalacion(L"Error de acceso a la carpeta");
    return;
  }
  std::wstring carpeta = UnirRuta(elegida, kProducto);
  if (carpeta.empty()) Err::Raise(76, L"", L"Path not found");
  if (!ExisteCarpeta(carpeta)) CreateDirectoryW(carpeta.c_str(), nullptr);
  // The paths built below are plain concatenations with carpeta, so it must end in a backslash
  // after this call.
  if (!CopiarInstalador(kProducto, carpeta)) {
    FalloDeInstalacion(L"Error de acceso a la carpeta");
    return;
  }
  // The bar goes to 15 after the installer copy and to 60 after the payload. Each step is followed
  // by a Repintar that can stop the install.
  Progreso.Value(15);
  if (!Repintar()) return;
  // With requerido false, the main program's resource does not have to be present.
  const std::wstring error = InstalarArchivos(carpeta, false);
  if (!error.empty()) {
    FalloDeInstalacion(error);
    return;
  }
  Progreso.Value(60);
  if (!Repintar()) return;
  if (escritorio) {
    CrearAccesosDirectos(carpeta + L"Quenvaro.exe", kProducto);
    RegistrarDesinstalacion(kProducto, VersionApp(), carpeta + L"Instalador.exe");
  }
  // The settings database is closed, so this process no longer holds it open when the installed
  // copy starts.
  CerrarBase();
  // There is no antes, so the installed copy runs at once. A failure keeps the window open with
  // its message.
  if (!Lanzar(carpeta + L"Instalador.exe", L"", nullptr)) {
    FalloDeInstalacion(L"No se pudo ejecutar la aplicacion por favor valide bloqueos del antivirus");
    return;
  }
  // The installer ends only after the installed copy has started.
  FinalizarInstalador();
}
