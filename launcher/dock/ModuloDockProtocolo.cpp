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

constexpr DWORD kPausaAvisoMs = 500;
constexpr DWORD kRondaMs = 300;

bool MismoTexto(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH, a.c_str(),
                        static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool VentanaViva(HWND ventana) { return ventana && IsWindow(ventana); }

DWORD ProcesoDe(HWND ventana) {
  DWORD pid = 0;
  if (VentanaViva(ventana)) GetWindowThreadProcessId(ventana, &pid);
  return pid;
}

// The program file of the process that owns a live window; empty when it cannot be read.
std::wstring ImagenDeVentana(HWND ventana) {
  const DWORD pid = ProcesoDe(ventana);
  return pid ? ImagenDeProceso(pid) : L"";
}

bool MismaRuta(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && !b.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The program file lies straight in the program folder.
bool EnCarpetaDelPrograma(const std::wstring& imagen, std::wstring carpeta) {
  while (carpeta.size() > 3 && carpeta.back() == L'\\') carpeta.pop_back();
  const size_t barra = imagen.find_last_of(L'\\');
  return barra != std::wstring::npos && MismaRuta(imagen.substr(0, barra), RutaLarga(carpeta));
}

// Ends the process of a module window that stays; never the dock's own.
void TerminarProcesoDeVentana(HWND ventana) {
  const DWORD pid = ProcesoDe(ventana);
  if (!pid) return;
  if (pid == GetCurrentProcessId()) {
    Traza({L"BroadcastClose", L"Proceso propio, no se termina"});
    return;
  }
  TerminarProceso(pid);
}

std::wstring Decimal(int64_t n) { return std::to_wstring(n); }

// The sender is module k's own program: the window belongs to the process the launcher started
// for it, or to a program of the program folder that owns the module's registered window.
bool EsDelModulo(const DockModulos& dock, int16_t k, HWND origen) {
  const DWORD pid = ProcesoDe(origen);
  if (!pid) return false;
  if (pid == dock.ProcesoModulo(k)) return true;
  return ProcesoDe(dock.VentanaModulo(k)) == pid && EnCarpetaDelPrograma(ImagenDeProceso(pid), dock.CarpetaProgramas());
}

// READY: the module named by the key (or, without one, the one whose window sent it).
void Listo(DockModulos& dock, HWND origen, int16_t idx, const std::vector<std::wstring>& partes) {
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
  const bool largo = MismoTexto(verbo, L"LASTSTATE");
  int32_t n = 0;
  if (!NumeroDeMensaje(argumento, largo ? INT32_MIN : INT16_MIN, largo ? INT32_MAX : INT16_MAX, n)) {
    Traza({L"ProcesarMensajeModulo", L"Número no válido", verbo + L"|" + argumento});
    return;
  }
  if (MismoTexto(verbo, L"BADGE")) {
    dock.Insignia(idx, static_cast<int16_t>(n));
    dock.Redibujar();
  } else if (MismoTexto(verbo, L"PROGRESS")) {
    dock.MostrarProgresoModulo(idx, static_cast<int16_t>(n));
  } else {
    dock.UltimoEstado(idx, n);
  }
}

void Abrir(DockModulos& dock, HWND origen, const std::vector<std::wstring>& partes) {
  if (partes.size() < 2) return;
  // Only the launcher's own modules may have the dock open something.
  const std::wstring imagen = VentanaViva(origen) ? ImagenDeVentana(origen) : L"";
  if (!EnCarpetaDelPrograma(imagen, dock.CarpetaProgramas())) {
    Traza({L"ProcesarMensajeModulo", L"OPEN de un remitente ajeno", imagen.empty() ? L"desconocido" : imagen});
    return;
  }
  dock.AbrirDestino(partes[1]);
}

}  // namespace

void ProcesarMensajeModulo(HWND hWndOrigen, const COPYDATASTRUCT& cds) { ProcesarMensajeModulo(Dock(), hWndOrigen, cds); }

void RevisarVentanasModulos() { RevisarVentanasModulos(Dock()); }

void AvisarCierreDock() { AvisarCierreDock(Dock()); }

void ProcesarMensajeModulo(DockModulos& dock, HWND hWndOrigen, const COPYDATASTRUCT& cds) {
  if (cds.cbData < 2 || !cds.lpData) return;
  const std::wstring texto(static_cast<const wchar_t*>(cds.lpData), cds.cbData / 2 - 1);
  const std::vector<std::wstring> partes = Split(texto, L"|");
  if (partes.empty()) return;
  const std::wstring verbo = Trim(partes[0]);
  // Another program may name the dock's own window as the sender: the dock never speaks to itself.
  if (ProcesoDe(hWndOrigen) == GetCurrentProcessId()) {
    Traza({L"ProcesarMensajeModulo", L"Mensaje que nombra una ventana del propio lanzador", verbo});
    return;
  }
  const int16_t porVentana = VentanaViva(hWndOrigen) ? IndiceModuloPorVentana(dock, hWndOrigen) : -1;

  if (MismoTexto(verbo, L"READY")) return Listo(dock, hWndOrigen, porVentana, partes);
  if (MismoTexto(verbo, L"OPEN") || verbo == L"99") return Abrir(dock, hWndOrigen, partes);

  // Every other verb acts on the sender's module only.
  const int16_t idx = porVentana >= 0 && EsDelModulo(dock, porVentana, hWndOrigen) ? porVentana : -1;
  if (MismoTexto(verbo, L"CLOSING")) {
    if (idx < 0) return;
    dock.Olvidar(idx);
    dock.Redibujar();
    return;
  }
  const bool numerico = MismoTexto(verbo, L"BADGE") || MismoTexto(verbo, L"PROGRESS") || MismoTexto(verbo, L"LASTSTATE");
  const bool estado = MismoTexto(verbo, L"STATUS");
  if (!numerico && !estado) return;
  if (idx < 0 || partes.size() < 2) {
    Traza({L"ProcesarMensajeModulo", L"Mensaje sin módulo o sin argumento", texto});
    return;
  }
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
    if (MismoTexto(dock.Clave(i), clave)) return i;
  }
  return -1;
}

