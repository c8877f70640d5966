#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

// A library in the program's folder, loaded by file name when it is first needed and then kept
// for the life of the process. As with the class library's declared functions, a missing file
// raises run-time error 53 and one that does not load raises 48 in the caller (it is tried again
// at the next call); an entry it lacks raises 453.
class BibliotecaTardia {
 public:
  explicit BibliotecaTardia(std::wstring archivo);
  BibliotecaTardia(const BibliotecaTardia&) = delete;
  BibliotecaTardia& operator=(const BibliotecaTardia&) = delete;

  const std::wstring& Archivo() const { return archivo_; }

  // Loads the library from carpeta instead of the program's folder from now on (a library
  // already loaded stays): a program started from a download folder must not load a file that
  // someone placed beside it.
  void EstablecerCarpeta(const std::wstring& carpeta);

  // Loads the library now (raising as a first call would), so that the file just checked is the
  // one the process holds.
  void Cargar() { Modulo(); }

  // The address of an exported entry, bound by name.
  FARPROC Entrada(const char* nombre);

 private:
  HMODULE Modulo();

  std::wstring archivo_;
  std::wstring carpeta_;
  std::mutex carga_;
  HMODULE modulo_ = nullptr;
};

// One entry of a BibliotecaTardia with its signature (calling convention included, for example
// int __stdcall(int)); bound by name on its first call.
template <typename Firma>
class EntradaTardia {
 public:
  EntradaTardia(BibliotecaTardia& biblioteca, const char* nombre) : biblioteca_(biblioteca), nombre_(nombre) {}
  EntradaTardia(const EntradaTardia&) = delete;
  EntradaTardia& operator=(const EntradaTardia&) = delete;

  template <typename... Argumentos>
  decltype(auto) operator()(Argumentos&&... argumentos) {
    return Funcion()(std::forward<Argumentos>(argumentos)...);
  }

 private:
  Firma* Funcion() {
    Firma* funcion = funcion_.load(std::memory_order_acquire);
    if (funcion) return funcion;
    funcion = reinterpret_cast<Firma*>(reinterpret_cast<void*>(biblioteca_.Entrada(nombre_)));
    funcion_.store(funcion, std::memory_order_release);
    return funcion;
  }

  BibliotecaTardia& biblioteca_;
  const char* nombre_;
  std::atomic<Firma*> funcion_{nullptr};
};
