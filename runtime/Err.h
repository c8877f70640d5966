#pragma once

#include <exception>
#include <string>

// A run-time error of the class library: number, source and description. It is thrown only
// where a procedure raises a run-time error; the program's top level reports it as
// "Run-time error '<n>': <text>" (see ErrorNoControlado).
class ErrorVB : public std::exception {
 public:
  ErrorVB(long numero, std::wstring origen, std::wstring descripcion);

  long Number() const { return numero_; }
  const std::wstring& Source() const { return origen_; }
  const std::wstring& Description() const { return descripcion_; }
  // Number, source and description, so that an error nobody handled says which it was.
  const char* what() const noexcept override { return mensaje_.c_str(); }

 private:
  long numero_;
  std::wstring origen_;
  std::wstring descripcion_;
  std::string mensaje_;
};

namespace Err {

// The class library's error numbers that the programs rely on.
enum : long {
  kLlamadaNoValida = 5,      // Invalid procedure call or argument (also: missing collection key)
  kDesbordamiento = 6,       // Overflow
  kSinMemoria = 7,           // Out of memory
  kFueraDeIntervalo = 9,     // Subscript out of range
  kErrorInterno = 51,        // Internal error
  kTiposNoCoinciden = 13,    // Type mismatch
  kArchivoNoEncontrado = 53, // File not found
  kBibliotecaNoCargada = 48, // Error in loading DLL
  kUsoNoValidoDeNull = 94,   // Invalid use of Null
  kEntradaNoEncontrada = 453,// Specified DLL function not found
  kClaveDuplicada = 457,     // This key is already associated with an element of this collection
};

// The class library's own text for one of its error numbers ("" for numbers it does not know).
std::wstring TextoDeError(long numero);

// Raises a run-time error; an empty description takes the library's text for the number.
[[noreturn]] void Raise(long numero, const std::wstring& origen = L"", const std::wstring& descripcion = L"");

}  // namespace Err

// The top-level handler: shows "Run-time error '<n>': <text>" and then closes every window.
// The program sets what closing means once its windows exist; tests may replace both steps.
namespace ErrorNoControlado {

using Cierre = void (*)();

void EstablecerCierre(Cierre cierre);

// Text of the message for an error, as the class library words it.
std::wstring Texto(const ErrorVB& error);

// Reports the error in a warning message box and runs the close step.
void Reportar(const ErrorVB& error);

// Reports the exception being handled: a run-time error as it is, running out of memory as
// error 7 and any other C++ exception as error 51. Called from inside a catch block.
void ReportarActual();

}  // namespace ErrorNoControlado
