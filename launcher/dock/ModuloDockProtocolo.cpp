// ModuloDock: the work-module protocol, the dock's side.
#include "ModuloDockProtocolo.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DockLanzador.h"
#include "DockModulos.h"
#include "Err.h"
#include "Formularios.h"
#include "ModuloDock.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"
#include "modApps.h"
#include "modAppsModulo.h"
#include "modInicio.h"

namespace {

// AvisarCierreDock waits this long once, after posting its notice; BroadcastClose instead polls in
// rounds of kRondaMs.
constexpr DWORD kPausaAvisoMs = 500;
constexpr DWORD kRondaMs = 300;

bool VentanaViva(HWND ventana) { return ventana && IsWindow(ventana); }

// Gives 0 for a null or destroyed window, and every caller treats 0 as no process, so a dead
// sender never matches a module.
DWORD ProcesoDe(HWND ventana) {
  DWORD pid = 0;
  if (VentanaViva(ventana)) GetWindowThreadProcessId(ventana, &pid);
  return pid;
}

// Ends the process of a module window that stays; never the dock's own.
void TerminarProcesoDeVentana(HWND ventana) {
  const DWORD pid = ProcesoDe(ventana);
  if (!pid) return;
  // A module window owned by the dock's own process is only traced, because ending that process
  // would end the dock itself.
  if (pid == GetCurrentProcessId()) {
    Traza({L"BroadcastClose", L"Proceso propio, no se termina"});
    return;
  }
  TerminarProceso(pid);
}

std::wstring Decimal(int64_t n) { return std::to_wstring(n); }

// A window message carries no proof of its sender: wParam is whatever the sending program
// wrote there. The dock trusts the process that owns that window, and only when it started
// that process for module k and it still runs.
bool EsDelModulo(const DockModulos& dock, int16_t k, HWND origen) {
  const DWORD pid = ProcesoDe(origen);
  return pid != 0 && dock.ProcesoDelModulo(k, pid);
}

bool EsDeAlgunModulo(const DockModulos& dock, HWND origen) {
  // The window counts when any module's process owns it, whichever module that is; OPEN uses this
  // because it names no module of its own.
  for (int16_t k = 0; k < dock.NumModulos(); ++k) {
    if (EsDelModulo(dock, k, origen)) return true;
  }
  return false;
}

// READY: the module named by the key (or, without one, the one whose window sent it).
void Listo(DockModulos& dock, HWND origen, int16_t idx, const std::vector<std::wstring>& partes) {
  // A key in the second field wins over the index found from the window. An unknown key gives -1,
  // and the message is dropped without a trace.
  if (partes.size() > 1) idx = IndiceModuloPorClave(dock, Trim(partes[1]));
  if (idx < 0) return;
  if (!EsDelModulo(dock, idx, origen)) {
    Traza({L"ProcesarMensajeModulo", L"READY de una ventana que no es del módulo", dock.Clave(idx)});
    return;
  }
  dock.Anunciar(idx, origen);
  EnviarAModulo(dock, idx, TextoCMD(dock.Clave(idx)));
  dock.Redibujar();
}

void Numerico(DockModulos& dock, const std::wstring& verbo, int16_t idx, const std::wstring& argumento) {
  // LASTSTATE keeps a 32-bit value. BADGE and PROGRESS are cast to int16_t below, so they use the
  // 16-bit range, and an out-of-range number is clamped rather than refused: BADGE|70000 becomes
  // 32767.
  const bool largo = MismaPalabra(verbo, L"LASTSTATE");
  int32_t n = 0;
  if (!NumeroDeMensaje(argumento, largo ? INT32_MIN : INT16_MIN, largo ? INT32_MAX : INT16_MAX, n)) {
    Traza({L"ProcesarMensajeModulo", L"Número no válido", verbo + L"|" + argumento});
    return;
  }
  if (MismaPalabra(verbo, L"BADGE")) {
    dock.Insignia(idx, static_cast<int16_t>(n));
    dock.Redibujar();
  } else if (MismaPalabra(verbo, L"PROGRESS")) {
    dock.MostrarProgresoModulo(idx, static_cast<int16_t>(n));
  } else {
    dock.UltimoEstado(idx, n);
  }
}

void Abrir(DockModulos& dock, HWND origen, const std::vector<std::wstring>& partes) {
  // OPEN with no target field is ignored without a trace.
  if (partes.size() < 2) return;
  // Only the launcher's own modules may have the dock open something.
  if (!EsDeAlgunModulo(dock, origen)) {
    Traza({L"ProcesarMensajeModulo", L"OPEN de un remitente ajeno", partes[1]});
    return;
  }
  dock.AbrirDestino(partes[1]);
}

}  // namespace

