#include "Formularios.h"

#include <algorithm>
#include <map>

#include "Bombeo.h"
#include "Err.h"
#include "EsperaOcupada.h"
#include "MsgBox.h"

namespace {

std::vector<Form*>& Lista() {
  static std::vector<Form*> lista;
  return lista;
}

// Forms still alive when the process ends are left to the system: by then the registry of
// windows may be gone, and destroying a window needs it.
template <class C>
struct AlFinalSinDestruir {
  C c;
  ~AlFinalSinDestruir() {
    for (auto& f : c) {
      if constexpr (requires { f.second; })
        (void)f.second.release();
      else
        (void)f.release();
    }
  }
};

std::vector<std::unique_ptr<Form>>& Cementerio() {
  static AlFinalSinDestruir<std::vector<std::unique_ptr<Form>>> c;
  return c.c;
}

std::map<std::type_index, std::unique_ptr<Form>>& Ranuras() {
  static AlFinalSinDestruir<std::map<std::type_index, std::unique_ptr<Form>>> ranuras;
  return ranuras.c;
}

int punteroPantalla = 0;

void AlQuitarDeLaLista() {
  if (Lista().empty()) Formularios::UltimaFormaDescargada();
}

// After the unhandled-error message the program ends (Actividad.h).
void ConectarCierre() {
  static bool conectado = false;
  if (conectado) return;
  conectado = true;
  ErrorNoControlado::EstablecerCierre(&Formularios::CerrarTrasUnError);
}

}  // namespace

namespace Formularios {

std::vector<Form*> Cargados() { return Lista(); }

void AlCargar(Form* f) {
  ConectarCierre();
  FormaCargada();
  Lista().push_back(f);
}

void AlDescargar(Form* f) {
  std::erase(Lista(), f);
  AlQuitarDeLaLista();
  // An unloaded default instance is cleared; the next use makes a fresh one.
  for (auto& [tipo, ranura] : Ranuras()) {
    if (ranura.get() == f) Enterrar(std::move(ranura));
  }
}

void AlDestruir(Form* f) {
  std::erase(Lista(), f);
  AlQuitarDeLaLista();
}

void DescargarTodos() {
  for (Form* f : Cargados()) {
    // An earlier form's unload may have ended this one (destroyed it, even).
    if (std::find(Lista().begin(), Lista().end(), f) == Lista().end()) continue;
    try {
      f->UnloadForzado();
    } catch (const ErrorVB&) {
      // Closing goes on whatever one form's handlers do.
      if (f->Loaded()) DestroyWindow(f->hWnd());
    }
  }
}

std::unique_ptr<Form>& RanuraPredeterminada(std::type_index tipo) {
  return Ranuras()[tipo];
}

void Enterrar(std::unique_ptr<Form> f) {
  if (f) Cementerio().push_back(std::move(f));
}

void VaciarCementerio() {
  if (Ventana::Profundidad() > 0) return;
  PilaVacia();
  auto c = std::move(Cementerio());
  Cementerio().clear();
}

bool PretraducirEnSuForma(MSG& m) {
  HWND raiz = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
  auto* f = dynamic_cast<Form*>(Ventana::DeManija(raiz));
  if (!f) return false;
  // What a key does there (a default or cancel button, KeyPreview) is a handler of the form
  // running, as a click is: its waits find the form busy, and the form outlives them.
  const Ventana::EnManejo enManejo(raiz);
  return f->PretraducirTecla(m);
}

void Despachar(MSG& m) {
  if (EntradaDeVentanaOcupada(m) || PretraducirEnSuForma(m)) return;
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

int Ejecutar() {
  MSG m;
  while (!Lista().empty()) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r <= 0) return r == 0 ? static_cast<int>(m.wParam) : -1;
    Despachar(m);
    VaciarCementerio();
  }
  VaciarCementerio();
  SinFormas();
  return 0;
}

int EjecutarPrograma(const std::function<void()>& inicio) {
  ConectarCierre();
  try {
    inicio();
  } catch (const ErrorVB& e) {
    ErrorNoControlado::Reportar(e);
  }
  return Ejecutar();
}

}  // namespace Formularios

int DoEvents() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    Formularios::Despachar(m);
  }
  Formularios::VaciarCementerio();
  return static_cast<int>(Lista().size());
}

namespace {

// Code below the forms layer pumps through DoEvents, and waits with the windows answering,
// once this layer is linked in.
const bool bombeoEstablecido =
    (EstablecerBombeo(&DoEvents), EstablecerEsperaBombeada(&Formularios::EsperarOcupado),
     EstablecerPermisoMsgBox([] { return !Formularios::SuVentanaSeCerro(); }), true);

}  // namespace

namespace Screen {

int MousePointer() { return punteroPantalla; }

void MousePointer(int puntero) {
  punteroPantalla = puntero;
  SetCursor(LoadCursorW(nullptr, puntero == vbHourglass ? IDC_WAIT : IDC_ARROW));
}

int TwipsPerPixelX() {
  DcVentana pantalla(nullptr);
  return 1440 / GetDeviceCaps(pantalla.get(), LOGPIXELSX);
}

int TwipsPerPixelY() {
  DcVentana pantalla(nullptr);
  return 1440 / GetDeviceCaps(pantalla.get(), LOGPIXELSY);
}

Form* ActiveForm() {
  return dynamic_cast<Form*>(Ventana::DeManija(GetAncestor(GetActiveWindow(), GA_ROOT)));
}

}  // namespace Screen
