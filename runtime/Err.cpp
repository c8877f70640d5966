/*
 * Builds run-time errors, supplies the library's texts for known numbers and reports errors nobody
 * handled. Raise fills an empty description from TextoDeError before it throws. ReportarActual
 * rethrows the exception in flight to sort it into an ErrorVB and passes that to Reportar.
 * Reportar shows the message box and then runs the close step set through EstablecerCierre.
 */
#include "Err.h"

#include <new>
#include <utility>

#include "App.h"
#include "MsgBox.h"
#include "Texto.h"

// The UTF-8 message is built once here, so what() can hand out a pointer that lives as long as the
// error does.
ErrorVB::ErrorVB(long numero, std::wstring origen, std::wstring descripcion)
    : numero_(numero),
      origen_(std::move(origen)),
      descripcion_(std::move(descripcion)),
      mensaje_("ErrorVB " + std::to_string(numero_) + " (" + TextoAUtf8(origen_) + "): " + TextoAUtf8(descripcion_)) {}

namespace Err {

std::wstring TextoDeError(long numero) {
  switch (numero) {
    case kLlamadaNoValida: return L"Invalid procedure call or argument";
    case kDesbordamiento: return L"Overflow";
    case kSinMemoria: return L"Out of memory";
    case kErrorInterno: return L"Internal error";
    case kFueraDeIntervalo: return L"Subscript out of range";
    case kTiposNoCoinciden: return L"Type mismatch";
    case kArchivoNoEncontrado: return L"File not found";
    case kBibliotecaNoCargada: return L"Error in loading DLL";
    case kUsoNoValidoDeNull: return L"Invalid use of Null";
    case kEntradaNoEncontrada: return L"Specified DLL function not found";
    case kClaveDuplicada: return L"This key is already associated with an element of this collection";
    default: return L"";
  }
}

void Raise(long numero, const std::wstring& origen, const std::wstring& descripcion) {
  throw ErrorVB(numero, origen, descripcion.empty() ? TextoDeError(numero) : descripcion);
}

}  // namespace Err

namespace ErrorNoControlado {

namespace {
// Null until EstablecerCierre runs; Reportar then only shows the box.
Cierre cierreActual = nullptr;
}

void EstablecerCierre(Cierre cierre) { cierreActual = cierre; }

std::wstring Texto(const ErrorVB& error) {
  return L"Run-time error '" + std::to_wstring(error.Number()) + L"': " + error.Description();
}

void Reportar(const ErrorVB& error) {
  // Always said, also under a window that closed meanwhile: nothing else tells of it.
  MsgBoxSiempre(Texto(error), vbExclamation | vbOKOnly, App::EXEName());
  if (cierreActual) cierreActual();
}

void ReportarActual() {
  try {
    // Rethrowing the active exception lets the catch clauses below sort it; with no exception
    // being handled, this calls std::terminate.
    throw;
  } catch (const ErrorVB& error) {
    Reportar(error);
  } catch (const std::bad_alloc&) {
    Reportar(ErrorVB(Err::kSinMemoria, App::EXEName(), Err::TextoDeError(Err::kSinMemoria)));
  } catch (...) {
    Reportar(ErrorVB(Err::kErrorInterno, App::EXEName(), Err::TextoDeError(Err::kErrorInterno)));
  }
}

}  // namespace ErrorNoControlado
