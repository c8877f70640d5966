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

LineaDeComandos LeerLineaDeComandos(const std::wstring& texto) {
  const std::wstring normal = LCase(Replace(texto, L" ", L""));
  LineaDeComandos linea;
  linea.silencioso = normal.ends_with(L"/s") || normal.find(L"/silent") != std::wstring::npos;
  linea.desinstalar = normal.starts_with(L"/uninstall");
  return linea;
}

ModoVentana ModoDeVentana() {
  return ExisteArchivo(App::Path() + L"\\base.dll") ? ModoVentana::Actualizar : ModoVentana::Instalar;
}

int Main(const std::wstring& argumentos) {
  const LineaDeComandos linea = LeerLineaDeComandos(argumentos);
  Silencioso = linea.silencioso;
  if (linea.desinstalar) return Desinstalacion();
  if (Silencioso) return InstalacionSilenciosa();
  if (App::PrevInstance()) TerminarOtraInstancia();
  Traza({L"Main", ModoDeVentana() == ModoVentana::Actualizar ? L"Modo actualización" : L"Modo instalación"});
  return 0;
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

void EsperarCierre(const std::wstring& exe, int16_t segundos) {
  const ULONGLONG fin = GetTickCount64() + static_cast<ULONGLONG>(segundos) * 1000;
  while (ProcesoCorriendo(exe, false)) {
    if (GetTickCount64() > fin) {
      ProcesoCorriendo(exe, true);
      Sleep(1000);
      return;
    }
    if (MostrarEstado) MostrarEstado(L"Esperando que Quenvaro se cierre...");
    DoEvents();
    Sleep(300);
  }
}

int16_t ValorDeProgreso(int16_t indice, int16_t total, double porcentaje) {
  if (total <= 0) return 0;
  const double parte = std::clamp(porcentaje, 0.0, 100.0);
  const double valor = Round(static_cast<double>(indice - 1) / total * 100 + parte / total);
  return static_cast<int16_t>(std::clamp(valor, 0.0, 100.0));
}
