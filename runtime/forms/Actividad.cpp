#include "Actividad.h"

#include <algorithm>
#include <map>
#include <optional>

#include "Err.h"
#include "Formularios.h"
#include "MsgBox.h"
#include "TeclasRetenidas.h"
#include "Traza.h"
#include "Ventana.h"

namespace {

// What one top-level window is doing.
struct QueHace {
  int lecturas = 0;                 // waits that hold it
  int cambios = 0;                  // changes under its handlers
  std::function<void()> cierre;     // a close put off for a change
  bool cerradaEnEspera = false;     // closed while a wait of its own handler ran
  bool finDeSesionRetenido = false; // Windows was given the reason on it

  bool Vacio() const { return !lecturas && !cambios && !cierre && !cerradaEnEspera && !finDeSesionRetenido; }
};

// And what the program is doing.
struct Registro {
  std::map<HWND, QueHace> ventanas;
  int esperas = 0;                                // waits of EsperarOcupado on the stack
  bool terminando = false;                        // the last form went under a handler
  bool finPedido = false;                         // an end held for a change
  Formularios::Fin fin;
  std::optional<Formularios::Aviso> cambioDeSesion;
  std::vector<std::function<void()>> diferidas;  // work asked for under a wait
  UINT_PTR temporizadorDiferidas = 0;
};

Registro& Reg() {
  static Registro r;
  return r;
}

QueHace* De(HWND raiz) {
  const auto it = Reg().ventanas.find(raiz);
  return it == Reg().ventanas.end() ? nullptr : &it->second;
}

void Olvidar(HWND raiz) {
  const auto it = Reg().ventanas.find(raiz);
  if (it != Reg().ventanas.end() && it->second.Vacio()) Reg().ventanas.erase(it);
}

bool HayCambios() {
  return std::any_of(Reg().ventanas.begin(), Reg().ventanas.end(), [](const auto& v) { return v.second.cambios > 0; });
}

void Decir(const Formularios::Aviso& aviso) {
  // A module's message is answered first: its sender does not wait on the user.
  if (InSendMessage()) ReplyMessage(TRUE);
  MsgBox(aviso.texto, vbInformation, aviso.titulo);
}

void CALLBACK CorrerDiferidas(HWND, UINT, UINT_PTR, DWORD) {
  Registro& r = Reg();
  if (r.esperas > 0 || Ventana::Profundidad() > 0) return;
  KillTimer(nullptr, r.temporizadorDiferidas);
  r.temporizadorDiferidas = 0;
  auto lista = std::move(r.diferidas);
  r.diferidas.clear();
  for (auto& accion : lista) {
    try {
      accion();
    } catch (...) {
      ErrorNoControlado::ReportarActual();
    }
  }
}

// The program's end, once no change runs: the reasons given to Windows go with it.
void TerminarYa() {
  Registro& r = Reg();
  r.finPedido = false;
  for (auto& [ventana, que] : r.ventanas) {
    if (!std::exchange(que.finDeSesionRetenido, false)) continue;
    if (IsWindow(ventana)) ShutdownBlockReasonDestroy(ventana);
  }
  if (r.fin.terminar) return r.fin.terminar();
  Formularios::DescargarTodos();
}

// What waited for a change that has ended: the closes put off, then the program's end.
void TrasUnCambio() {
  std::vector<std::function<void()>> cierres;
  for (auto& [ventana, que] : Reg().ventanas) {
    if (que.cambios == 0 && que.cierre) cierres.push_back(std::exchange(que.cierre, nullptr));
  }
  std::erase_if(Reg().ventanas, [](const auto& v) { return v.second.Vacio(); });
  for (auto& cerrar : cierres) cerrar();
  if (Reg().finPedido && !HayCambios()) {
    Traza({L"Actividad", L"El cambio terminó: el programa termina"});
    TerminarYa();
  }
}

constexpr wchar_t kClaseActividad[] = L"QuenvaroActividad";
constexpr UINT kTrasUnCambio = WM_APP + 1;

LRESULT CALLBACK ProcActividad(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kTrasUnCambio) return DefWindowProcW(h, msg, wp, lp);
  try {
    TrasUnCambio();
  } catch (...) {
    ErrorNoControlado::ReportarActual();
  }
  return 0;
}

// Posted to a window of the record's own: what waits for a change comes after the change's
// handler has returned, whatever loop runs then.
void AvisarFinDelCambio() {
  static const HWND ventana = Ventana::CrearMensajera(kClaseActividad, &ProcActividad);
  PostMessageW(ventana, kTrasUnCambio, 0, 0);
}

}  // namespace

