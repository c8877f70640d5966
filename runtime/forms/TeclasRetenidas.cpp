#include "TeclasRetenidas.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "Actividad.h"
#include "Formularios.h"

namespace {

constexpr wchar_t kClaseMensajera[] = L"QuenvaroTeclasRetenidas";
constexpr UINT kDevolver = WM_APP + 1;

// A held key message, and for a key-down the characters its translation gave.
struct Retenida {
  UINT_PTR orden;
  MSG tecla;
  // Typed while a wait held its window, not only behind keys held then.
  bool enEspera;
  std::vector<MSG> caracteres;
};

// Held, in the order they were typed.
std::vector<Retenida> retenidas;
// Posted back and not yet delivered, by their order.
std::map<UINT_PTR, Retenida> enCamino;
UINT_PTR siguiente = 0;
// The top-level windows to which a key typed during a wait is being given back, innermost last.
std::vector<HWND> devolviendoDeLaEspera;

// An Alt combination begun while its window was busy: from its first key (the order of that
// key's message), held whole or passing whole, until that key is up.
struct Combinacion {
  HWND raiz;
  WPARAM primera;
  UINT_PTR desde;
  bool pasa;
};
std::optional<Combinacion> combinacion;

constexpr UINT kReintentoMs = 50;

HWND Raiz(HWND h) { return GetAncestor(h, GA_ROOT); }

// A window takes its keys once no wait holds it and nothing disables it (a message box or a
// dialog of its own that its handler opened after the wait).
bool Libre(HWND h) {
  const HWND raiz = Raiz(h);
  return !Formularios::Leyendo(raiz) && IsWindowEnabled(raiz);
}

void Guardar(Retenida r) {
  const auto despues = std::find_if(retenidas.begin(), retenidas.end(),
                                    [&](const Retenida& otra) { return otra.orden > r.orden; });
  retenidas.insert(despues, std::move(r));
}

// The characters TranslateMessage has just queued for the key's window.
std::vector<MSG> TomarCaracteres(HWND hwnd) {
  std::vector<MSG> caracteres;
  MSG m;
  while (PeekMessageW(&m, hwnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE | PM_NOYIELD)) caracteres.push_back(m);
  while (PeekMessageW(&m, hwnd, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE | PM_NOYIELD)) caracteres.push_back(m);
  return caracteres;
}

// A key typed during a wait, given back to its window for this scope.
class DeLaEspera {
 public:
  DeLaEspera(HWND ventana, bool enEspera) : enEspera_(enEspera) {
    if (enEspera_) devolviendoDeLaEspera.push_back(Raiz(ventana));
  }
  ~DeLaEspera() {
    if (enEspera_) devolviendoDeLaEspera.pop_back();
  }
  DeLaEspera(const DeLaEspera&) = delete;
  DeLaEspera& operator=(const DeLaEspera&) = delete;

 private:
  bool enEspera_;
};

// One message of a held key, through its form's own key handling first, never translated.
void Entregar(MSG& m) {
  if (!IsWindow(m.hwnd) || Formularios::PretraducirEnSuForma(m)) return;
  DispatchMessageW(&m);
}

// Keys go to the control of their window that has the focus when they come back, as the keys
// typed ahead into a busy window do: a Tab among them has moved it. A window that took the focus
// back itself (from a message box just closed) gives them to the control they were typed into.
void Reencaminar(Retenida& r) {
  const HWND foco = GetFocus();
  if (!foco || foco == r.tecla.hwnd || Raiz(foco) == foco || Raiz(foco) != Raiz(r.tecla.hwnd)) return;
  r.tecla.hwnd = foco;
  for (MSG& c : r.caracteres) c.hwnd = foco;
}

void ArmarReintento();

// A key back from the queue: to its window when that one is free, else held again in its place.
void Devolver(Retenida r) {
  if (!IsWindow(r.tecla.hwnd)) return;
  if (!Libre(r.tecla.hwnd)) {
    Guardar(std::move(r));
    ArmarReintento();
    return;
  }
  Reencaminar(r);
  const DeLaEspera enCurso(r.tecla.hwnd, r.enEspera);
  if (!IsWindow(r.tecla.hwnd) || Formularios::PretraducirEnSuForma(r.tecla)) return;
  DispatchMessageW(&r.tecla);
  for (MSG& c : r.caracteres) Entregar(c);
}

LRESULT CALLBACK ProcMensajera(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kDevolver) return DefWindowProcW(h, msg, wp, lp);
  const auto it = enCamino.find(static_cast<UINT_PTR>(wp));
  if (it == enCamino.end()) return 0;
  Retenida r = std::move(it->second);
  enCamino.erase(it);
  Devolver(std::move(r));
  return 0;
}

// The window of ours the held keys go back through: a loop that is not ours only dispatches
// its messages.
HWND Mensajera() {
  static const HWND mensajera = Ventana::CrearMensajera(kClaseMensajera, &ProcMensajera);
  return mensajera;
}

// Keys held for a window that no wait holds wait for it to be enabled again, which no event of
// ours tells: they are tried again in short steps while there are any.
UINT_PTR temporizadorReintento = 0;

