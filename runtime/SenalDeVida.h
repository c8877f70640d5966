#pragma once

#include <cstdint>

// The mark of an object whose methods wait with the windows answering, where anything may run,
// also what destroys the object. It lives as long as the object that holds it. Before a wait a
// method takes a witness of it, and after the wait asks the witness whether the mark still
// lives: an object freed under its own wait is a fault of the program, raised at once as
// run-time error 51 instead of going on in freed memory. The witness reads only a list of the
// living marks, never the object, and knows its mark from another made later at the same place.
class SenalDeVida {
 public:
  SenalDeVida();
  ~SenalDeVida();
  SenalDeVida(const SenalDeVida&);
  SenalDeVida& operator=(const SenalDeVida&) { return *this; }

  class Testigo {
   public:
    // Raises error 51 (source Donde) when the mark it was taken of has gone.
    void Comprobar(const wchar_t* donde) const;

   private:
    friend class SenalDeVida;
    Testigo(const SenalDeVida* senal, uint64_t serie) : senal_(senal), serie_(serie) {}
    const SenalDeVida* senal_;
    uint64_t serie_;
  };
  Testigo Antes() const { return Testigo(this, serie_); }

 private:
  uint64_t serie_;
};
