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

// Every step runs, whatever the one before it did.
void Paso(const wchar_t* nombre, const std::function<void()>& paso) {
  try {
    paso();
  } catch (const ErrorVB& e) {
    Traza({L"CerrarAplicacion", nombre, L"Error " + std::to_wstring(e.Number()), e.Description()});
  }
}

// Unloads every loaded window in load order. A window that refuses goes all the same, unless a
// change holds it (one begun during the steps before): false then, and the end waits for it.
bool DescargarVentanas() {
  for (Form* f : Formularios::Cargados()) {
    Paso(L"Unload", [f] {
      // An earlier window's unload may have taken this one with it.
      for (Form* cargado : Formularios::Cargados())
        if (cargado == f) f->Unload();
    });
  }
  for (Form* f : Formularios::Cargados()) {
    if (Formularios::Cambiando(f->hWnd())) return Formularios::PedirFin();
    Traza({L"CerrarAplicacion", L"Una ventana no se descargó; se cierra igual", f->Name()});
    Paso(L"Unload", [f] { f->UnloadForzado(); });
  }
  return true;
}

}  // namespace

void EstablecerFinDelPrograma() {
  Formularios::EstablecerFin({.terminar = [] { CerrarAplicacion(false); },
                              .esperaUnCambio = {L"Quenvaro está guardando cambios y se cerrará en cuanto terminen.",
                                                 L"Salir de Quenvaro"},
                              .motivo = L"Quenvaro está guardando cambios"});
}

void CerrarAplicacion(bool actualizar) {
  // A change being saved is not cut: the end comes once it has told its outcome.
  if (!Formularios::PedirFin()) return;
  Traza({L"CerrarAplicacion", actualizar ? L"Para la actualización: el instalador espera este fin" : L"Fin del programa"});
  Paso(L"Monitor", [] { SaveSetting(L"Quenvaro", L"Monitor", L"Numero", std::to_wstring(NumeroMonitor)); });
  Paso(L"AvisarCierreDock", [] { AvisarCierreDock(); });
  Paso(L"QuitarAppBar", [] { QuitarAppBar(); });
  Paso(L"frmPopUP", [] {
    if (FormularioCargado(L"frmPopUP")) OcultarPopUp();
  });
  Paso(L"AvisarCierreModulos", [] { AvisarCierreModulos(); });
  Paso(L"LiberarIconos", [] { LiberarIconos(); });
  if (!DescargarVentanas()) return;
  // Closed after the windows: their unload handlers still write their settings.
  Paso(L"BaseConfig", [] {
    if (BaseConfig) BaseConfig->Cerrar();
  });
  Traza({L"CerrarAplicacion", L"Terminado"});
  ExitProcess(0);
}

bool FormularioCargado(const std::wstring& nombre) {
  for (Form* f : Formularios::Cargados())
    if (IgualesSinMayusculas(f->Name(), nombre)) return true;
  return false;
}