void ProcesarMensajeModulo(HWND hWndOrigen, const COPYDATASTRUCT& cds) { ProcesarMensajeModulo(Dock(), hWndOrigen, cds); }

void RevisarVentanasModulos() { RevisarVentanasModulos(Dock()); }

void AvisarCierreDock() { AvisarCierreDock(Dock()); }

void ProcesarMensajeModulo(DockModulos& dock, HWND hWndOrigen, const COPYDATASTRUCT& cds) {
  // Fewer than 2 bytes cannot hold even one wide character, and the null check guards the copy
  // below.
  if (cds.cbData < 2 || !cds.lpData) return;
  // cbData counts bytes including a trailing wide null, so cbData/2 - 1 characters are taken: 12
  // bytes give 5 characters. An odd byte count loses its last byte.
  const std::wstring texto(static_cast<const wchar_t*>(cds.lpData), cds.cbData / 2 - 1);
  const std::vector<std::wstring> partes = Split(texto, L"|");
  if (partes.empty()) return;
  const std::wstring verbo = Trim(partes[0]);
  // Resolved once for every verb: -1 when the sender window is dead or matches no module window. A
  // match alone proves nothing about the sender, so each branch adds the process check.
  const int16_t porVentana = VentanaViva(hWndOrigen) ? IndiceModuloPorVentana(dock, hWndOrigen) : -1;

  // READY and OPEN do their own checks; READY needs its own because its key may name a different
  // module than the sender window's.
  if (MismaPalabra(verbo, L"READY")) return Listo(dock, hWndOrigen, porVentana, partes);
  // "99" is taken as the same verb as OPEN.
  if (MismaPalabra(verbo, L"OPEN") || verbo == L"99") return Abrir(dock, hWndOrigen, partes);

  // Every other verb acts on the sender's module only.
  const int16_t idx = porVentana >= 0 && EsDelModulo(dock, porVentana, hWndOrigen) ? porVentana : -1;
  if (MismaPalabra(verbo, L"CLOSING")) {
    // A CLOSING from an unknown or unproven sender changes nothing and is not traced.
    if (idx < 0) return;
    dock.Olvidar(idx);
    dock.Redibujar();
    return;
  }
  const bool numerico = MismaPalabra(verbo, L"BADGE") || MismaPalabra(verbo, L"PROGRESS") || MismaPalabra(verbo, L"LASTSTATE");
  const bool estado = MismaPalabra(verbo, L"STATUS");
  // Unknown verbs end here without a trace; only BADGE, PROGRESS, LASTSTATE and STATUS reach the
  // trace for a missing module or argument.
  if (!numerico && !estado) return;
  if (idx < 0 || partes.size() < 2) {
    Traza({L"ProcesarMensajeModulo", L"Mensaje sin módulo o sin argumento", texto});
    return;
  }
  // STATUS passes its argument as raw text. Any further '|' fields are dropped, so a STATUS text
  // containing '|' is cut at the first one.
  if (estado) return dock.Estado(idx, partes[1]);
  Numerico(dock, verbo, idx, partes[1]);
}

int16_t IndiceModuloPorVentana(const DockModulos& dock, HWND hWnd) {
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    if (dock.VentanaModulo(i) == hWnd) return i;
  }
  return -1;
}

int16_t IndiceModuloPorClave(const DockModulos& dock, const std::wstring& clave) {
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    if (MismaPalabra(dock.Clave(i), clave)) return i;
  }
  return -1;
}

