#include "modInstalador.h"

#include <windows.h>

#include "Actualizacion.h"
#include "App.h"
#include "BaseConfig.h"
#include "Err.h"
#include "Formularios.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"
#include "cInternet.h"
#include "frmPrincipal.h"
#include "HostsNube.h"

namespace {

constexpr int16_t kSegundosCierre = 15;
// The main program's own catalogue.
constexpr int32_t kCatalogoPrograma = 1;

int Desinstalacion() { return Desinstalar(kProducto, Silencioso) ? 0 : 1; }

// Update mode, from the window's message loop: the main program ends, the installer's own files
// are checked, then the catalogue's components are brought up to date and the program starts.
// Every other end goes out the one way (frmPrincipal::SinActualizar).
void Actualizar(frmPrincipal& ventana) {
  MostrarEstado = [&ventana](const std::wstring& texto) { ventana.lblMensaje.Caption(texto); };
  const bool cerrado = EsperarCierre(L"QUENVARO.EXE", kSegundosCierre, App::Path());
  MostrarEstado = nullptr;
  // Before any way out, which reads the catalogue for the version it remembers as failed.
  ClienteActualizacion = std::make_unique<cInternet>();
  try {
    ClienteActualizacion->Iniciar(HostsNube::Actualizaciones(), L"");
  } catch (const ErrorVB& e) {
    Traza({L"Main", L"ClienteActualizacion", e.Description()});
  }
  if (!ventana.Loaded() || ventana.Detenida(kCatalogoPrograma)) return;
  if (!cerrado) {
    ventana.SinActualizar(kCatalogoPrograma, L"No se pudo cerrar Quenvaro.exe para actualizarlo.");
    return;
  }
  // The engine may be replaced only once the main program that loads it has ended.
  if (const std::wstring error = PrepararArchivosPropios(App::Path() + L"\\"); !error.empty()) {
    Traza({L"Main", L"Archivos del instalador", error});
    ventana.SinActualizar(kCatalogoPrograma, error);
    return;
  }
  AbrirBaseConfig(L"");
  ventana.ActualizarYLanzar(kCatalogoPrograma);
}

// A run-time error on the way ends there too, rather than at the window's error barrier, which
// would leave the user with a bare error and nothing started.
void ActualizarAlIniciar(frmPrincipal& ventana) {
  try {
    Actualizar(ventana);
  } catch (const ErrorVB& e) {
    ventana.SinActualizarPorError(kCatalogoPrograma, e);
  }
}

int InstalacionSilenciosa() {
  const bool instalado = InstalarSilencioso();
  try {
    CerrarBase();
  } catch (...) {
  }
  return instalado ? 0 : 1;
}

}  // namespace

std::function<void(const std::wstring&)> MostrarEstado;

LineaDeComandos LeerLineaDeComandos(const std::wstring& texto) {
  const std::wstring normal = LCase(Replace(texto, L" ", L""));
  LineaDeComandos linea;
  linea.silencioso = normal.ends_with(L"/s") || normal.find(L"/silent") != std::wstring::npos;
  linea.desinstalar = normal.starts_with(L"/uninstall");
  return linea;
}

ModoVentana ModoDeVentana() {
  if (!CorreDesdeLaInstalacion(kProducto)) return ModoVentana::Instalar;
  return ExisteArchivo(App::Path() + L"\\base.dll") ? ModoVentana::Actualizar : ModoVentana::Instalar;
}

int Main(const std::wstring& argumentos) {
  const LineaDeComandos linea = LeerLineaDeComandos(argumentos);
  Silencioso = linea.silencioso;
  if (linea.desinstalar) return Desinstalacion();
  if (Silencioso) return InstalacionSilenciosa();
  return Formularios::EjecutarPrograma([] {
    auto& ventana = Instancia<frmPrincipal>();
    ventana.Load();
    if (App::PrevInstance()) TerminarOtraInstancia();
    IniciarVentana(ventana);
  });
}

void IniciarVentana(frmPrincipal& ventana) {
  if (ModoDeVentana() == ModoVentana::Instalar) {
    ventana.pnlInstalar.ZOrder(0);
    ventana.Show();
    ventana.Caption(L"Instalando Quenvaro");
    return;
  }
  ventana.Caption(L"Actualizando Quenvaro");
  ventana.pnlActualizar.ZOrder(0);
  Actualizacion().Comenzar();
  ventana.Show();
  ventana.Progreso.Value(0);
  ventana.Refresh();
  ventana.ProgramarActualizacion([&ventana] { ActualizarAlIniciar(ventana); });
}

bool InstalarSilencioso() {
  try {
    std::wstring carpeta;
    if (!CopiarInstalador(kProducto, carpeta)) return false;
    const std::wstring error = InstalarArchivos(carpeta, true);
    if (!error.empty()) {
      Traza({L"InstalarSilencioso", error});
      return false;
    }
    CrearAccesosDirectos(carpeta + L"Quenvaro.exe", kProducto);
    RegistrarDesinstalacion(kProducto, VersionApp(), carpeta + L"Instalador.exe");
    return true;
  } catch (const ErrorVB& e) {
    Traza({L"InstalarSilencioso", std::to_wstring(e.Number()), e.Description()});
    return false;
  }
}

bool EsperarCierre(const std::wstring& exe, int16_t segundos, const std::wstring& carpeta) {
  const ULONGLONG fin = GetTickCount64() + static_cast<ULONGLONG>(segundos) * 1000;
  for (;;) {
    if (Actualizacion().Cancelada()) return false;
    const ULONGLONG ahora = GetTickCount64();
    if (ahora >= fin) {
      TerminarProcesosEnCarpeta(carpeta, exe);
      // One that could not be ended (another user's, or one that refuses) still holds its files.
      return !ProcesoEnCarpeta(exe, carpeta);
    }
    if (!ProcesoEnCarpeta(exe, carpeta)) return true;
    if (MostrarEstado) MostrarEstado(L"Esperando que Quenvaro se cierre...");
    // Wakes when one of them ends (a copy started meanwhile is found at the next turn), at
    // the time-out, or for the window's messages (Cancel).
    EsperarFinEnCarpeta(exe, carpeta, static_cast<DWORD>(fin - ahora));
    DoEvents();
  }
}
