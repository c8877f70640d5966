#pragma once

#include <unknwn.h>

#include <utility>

// One counted reference to a COM object, released when it goes.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller already holds.
  static ComRef Adoptar(T* p) {
    ComRef r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static ComRef Compartir(T* p) {
    if (p) p->AddRef();
    return Adoptar(p);
  }
  ComRef(const ComRef& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComRef() { Soltar(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Soltar() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // The place for an out-parameter; what was held is released first.
  T** Direccion() {
    Soltar();
    return &p_;
  }

  // The object's interface U (empty when it has none).
  template <class U>
  ComRef<U> Como() const {
    ComRef<U> r;
    if (p_) p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(r.Direccion()));
    return r;
  }

 private:
  T* p_ = nullptr;
};

// Whether two references reach the same COM object (their IUnknowns are one).
template <class A, class B>
bool MismoObjetoCom(A* a, B* b) {
  if (!a || !b) return false;
  ComRef<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ua.Direccion()));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ub.Direccion()));
  return ua && ua.get() == ub.get();
}
