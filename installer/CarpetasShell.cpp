#include "CarpetasShell.h"

#include <windows.h>
#include <shlobj.h>

#include "Err.h"

namespace {

// Known folders stand where the automation object's special folders "Desktop" and "Programs"
// give the same paths, which it does not under Wine.
std::wstring CarpetaConocida(REFKNOWNFOLDERID id) {
  PWSTR ruta = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &ruta);
  std::wstring texto = SUCCEEDED(hr) && ruta ? ruta : L"";
  CoTaskMemFree(ruta);
  if (texto.empty()) Err::Raise(76, L"", L"Path not found");
  return texto;
}

}  // namespace

std::wstring CarpetaEscritorio() { return CarpetaConocida(FOLDERID_Desktop); }

std::wstring CarpetaProgramas() { return CarpetaConocida(FOLDERID_Programs); }

std::wstring AccesoEscritorio(const std::wstring& nombre) { return CarpetaEscritorio() + L"\\" + nombre + L".lnk"; }

std::wstring AccesoProgramas(const std::wstring& nombre) {
  return CarpetaProgramas() + L"\\" + nombre + L"\\" + nombre + L".lnk";
}

std::wstring ClaveDesinstalacion(const std::wstring& nombre) {
  return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + nombre;
}
