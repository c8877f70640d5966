#pragma once

#include <string>

// The folder, inside the program folder, where a new file is downloaded or written, unpacked
// and verified before it replaces the installed one: a failed or cancelled update or install
// leaves the installed file and its row as they were. It goes with whatever it holds however
// the work ends; a leftover of an interrupted run goes first.
class Preparacion {
 public:
  // "<carpeta>\.preparacion_<etiqueta>".
  Preparacion(const std::wstring& carpeta, const std::wstring& etiqueta);
  ~Preparacion();
  Preparacion(const Preparacion&) = delete;
  Preparacion& operator=(const Preparacion&) = delete;

  bool Lista() const;
  const std::wstring& Ruta() const { return ruta_; }
  std::wstring Archivo(const std::wstring& nombre) const { return ruta_ + L"\\" + nombre; }

  // Unpacks the archive "<name>.7z" of this folder with the decoder; "" when the folder then
  // holds exactly the file <name> at its top level, else what went wrong, in Spanish.
  std::wstring Desempacar(const std::wstring& archivo7z, const std::wstring& decodificador) const;

 private:
  std::wstring ruta_;
};

// The prefix of every preparation folder.
inline constexpr wchar_t kPrefijoPreparacion[] = L".preparacion_";

// Moves the verified file over the installed one. A program just ended lets go of its file a
// moment later, so a refusal is tried again for a few seconds.
bool Reemplazar(const std::wstring& nuevo, const std::wstring& destino);