namespace Formularios {

// --- Reading ---

Lectura::Lectura() {
  ++Reg().esperas;
  for (HWND v : Ventana::RaicesEnManejo()) {
    if (!IsWindow(v)) continue;
    ventanas_.push_back(v);
    ++Reg().ventanas[v].lecturas;
  }
}

Lectura::~Lectura() {
  --Reg().esperas;
  for (HWND v : ventanas_) {
    if (QueHace* q = De(v)) --q->lecturas;
    Olvidar(v);
  }
  DevolverTeclasLibres();
}

bool Lectura::SusVentanasSeCerraron() {
  if (ventanas_.empty() || std::any_of(ventanas_.begin(), ventanas_.end(), [](HWND v) { return IsWindow(v); })) return false;
  for (HWND v : ventanas_) Reg().ventanas[v].cerradaEnEspera = true;
  Traza({L"Espera", L"Su ventana se cerró; la espera termina"});
  return true;
}

bool Leyendo(HWND raiz) {
  const QueHace* q = De(raiz);
  return q && q->lecturas > 0;
}

bool EnEspera() { return Reg().esperas > 0 || Ventana::Profundidad() > 1; }

bool SuVentanaSeCerro() {
  const std::vector<HWND>& raices = Ventana::RaicesEnManejo();
  if (raices.empty()) return false;
  const QueHace* q = De(raices.back());
  return q && q->cerradaEnEspera;
}

void PilaVacia() {
  Reg().terminando = false;
  for (auto& [ventana, que] : Reg().ventanas) que.cerradaEnEspera = false;
  std::erase_if(Reg().ventanas, [](const auto& v) { return v.second.Vacio(); });
}

void TrasLasEsperas(std::function<void()> accion) {
  if (!EnEspera()) return accion();
  Registro& r = Reg();
  r.diferidas.push_back(std::move(accion));
  if (!r.temporizadorDiferidas) r.temporizadorDiferidas = SetTimer(nullptr, 0, 50, &CorrerDiferidas);
}

// --- Changing ---

void EmpezarCambio(const std::vector<HWND>& ventanas) {
  for (HWND v : ventanas) ++Reg().ventanas[v].cambios;
}

void TerminarCambio(const std::vector<HWND>& ventanas) {
  bool espera = false;
  for (HWND v : ventanas) {
    QueHace* q = De(v);
    if (!q) continue;
    if (--q->cambios == 0 && q->cierre) espera = true;
    Olvidar(v);
  }
  if (espera || (Reg().finPedido && !HayCambios())) AvisarFinDelCambio();
}

bool Cambiando(HWND raiz) {
  const QueHace* q = De(raiz);
  return q && q->cambios > 0;
}

bool AplazarCierre(HWND raiz, std::function<void()> cerrar) {
  QueHace* q = De(raiz);
  if (!q || q->cambios == 0) return false;
  q->cierre = std::move(cerrar);
  return true;
}

bool CierrePedido(HWND raiz) {
  const QueHace* q = De(raiz);
  return q && q->cierre;
}

// --- Ending ---

void EstablecerFin(Fin fin) { Reg().fin = std::move(fin); }

namespace {

bool PedirFinDiciendo(bool decir) {
  if (!HayCambios()) return true;
  Registro& r = Reg();
  Traza({L"Actividad", L"El fin espera un cambio en curso"});
  r.finPedido = true;
  if (decir && !r.fin.esperaUnCambio.texto.empty()) Decir(r.fin.esperaUnCambio);
  return false;
}

}  // namespace

bool PedirFin() { return PedirFinDiciendo(true); }

bool Terminando() { return Reg().terminando; }

void UltimaFormaDescargada() {
  if (Ventana::Profundidad() > 0) Reg().terminando = true;
}

void FormaCargada() { Reg().terminando = false; }

void SinFormas() {
  if (PedirFinDiciendo(false)) TerminarYa();
}

void CerrarTrasUnError() {
  // Under a window that closed during its wait, the error ended only that window's work, which
  // ended with it.
  if (SuVentanaSeCerro()) return;
  // The report was the word: a change elsewhere then tells its own outcome, and the end follows.
  if (PedirFinDiciendo(false)) TerminarYa();
}

LRESULT FinDeSesion(HWND ventana, UINT msg, WPARAM wp) {
  if (msg == WM_ENDSESSION) {
    // Not ending (another program refused, or the user cancelled): an end held for a change
    // still comes once it has ended, as the user asked.
    if (wp && PedirFinDiciendo(false)) TerminarYa();
    return 0;
  }
  if (!HayCambios()) return TRUE;
  Registro& r = Reg();
  r.finPedido = true;
  QueHace& q = r.ventanas[GetAncestor(ventana, GA_ROOT)];
  if (!q.finDeSesionRetenido) {
    q.finDeSesionRetenido = true;
    const bool dicho = ShutdownBlockReasonCreate(ventana, r.fin.motivo.c_str());
    Traza({L"Actividad", L"Fin de la sesión retenido por un cambio", r.fin.motivo,
           dicho ? L"motivo mostrado" : L"motivo no mostrado: error " + std::to_wstring(GetLastError())});
  }
  return FALSE;
}

// --- Switching the session ---

bool CambiarDeSesion(Aviso aviso, std::function<void()> cambiar) {
  Registro& r = Reg();
  if (r.cambioDeSesion) {
    Decir(*r.cambioDeSesion);
    return false;
  }
  r.cambioDeSesion = std::move(aviso);
  TrasLasEsperas([cambiar = std::move(cambiar)] {
    struct Hecho {
      ~Hecho() { Reg().cambioDeSesion.reset(); }
    } hecho;
    cambiar();
  });
  return true;
}

bool CambiandoDeSesion() { return Reg().cambioDeSesion.has_value(); }

bool PuedeAbrir() {
  if (!Reg().cambioDeSesion) return true;
  Traza({L"Actividad", L"Se cambia de sesión: no se abre nada"});
  Decir(*Reg().cambioDeSesion);
  return false;
}

}  // namespace Formularios
