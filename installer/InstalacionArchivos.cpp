// Instalacion: unpacking, waiting for and deleting files, folders and paths.
#include "InstalacionArchivos.h"

#include <shlobj.h>

#include "App.h"
#include "Archivos.h"
#include "InstalacionProcesos.h"

namespace {

constexpr size_t kLargoExtension = 3;  // ".7z"
constexpr int16_t kEsperaDesempacado = 20;

// The decoder written into the install folder comes first: the one beside a setup program
// started from a download folder may have been placed there by anyone.
std::wstring Decodificador(const std::wstring& carpeta) {
  for (const std::wstring& ruta : {UnirRuta(carpeta, L"7zdec.dll"), App::Path() + L"\\7zdec.dll"}) {
    if (!ruta.empty() && ExisteArchivo(ruta)) return ruta;
  }
  return L"";
}

}  // namespace

bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta) {
  const std::wstring decodificador = Decodificador(carpeta);
  if (decodificador.empty() || !ExisteArchivo(archivo7z) || archivo7z.size() <= kLargoExtension) return false;
  const std::wstring destino = archivo7z.substr(0, archivo7z.size() - kLargoExtension);
  if (ExisteArchivo(destino)) {
    DeleteFileW(destino.c_str());
    if (ExisteArchivo(destino)) return false;
  }
  const std::wstring argumentos = L"x \"" + archivo7z + L"\"";
  if (!ShellWaitDir(decodificador, argumentos, carpeta)) {
    Sleep(2000);
    if (!ShellWaitDir(decodificador, argumentos, carpeta)) return false;
  }
  if (!EsperarArchivo(destino, kEsperaDesempacado, false) || LongitudArchivo(destino) == 0) return false;
  BorrarArchivo(archivo7z, L"");
  return true;
}

bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe) {
  if (exe.empty()) return BorrarArchivoConReintento(ruta, nullptr);
  return BorrarArchivoConReintento(ruta, [&exe] { MatarProceso(exe); });
}

std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre) {
  if (!ExisteCarpeta(carpeta) && !CreateDirectoryW(carpeta.c_str(), nullptr)) return L"";
  if (carpeta.back() == L'\\') return carpeta + nombre;
  return carpeta + L"\\" + nombre;
}

std::wstring CarpetaEspecial(int32_t csidl) {
  wchar_t ruta[520] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, ruta))) return L"";
  return ruta;
}
