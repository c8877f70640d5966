#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Events are connections: a handler runs until either side ends the connection. Emitting
// works on a copy of the handler list, so a handler may connect or disconnect others (or
// itself) while the event runs, and stays alive until it returns; an event whose owner went
// during a handler (one that waited) touches nothing of it afterwards.
class Conexion {
 public:
  Conexion() = default;
  explicit Conexion(std::weak_ptr<bool> activa) : activa_(std::move(activa)) {}

  void Desconectar() {
    if (auto a = activa_.lock()) *a = false;
  }
  bool Conectada() const {
    auto a = activa_.lock();
    return a && *a;
  }

 private:
  std::weak_ptr<bool> activa_;
};

// A connection that ends with its owner: listeners keep one per event of an object that
// outlives them (a window listening to a shared client).
class ConexionConAmbito {
 public:
  ConexionConAmbito() = default;
  ConexionConAmbito(Conexion c) : c_(std::move(c)) {}
  ConexionConAmbito(ConexionConAmbito&&) = default;
  ConexionConAmbito& operator=(ConexionConAmbito&& o) noexcept {
    if (this != &o) {
      c_.Desconectar();
      c_ = std::move(o.c_);
    }
    return *this;
  }
  ~ConexionConAmbito() { c_.Desconectar(); }

 private:
  Conexion c_;
};

template <class... Args>
class Evento {
 public:
  using Manejador = std::function<void(Args...)>;

  Evento() = default;
  // A copy has an owner of its own.
  Evento(const Evento& o) : ranuras_(o.ranuras_) {}
  Evento& operator=(const Evento& o) {
    ranuras_ = o.ranuras_;
    return *this;
  }

  Conexion Conectar(Manejador m) {
    auto r = std::make_shared<Ranura>(Ranura{std::make_shared<bool>(true), std::move(m)});
    Conexion c(r->activa);
    ranuras_.push_back(std::move(r));
    return c;
  }

  void operator()(Args... args) {
    const std::shared_ptr<bool> vivo = vivo_;
    auto copia = ranuras_;
    for (auto& r : copia) {
      if (*vivo && *r->activa) r->manejador(args...);
    }
    if (!*vivo) return;
    std::erase_if(ranuras_, [](const auto& r) { return !*r->activa; });
  }

  bool TieneManejadores() const {
    for (auto& r : ranuras_)
      if (*r->activa) return true;
    return false;
  }

  ~Evento() {
    *vivo_ = false;
    for (auto& r : ranuras_) *r->activa = false;
  }

 private:
  struct Ranura {
    std::shared_ptr<bool> activa;
    Manejador manejador;
  };
  std::vector<std::shared_ptr<Ranura>> ranuras_;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};
