/*
 * A Preparacion object owns one scratch folder inside the install folder for its whole lifetime.
 * The constructor removes any leftover tree of that name and creates the folder again, and the
 * destructor removes it with its contents. Desempacar unpacks an archive there and accepts the
 * result only when exactly one file of the expected name appears. Reemplazar then moves a verified
 * file over the installed one, retrying while the target is held.
 */
#include "Preparacion.h"

#include <windows.h>

#include "Archivos.h"
#include "InstalacionArchivos.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr size_t kLargoExtension = 3;  // ".7z"

}  // namespace

Preparacion::Preparacion(const std::wstring& carpeta, const std::wstring& etiqueta)
    : ruta_(UnirRuta(carpeta, kPrefijoPreparacion + etiqueta)) {
  // An empty path means the folder could not be made. The object is then not Lista, and its
  // destructor does nothing.
  if (ruta_.empty()) return;
  BorrarArbol(ruta_);
  CreateDirectoryW(ruta_.c_str(), nullptr);
}

Preparacion::~Preparacion() {
  if (!ruta_.empty() && !BorrarArbol(ruta_)) Traza({L"Preparacion", L"No se pudo borrar", ruta_});
}

bool Preparacion::Lista() const { return !ruta_.empty() && ExisteCarpeta(ruta_); }

std::wstring Preparacion::Desempacar(const std::wstring& archivo7z, const std::wstring& decodificador) const {
  const std::wstring archivo = archivo7z.substr(archivo7z.find_last_of(L'\\') + 1);
  // For example, "...\.preparacion_x\base.dll.7z" gives archivo "base.dll.7z" and nombre
  // "base.dll". This assumes a three-character extension.
  const std::wstring nombre = archivo.substr(0, archivo.size() - kLargoExtension);
  std::wstring motivo;
  if (!Descomprimir(archivo7z, ruta_, decodificador, &motivo)) return motivo;
  const auto entradas = EntradasDeCarpeta(ruta_);
  // Several entries, a folder, or a file of another name are all rejected, with the reason in
  // Spanish.
  if (entradas.size() != 1 || entradas.front().carpeta || !IgualesSinMayusculas(entradas.front().nombre, nombre)) {
    Traza({L"Preparacion", L"El archivo dejó otra cosa que " + nombre, ruta_});
    return L"el archivo " + archivo + L" no contiene solo " + nombre;
  }
  return L"";
}

bool Reemplazar(const std::wstring& nuevo, const std::wstring& destino) {
  constexpr int kIntentos = 20;
  // An installed file left read-only would refuse every later update.
  if (ExisteArchivo(destino)) SetFileAttributesW(destino.c_str(), FILE_ATTRIBUTE_NORMAL);
  // There are 20 tries with 250 ms between them, so 19 pauses of about 4.75 s in all before giving
  // up.
  for (int intento = 1; intento <= kIntentos; ++intento) {
    if (MoveFileExW(nuevo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    if (intento < kIntentos) Sleep(250);
  }
  return false;
}
