#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A connection between an event and one handler. It ends when either side goes: destroying
// the Conexion disconnects the handler, and an event that is gone leaves the Conexion inert.
class Conexion {
 public:
  Conexion() = default;
  explicit Conexion(std::function<void()> desconectar) : desconectar_(std::move(desconectar)) {}
  ~Conexion() { Desconectar(); }
  Conexion(Conexion&& otra) noexcept : desconectar_(std::exchange(otra.desconectar_, nullptr)) {}
  Conexion& operator=(Conexion&& otra) noexcept {
    if (this != &otra) {
      Desconectar();
      desconectar_ = std::exchange(otra.desconectar_, nullptr);
    }
    return *this;
  }
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;

  void Desconectar() {
    if (desconectar_) std::exchange(desconectar_, nullptr)();
  }

 private:
  std::function<void()> desconectar_;
};

// An event that an object raises and that any number of handlers connect to. Arguments
// passed by reference let handlers answer (a Cancel flag), as the class library's ByRef
// event arguments do. A handler may disconnect itself while the event runs.
template <typename... Args>
class Evento {
 public:
  using Manejador = std::function<void(Args...)>;

  [[nodiscard]] Conexion Conectar(Manejador manejador) {
    auto entrada = std::make_shared<Manejador>(std::move(manejador));
    lista_->push_back(entrada);
    std::weak_ptr<Lista> lista = lista_;
    std::weak_ptr<Manejador> clave = entrada;
    return Conexion([lista, clave] {
      auto l = lista.lock();
      if (!l) return;
      std::erase_if(*l, [&](const std::shared_ptr<Manejador>& e) { return e == clave.lock(); });
    });
  }

  void operator()(Args... args) const {
    const Lista copia = *lista_;  // handlers connected or removed meanwhile do not disturb this run
    for (const auto& manejador : copia) (*manejador)(std::forward<Args>(args)...);
  }

  bool TieneManejadores() const { return !lista_->empty(); }

 private:
  using Lista = std::vector<std::shared_ptr<Manejador>>;
  std::shared_ptr<Lista> lista_ = std::make_shared<Lista>();
};