std::wstring TextoCMD(const std::wstring& clave) {
  return L"CMD|" + Replace(clave, L"QNV", L"") + L"|0|" + Decimal(IdUsuario) + L"|" + Decimal(IdEmpresa) + L"|" +
         Decimal(TipoUsuario) + L"|" + Decimal(EsAdmin);
}

void AvisarCierreDock(DockModulos& dock) {
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    const HWND ventana = dock.VentanaModulo(i);
    if (VentanaViva(ventana)) PostMessageW(ventana, MsgDockClosing, 0, 0);
  }
  Sleep(kPausaAvisoMs);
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
  const int32_t rondas = segundos * 1000 / static_cast<int32_t>(kRondaMs);
  for (int32_t ronda = 1; ronda <= rondas; ++ronda) {
    if (!quedan()) {
      Traza({L"BroadcastClose", L"Todas cerradas en intento " + Decimal(ronda)});
      break;
    }
    Traza({L"BroadcastClose", L"Esperando... intento " + Decimal(ronda) + L"/" + Decimal(rondas)});
    Sleep(kRondaMs);
    DoEvents();
  }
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
    if (!ventana || IsWindow(ventana)) continue;
    dock.Olvidar(i);
    cambio = true;
  }
  if (cambio) dock.Redibujar();
}

bool NumeroDeMensaje(const std::wstring& texto, double minimo, double maximo, int32_t& numero) {
  double valor = 0;
  try {
    valor = Val(texto);
  } catch (const ErrorVB&) {
    return false;  // beyond what a number can hold
  }
  if (std::isnan(valor)) return false;
  const double redondo = std::nearbyint(std::clamp(valor, minimo, maximo));
  numero = static_cast<int32_t>(redondo);
  return true;
}
