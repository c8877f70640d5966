#pragma once

#include <optional>
#include <string>

#include "Descomprimir.h"

// The prefix of every preparation folder.
inline constexpr wchar_t kPrefijoPreparacion[] = L".preparacion_";

// One new file's whole way into a program folder, in the order it takes: written (downloaded,
// or taken from the installer's payload) into a folder of its own beside the installed files,
// unpacked and checked there, and only then moved over the installed one, so that a failed or
// cancelled install or update leaves the installed file (and its row) as it was. Both programs
// bring every file this way. The folder goes with whatever it holds however the work ends; a
// leftover of an interrupted run goes first.
class Preparacion {
 public:
  // The file nombre of carpeta, prepared in "<carpeta>\.preparacion_<etiqueta>".
  Preparacion(const std::wstring& carpeta, const std::wstring& etiqueta, const std::wstring& nombre);
  ~Preparacion();
  Preparacion(const Preparacion&) = delete;
  Preparacion& operator=(const Preparacion&) = delete;

  // The folder could be made, empty: a leftover of an earlier run that cannot be removed (someone
  // holds a file in it) leaves it not ready.
  bool Lista() const;
  const std::wstring& Ruta() const { return ruta_; }
  // Where the file is written packed: "<folder>\<nombre>.7z".
  std::wstring Empacado() const { return ruta_ + L"\\" + nombre_ + L".7z"; }
  // Where it is unpacked, or written as it is: "<folder>\<nombre>".
  std::wstring Nuevo() const { return ruta_ + L"\\" + nombre_; }
  // The installed file it replaces: "<carpeta>\<nombre>".
  const std::wstring& Destino() const { return destino_; }

  // The packed or the new file has the SHA-256 (case ignored) and, when given, the size it must
  // have; a difference is traced with what it has.
  bool EmpacadoCoincide(const std::wstring& sha, std::optional<long long> tam) const;
  bool NuevoCoincide(const std::wstring& sha, std::optional<long long> tam) const;
  // The installed file is there with that SHA-256 and size.
  bool DestinoCoincide(const std::wstring& sha, long long tam) const;

  // Unpacks the packed file with the decoder; "" when exactly the new file then lies in the
  // folder, else what went wrong, in Spanish.
  std::wstring Desempacar(const Decodificador& decodificador) const;

  // Moves the new file over the installed one. A program just ended lets go of its file a
  // moment later, so a refusal is tried again for a few seconds.
  bool Reemplazar() const;

 private:
  std::wstring nombre_;
  std::wstring ruta_;
  std::wstring destino_;
  bool lista_ = false;
};
