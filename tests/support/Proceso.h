#pragma once

#include <windows.h>

#include <string>

#include "Plazo.h"

// The programs below start without GTEST_OUTPUT: a copy of a test program would otherwise write
// its report where the test's own goes.

// Their waits end before what is left of the entry's time does (Plazo), and one that fails says
// why (EsperaFallida.h).

// Starts a program with the given command line in a working folder and waits for it;
// returns its exit code, or -1 when it could not start or did not end within the time.
long EjecutarYEsperar(const std::wstring& lineaDeComandos, const std::wstring& carpeta,
                      unsigned long milisegundos = PlazoDeEspera());

// Runs the one case a filter names ("Suite.Case", disabled or not) in a copy of a test program,
// with a report of its own, and waits for it. Returns why the copy did not pass, or "" when its
// own report shows that case run to its end without a failure: an exit code of 0 also comes
// from a copy that ended before its case did, and a report may name another case.
std::string EjecutarCasoEnCopia(const std::wstring& programa, const std::wstring& filtro, const std::wstring& carpeta,
                                unsigned long milisegundos = PlazoDeEspera());

// A program a test starts with a command line in a working folder, without waiting for it;
// ended, if it still runs, when this goes.
class ProgramaIniciado {
 public:
  ProgramaIniciado(const std::wstring& lineaDeComandos, const std::wstring& carpeta);
  ~ProgramaIniciado();
  ProgramaIniciado(const ProgramaIniciado&) = delete;
  ProgramaIniciado& operator=(const ProgramaIniciado&) = delete;

  bool Inicio() const { return proceso_ != nullptr; }
  // Why it did not start (the system's error code), for a failure's message.
  DWORD ErrorAlIniciar() const { return error_; }
  DWORD Id() const { return id_; }
  bool Vive() const;
  // Whether it ends within milisegundos; when it does not, a wait (not 0 ms) says why.
  bool Termino(DWORD milisegundos) const;
  // Its exit code once it ends within milisegundos; STILL_ACTIVE while it runs on.
  DWORD Salida(DWORD milisegundos = 0) const;
  // Its visible top-level window of that class (and caption, when given), once one shows;
  // this thread's messages are handled meanwhile. When none shows, says why.
  HWND EsperarVentana(const std::wstring& clase, const std::wstring& titulo, DWORD milisegundos) const;

 private:
  std::wstring linea_;
  HANDLE proceso_ = nullptr;
  DWORD id_ = 0;
  DWORD error_ = 0;
};