void CALLBACK Reintentar(HWND, UINT, UINT_PTR, DWORD) { Formularios::DevolverTeclasLibres(); }

void ArmarReintento() {
  const bool esperanHabilitarse = std::any_of(retenidas.begin(), retenidas.end(), [](const Retenida& r) {
    return IsWindow(r.tecla.hwnd) && !Formularios::Leyendo(Raiz(r.tecla.hwnd));
  });
  if (esperanHabilitarse && !temporizadorReintento) {
    temporizadorReintento = SetTimer(nullptr, 0, kReintentoMs, &Reintentar);
  } else if (!esperanHabilitarse && temporizadorReintento) {
    KillTimer(nullptr, temporizadorReintento);
    temporizadorReintento = 0;
  }
}

bool EsAlt(WPARAM tecla) { return tecla == VK_MENU || tecla == VK_LMENU || tecla == VK_RMENU; }

bool Suelta(const MSG& m, WPARAM tecla) {
  return (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) && (m.wParam == tecla || (EsAlt(tecla) && EsAlt(m.wParam)));
}

// A key that passes during the wait goes through its form's key handling (a cancel button, the
// form's preview) and to its window, untranslated.
void Pasar(MSG m) {
  if (!IsWindow(m.hwnd) || Formularios::PretraducirEnSuForma(m)) return;
  DispatchMessageW(&m);
}

// The keys of the combination held so far go now, in their order, with their characters.
void PasarCombinacion(const Combinacion& c) {
  std::vector<Retenida> suyas;
  std::erase_if(retenidas, [&](Retenida& r) {
    if (r.orden < c.desde || Raiz(r.tecla.hwnd) != c.raiz) return false;
    suyas.push_back(std::move(r));
    return true;
  });
  for (Retenida& r : suyas) {
    Pasar(r.tecla);
    for (MSG& car : r.caracteres) Entregar(car);
  }
}

// A key of the open combination of its window: held or passed as the combination goes; Alt+F4
// turns it into one that passes.
void EnCombinacion(const MSG& m, bool enEspera) {
  Combinacion& c = *combinacion;
  if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4 && !c.pasa) {
    c.pasa = true;
    PasarCombinacion(c);
  }
  const bool pasa = c.pasa;
  if (Suelta(m, c.primera)) combinacion.reset();
  if (pasa) {
    Pasar(m);
  } else {
    Formularios::RetenerTecla(m, enEspera);
  }
}

bool AbreCombinacion(const MSG& m) { return m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP; }

}  // namespace

namespace Formularios {

bool TeclaEnEspera(const MSG& m) {
  const HWND raiz = Raiz(m.hwnd);
  if (combinacion && !IsWindow(combinacion->raiz)) combinacion.reset();
  if (!combinacion && AbreCombinacion(m)) combinacion = Combinacion{raiz, m.wParam, siguiente, false};
  if (combinacion && combinacion->raiz == raiz) {
    EnCombinacion(m, true);
    return true;
  }
  // Esc is the wait's way out: to the cancel button, or to the form's own keys.
  if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam == VK_ESCAPE) {
    Pasar(m);
    return true;
  }
  RetenerTecla(m, true);
  return true;
}

bool TeclaTrasRetenidas(const MSG& m) {
  const HWND raiz = Raiz(m.hwnd);
  if (combinacion && combinacion->raiz == raiz && !combinacion->pasa) {
    EnCombinacion(m, false);
  } else if (TieneTeclasRetenidas(raiz)) {
    RetenerTecla(m, false);
  } else {
    if (combinacion && combinacion->raiz == raiz && Suelta(m, combinacion->primera)) combinacion.reset();
    return false;
  }
  DevolverTeclasLibres();
  return true;
}

void RetenerTecla(const MSG& m, bool enEspera) {
  Retenida r{siguiente++, m, enEspera, {}};
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    TranslateMessage(&m);
    r.caracteres = TomarCaracteres(m.hwnd);
  }
  Guardar(std::move(r));
}

void DevolverTeclasLibres() {
  auto libre = [](const Retenida& r) { return !IsWindow(r.tecla.hwnd) || Libre(r.tecla.hwnd); };
  const auto primera = std::stable_partition(retenidas.begin(), retenidas.end(), [&](const Retenida& r) { return !libre(r); });
  for (auto it = primera; it != retenidas.end(); ++it) {
    if (!IsWindow(it->tecla.hwnd)) continue;
    const UINT_PTR orden = it->orden;
    enCamino.emplace(orden, std::move(*it));
    PostMessageW(Mensajera(), kDevolver, orden, 0);
  }
  retenidas.erase(primera, retenidas.end());
  ArmarReintento();
}

bool TieneTeclasRetenidas(HWND raiz) {
  return std::any_of(retenidas.begin(), retenidas.end(), [&](const Retenida& r) { return Raiz(r.tecla.hwnd) == raiz; });
}

bool TecleadaEnEspera(HWND ventana) {
  return std::find(devolviendoDeLaEspera.begin(), devolviendoDeLaEspera.end(), Raiz(ventana)) != devolviendoDeLaEspera.end();
}

}  // namespace Formularios
