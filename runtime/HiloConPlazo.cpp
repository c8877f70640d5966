#include "HiloConPlazo.h"

#include <memory>
#include <utility>

#include "Bombeo.h"
#include "Manija.h"

namespace {

// What the thread and its caller share; the last of the two to let it go frees it.
struct Tarea {
  std::function<void()> trabajo;
  Manija fin{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

DWORD WINAPI Correr(void* datos) {
  const std::unique_ptr<std::shared_ptr<Tarea>> tarea(static_cast<std::shared_ptr<Tarea>*>(datos));
  (*tarea)->trabajo();
  SetEvent((*tarea)->fin.Get());
  return 0;
}

}  // namespace

bool EjecutarConPlazo(std::function<void()> trabajo, DWORD ms) {
  auto tarea = std::make_shared<Tarea>();
  tarea->trabajo = std::move(trabajo);
  auto* propia = new std::shared_ptr<Tarea>(tarea);
  HANDLE hilo = CreateThread(nullptr, 0, &Correr, propia, 0, nullptr);
  if (!hilo) {
    delete propia;
    return false;
  }
  CloseHandle(hilo);
  return EsperarBombeando(tarea->fin.Get(), ms) == WAIT_OBJECT_0;
}
