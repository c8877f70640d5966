#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A copy of the test program ProcesoPrueba.exe under a name of its own in a chosen folder, so
// that ending processes by name never touches another test's processes. Processes started from
// the copy are ended, and the copy deleted, when it goes.
class CopiaDePrueba {
 public:
  CopiaDePrueba(const std::wstring& carpeta, const std::wstring& nombre);
  ~CopiaDePrueba();
  CopiaDePrueba(const CopiaDePrueba&) = delete;
  CopiaDePrueba& operator=(const CopiaDePrueba&) = delete;

  const std::wstring& Ruta() const { return ruta_; }

  // Starts the copy and returns the index of the new process once it runs.
  size_t Iniciar(const std::wstring& argumentos);
  // The same, but no other process may end it (as one of another user, or one that refuses):
  // its security denies ending it to everyone; this object still ends it when it goes.
  size_t IniciarProtegido(const std::wstring& argumentos);
  bool Vive(size_t proceso) const;
  // Exit code after waiting up to milisegundos for the end; STILL_ACTIVE when it runs on.
  DWORD Salida(size_t proceso, DWORD milisegundos) const;

 private:
  size_t IniciarCon(const std::wstring& argumentos, SECURITY_ATTRIBUTES* seguridad);

  std::wstring ruta_;
  std::vector<HANDLE> procesos_;
};

// A section of the program's per-user settings that can be read but not written (as a policy
// or a cleaning tool may leave one) while this lives; it goes, with whatever it holds, when this
// goes.
class SeccionSoloLectura {
 public:
  SeccionSoloLectura(const std::wstring& aplicacion, const std::wstring& seccion);
  ~SeccionSoloLectura();
  SeccionSoloLectura(const SeccionSoloLectura&) = delete;
  SeccionSoloLectura& operator=(const SeccionSoloLectura&) = delete;

  // Whether the section could be made so.
  bool Lista() const { return lista_; }

 private:
  std::wstring ruta_;
  bool lista_ = false;
};

// Neither a failure nor a hand-over of the launcher's own update stays remembered: one that a
// case left would hide the next case's.
void OlvidarActualizacionDelLanzador();

// A program name no other test of any run or prefix uses (IdentificadorUnico), e.g.
// "pp_3f2504e04f8911d39a0c0305e82c3301.exe".
std::wstring NombreUnico(const std::wstring& prefijo = L"pp");

// Waits until another process holds ruta open without sharing.
bool EsperarRetenido(const std::wstring& ruta);

// Collects the trace lines written while it lives, in place of the trace set before it, which
// it sets back; a failed wait shows its last lines.
class TrazaCapturada {
 public:
  TrazaCapturada();
  ~TrazaCapturada();
  TrazaCapturada(const TrazaCapturada&) = delete;
  TrazaCapturada& operator=(const TrazaCapturada&) = delete;

  std::wstring Texto() const;
  bool Contiene(const std::wstring& linea) const;
  // Whether some line holds parte.
  bool Incluye(const std::wstring& parte) const;

 private:
  std::wstring archivo_;
  std::wstring anterior_;
};

// Narrow text for test messages.
std::string Estrecho(const std::wstring& texto);
