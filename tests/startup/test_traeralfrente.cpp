// Bringing a module's window forward, with real windows on this and on another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "modApps.h"

namespace {

enum class Estado { Oculta, Minimizada, Normal };

// Without a window manager the display undoes a maximised state later, so the test looks at
// what the window was told: the first WM_SIZE after the call.
std::atomic<int> primerTamano{-1};

LRESULT CALLBACK ProcedimientoVentana(HWND h, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_SIZE) {
    int ninguno = -1;
    primerTamano.compare_exchange_strong(ninguno, static_cast<int>(w));
  }
  return DefWindowProcW(h, mensaje, w, l);
}

HWND CrearVentana() {
  static const ATOM clase = [] {
    WNDCLASSW datos{};
    datos.lpfnWndProc = ProcedimientoVentana;
    datos.hInstance = GetModuleHandleW(nullptr);
    datos.lpszClassName = L"ModuloPrueba";
    return RegisterClassW(&datos);
  }();
  return CreateWindowExW(0, MAKEINTATOM(clase), L"Módulo de prueba", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The display answers a change of state later; its replies are handled before the test acts.
void Asentar() {
  const DWORD fin = GetTickCount() + 300;
  MSG mensaje;
  while (GetTickCount() < fin) {
    while (PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&mensaje);
    Sleep(10);
  }
}

void Preparar(HWND h, Estado estado) {
  if (estado == Estado::Minimizada) ShowWindow(h, SW_MINIMIZE);
  if (estado == Estado::Normal) ShowWindow(h, SW_SHOWNORMAL);
  Asentar();
}

// A window owned by a thread of its own, as a module's window belongs to another process.
class VentanaEnOtroHilo {
 public:
  explicit VentanaEnOtroHilo(Estado estado) {
    std::promise<HWND> creada;
    std::future<HWND> ventana = creada.get_future();
    hilo_ = std::thread([&creada, estado, this] {
      HWND h = CrearVentana();
      Preparar(h, estado);
      id_ = GetCurrentThreadId();
      creada.set_value(h);
      MSG mensaje;
      while (GetMessageW(&mensaje, nullptr, 0, 0) > 0) DispatchMessageW(&mensaje);
      DestroyWindow(h);
    });
    h_ = ventana.get();
  }
  ~VentanaEnOtroHilo() {
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    hilo_.join();
  }
  HWND Get() const { return h_; }

 private:
  std::thread hilo_;
  DWORD id_ = 0;
  HWND h_ = nullptr;
};

struct Caso {
  const char* nombre;
  Estado estado;
  int16_t ultimoEstado;
  bool otroHilo;
  bool maximizada;
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nombre; }

class TraerAlFrenteCasos : public testing::TestWithParam<Caso> {};

TEST_P(TraerAlFrenteCasos, ShowsAndRestoresTheWindow) {
  const Caso& caso = GetParam();
  HWND propia = nullptr;
  std::unique_ptr<VentanaEnOtroHilo> ajena;
  if (caso.otroHilo) {
    ajena = std::make_unique<VentanaEnOtroHilo>(caso.estado);
  } else {
    propia = CrearVentana();
    Preparar(propia, caso.estado);
  }
  HWND h = caso.otroHilo ? ajena->Get() : propia;

  primerTamano = -1;
  TraerAlFrente(h, caso.ultimoEstado);
  SendMessageW(h, WM_NULL, 0, 0);  // the window's thread has handled what it was sent

  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(primerTamano == SIZE_MAXIMIZED, caso.maximizada) << primerTamano;
  if (propia) DestroyWindow(propia);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TraerAlFrenteCasos,
    testing::Values(Caso{"MinimisedLastMaximised", Estado::Minimizada, 2, true, true},
                    Caso{"MinimisedLastNormal", Estado::Minimizada, 0, true, false},
                    Caso{"Hidden", Estado::Oculta, 0, true, false},
                    Caso{"NormalSameThread", Estado::Normal, 2, false, false},
                    Caso{"MinimisedSameThread", Estado::Minimizada, 2, false, true}),
    [](const testing::TestParamInfo<Caso>& info) { return std::string(info.param.nombre); });

TEST(TraerAlFrente, IgnoresAHandleThatIsNoWindow) {
  HWND h = CrearVentana();
  DestroyWindow(h);
  TraerAlFrente(h, 2);
  TraerAlFrente(nullptr, 0);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
