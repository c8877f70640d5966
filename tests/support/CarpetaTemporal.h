#pragma once

#include <string>
#include <vector>

// A fresh folder under the user's temporary folder (or under dentroDe), removed with everything in it.
class CarpetaTemporal {
 public:
  explicit CarpetaTemporal(const std::wstring& dentroDe = L"");
  ~CarpetaTemporal();
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  const std::wstring& Ruta() const { return ruta_; }
  std::wstring operator/(const std::wstring& nombre) const { return ruta_ + L"\\" + nombre; }

 private:
  std::wstring ruta_;
};

std::vector<char> LeerArchivo(const std::wstring& ruta);
void EscribirArchivo(const std::wstring& ruta, const std::string& contenido);
bool ExisteRuta(const std::wstring& ruta);
// The names in a folder (without "." and ".."), sorted.
std::vector<std::wstring> ContenidoDeCarpeta(const std::wstring& carpeta);