std::wstring TextoCMD(const std::wstring& clave) {
  // Replace drops every occurrence of QNV, not only a prefix. The next four fields are IdUsuario,
  // IdEmpresa, TipoUsuario and EsAdmin in decimal, and the 0 is a fixed field.
  return L"CMD|" + Replace(clave, L"QNV", L"") + L"|0|" + Decimal(IdUsuario) + L"|" + Decimal(IdEmpresa) + L"|" +
         Decimal(TipoUsuario) + L"|" + Decimal(EsAdmin);
}

void AvisarCierreDock(DockModulos& dock) {
  bool avisado = false;
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    const HWND ventana = dock.VentanaModulo(i);
    if (!VentanaViva(ventana)) continue;
    // PostMessageW returns at once, so the modules handle the notice in their own processes while
    // the dock sleeps.
    PostMessageW(ventana, MsgDockClosing, 0, 0);
    avisado = true;
  }
  // The modules told have a moment before "CLOSING|"; with none told there is nothing to wait for.
  if (avisado) Sleep(kPausaAvisoMs);
}

void BroadcastClose(DockModulos& dock, int16_t segundos) {
  const auto quedan = [&dock] {
    for (int16_t i = 0; i < dock.NumModulos(); ++i) {
      if (VentanaViva(dock.VentanaModulo(i))) return true;
    }
    return false;
  };
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    const HWND ventana = dock.VentanaModulo(i);
    if (!VentanaViva(ventana)) continue;
    Traza({L"BroadcastClose", L"Cerrando " + dock.Clave(i)});
    PostMessageW(ventana, MsgDockClosing, 0, 0);
  }
  // Only whole rounds count: segundos = 5 gives 5000 / 300 = 16 rounds, about 4.8 s of sleeping.
  // segundos = 0 gives no wait, so every live window is forced at once.
  const int32_t rondas = segundos * 1000 / static_cast<int32_t>(kRondaMs);
  for (int32_t ronda = 1; ronda <= rondas; ++ronda) {
    if (!quedan()) {
      Traza({L"BroadcastClose", L"Todas cerradas en intento " + Decimal(ronda)});
      break;
    }
    Traza({L"BroadcastClose", L"Esperando... intento " + Decimal(ronda) + L"/" + Decimal(rondas)});
    Sleep(kRondaMs);
    // Lets the dock's own messages run between rounds, among them WM_COPYDATA texts from modules
    // that are closing.
    DoEvents();
  }
  // A window still alive after the wait has its process ended, and its module is forgotten whether
  // or not the process actually ends.
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    const HWND ventana = dock.VentanaModulo(i);
    if (!VentanaViva(ventana)) continue;
    Traza({L"BroadcastClose", L"Forzando " + dock.Clave(i)});
    TerminarProcesoDeVentana(ventana);
    dock.Olvidar(i);
  }
}

void RevisarVentanasModulos(DockModulos& dock) {
  bool cambio = false;
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    const HWND ventana = dock.VentanaModulo(i);
    // Only handles that were set and no longer name a window are forgotten; modules with no window
    // stay as they are.
    if (!ventana || IsWindow(ventana)) continue;
    dock.Olvidar(i);
    cambio = true;
  }
  // One repaint covers any number of forgotten modules.
  if (cambio) dock.Redibujar();
}

bool NumeroDeMensaje(const std::wstring& texto, double minimo, double maximo, int32_t& numero) {
  double valor = 0;
  try {
    valor = Val(texto);
  } catch (const ErrorVB&) {
    return false;  // beyond what a number can hold
  }
  // Only NaN is refused here; any other value, however large, is clamped below.
  if (std::isnan(valor)) return false;
  // Clamp first, then round with the current rounding mode (half to even by default): 2.5 gives 2
  // and 3.5 gives 4, and with the int16 range -40000 gives -32768.
  const double redondo = std::nearbyint(std::clamp(valor, minimo, maximo));
  numero = static_cast<int32_t>(redondo);
  return true;
}
