#include "modInstalador.h"

#include <windows.h>

#include <algorithm>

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

constexpr wchar_t kProducto[] = L"Quenvaro";

int Desinstalacion() { return Desinstalar(kProducto, Silencioso) ? 0 : 1; }

int InstalacionSilenciosa() {
  const bool instalado = InstalarSilencioso();
  try {
    CerrarBase();
  } catch (...) {
  }
  return instalado ? 0 : 1;
}

}  // namespace

bool Silencioso = false;

std::function<void(const std::wstring&)> MostrarEstado;

std::unique_ptr<cInternet> ClienteActualizacion;

std::function<bool(const std::wstring&)> Lanzar = [](const std::wstring& ruta) {
  STARTUPINFOW inicio{};
  inicio.cb = sizeof(inicio);
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  std::wstring linea = L"\"" + ruta + L"\"";
  const std::wstring carpeta = ruta.substr(0, ruta.find_last_of(L'\\'));
  if (!CreateProcessW(ruta.c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr, carpeta.c_str(), &inicio, &info)) {
    Traza({L"Lanzar", L"No se pudo iniciar", ruta, std::to_wstring(GetLastError())});
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return info.dwProcessId > 0;
};

std::function<void()> FinalizarInstalador = [] { ExitProcess(0); };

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
  ventana.ComenzarActualizacion();
  ventana.Show();
  ventana.Progreso.Value(0);
  ventana.Refresh();
  DoEvents();
  AbrirBaseConfig(L"");
  MostrarEstado = [&ventana](const std::wstring& texto) { ventana.lblMensaje.Caption(texto); };
  const bool cerrado = EsperarCierre(L"QUENVARO.EXE", 15, App::Path(), [&ventana] { return ventana.Cancelado(); });
  MostrarEstado = nullptr;
  if (!cerrado) {
    ventana.Detenida();
    return;
  }
  ClienteActualizacion = std::make_unique<cInternet>();
  try {
    ClienteActualizacion->Iniciar(HostsNube::Actualizaciones(), L"");
  } catch (const ErrorVB& e) {
    Traza({L"Main", L"ClienteActualizacion", e.Description()});
  }
  ventana.ActualizarYLanzar(1);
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

bool EsperarCierre(const std::wstring& exe, int16_t segundos, const std::wstring& carpeta,
                   const std::function<bool()>& parar) {
  const ULONGLONG fin = GetTickCount64() + static_cast<ULONGLONG>(segundos) * 1000;
  while (ProcesoEnCarpeta(exe, carpeta)) {
    if (parar && parar()) return false;
    if (GetTickCount64() > fin) {
      TerminarProcesosEnCarpeta(carpeta, exe);
      Sleep(1000);
      return true;
    }
    if (MostrarEstado) MostrarEstado(L"Esperando que Quenvaro se cierre...");
    DoEvents();
    Sleep(300);
  }
  return !(parar && parar());
}

int16_t ValorDeProgreso(int16_t indice, int16_t total, double porcentaje) {
  if (total <= 0) return 0;
  const double parte = std::clamp(porcentaje, 0.0, 100.0);
  const double valor = Round(static_cast<double>(indice - 1) / total * 100 + parte / total);
  return static_cast<int16_t>(std::clamp(valor, 0.0, 100.0));
}
