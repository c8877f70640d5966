// modAplicacion: the shut-down.
#include "modAplicacion.h"

#include <windows.h>

#include <functional>

#include "BaseConfig.h"
#include "Err.h"
#include "Formularios.h"
#include "PasosCierre.h"
#include "Settings.h"
#include "Texto.h"
#include "Traza.h"
#include "modInicio.h"

namespace {

constexpr DWORD kEsperaUltimaVentana = 1000;

// Every step runs, whatever the one before it did.
void Paso(const wchar_t* nombre, const std::function<void()>& paso) {
  try {
    paso();
  } catch (const ErrorVB& e) {
    Traza({L"CerrarAplicacion", nombre, L"Error " + std::to_wstring(e.Number()), e.Description()});
  }
}

// Unloads every loaded window in load order; returns the name of the last one.
std::wstring DescargarVentanas() {
  std::wstring ultima;
  for (Form* f : Formularios::Cargados()) {
    ultima = f->Name();
    Paso(L"Unload", [f] {
      // An earlier window's unload may have taken this one with it.
      for (Form* cargado : Formularios::Cargados())
        if (cargado == f) f->Unload();
    });
  }
  return ultima;
}

void EsperarDescarga(const std::wstring& nombre) {
  if (nombre.empty()) return;
  const ULONGLONG limite = GetTickCount64() + kEsperaUltimaVentana;
  while (FormularioCargado(nombre) && GetTickCount64() < limite) DoEvents();
}

}  // namespace

void CerrarAplicacion(bool actualizar) {
  if (actualizar) Traza({L"CerrarAplicacion", L"Para la actualización: el instalador espera este fin"});
  Paso(L"Monitor", [] { SaveSetting(L"Quenvaro", L"Monitor", L"Numero", std::to_wstring(NumeroMonitor)); });
  Paso(L"AvisarCierreDock", [] { AvisarCierreDock(); });
  Paso(L"QuitarAppBar", [] { QuitarAppBar(); });
  Paso(L"frmPopUP", [] {
    if (FormularioCargado(L"frmPopUP")) OcultarPopUp();
  });
  Paso(L"AvisarCierreModulos", [] { AvisarCierreModulos(); });
  Paso(L"LiberarIconos", [] { LiberarIconos(); });
  EsperarDescarga(DescargarVentanas());
  // Closed after the windows: their unload handlers still write their settings.
  Paso(L"BaseConfig", [] {
    if (BaseConfig) BaseConfig->Cerrar();
  });
  ExitProcess(0);
}

bool FormularioCargado(const std::wstring& nombre) {
  for (Form* f : Formularios::Cargados())
    if (IgualesSinMayusculas(f->Name(), nombre)) return true;
  return false;
}
