// Instalacion: the decoder, deleting files, folders and paths.
#include "InstalacionArchivos.h"

#include <shlobj.h>

#include "Archivos.h"
#include "Carga.h"
#include "InstalacionProcesos.h"

// The decoder gets the install folder's "7zdec.dll" together with the digest it must have,
// kShaDecodificador. UnirRuta creates the folder when it is missing.
Decodificador DecodificadorDelInstalador(const std::wstring& carpeta) {
  return Decodificador(UnirRuta(carpeta, L"7zdec.dll"), kShaDecodificador);
}

// With no exe name the retry runs no action between attempts. Otherwise MatarProceso ends every
// other process of that image name before the file is tried again.
bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe) {
  if (exe.empty()) return BorrarArchivoConReintento(ruta, nullptr);
  return BorrarArchivoConReintento(ruta, [&exe] { MatarProceso(exe); });
}

std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre) {
  // Only one level is created: when the parent is missing, CreateDirectoryW fails and the joined
  // path comes back empty.
  if (!ExisteCarpeta(carpeta) && !CreateDirectoryW(carpeta.c_str(), nullptr)) return L"";
  if (carpeta.back() == L'\\') return carpeta + nombre;
  return carpeta + L"\\" + nombre;
}

std::wstring CarpetaEspecial(int32_t csidl) {
  // 520 characters is twice MAX_PATH, more than SHGetFolderPathW writes into its buffer.
  wchar_t ruta[520] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, ruta))) return L"";
  return ruta;
}
