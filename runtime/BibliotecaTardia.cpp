#include "BibliotecaTardia.h"

#include "App.h"
#include "Err.h"

namespace {

std::wstring Ancho(const char* texto) { return std::wstring(texto, texto + lstrlenA(texto)); }

}  // namespace

BibliotecaTardia::BibliotecaTardia(std::wstring archivo) : archivo_(std::move(archivo)) {}

void BibliotecaTardia::EstablecerCarpeta(const std::wstring& carpeta) {
  std::lock_guard<std::mutex> cerrojo(carga_);
  carpeta_ = carpeta;
  while (!carpeta_.empty() && carpeta_.back() == L'\\') carpeta_.pop_back();
}

HMODULE BibliotecaTardia::Modulo() {
  std::lock_guard<std::mutex> cerrojo(carga_);
  if (modulo_) return modulo_;
  const std::wstring carpeta = carpeta_.empty() ? App::Path() : carpeta_;
  // The library's own dependencies come from beside it or from System32 only: never from the
  // current folder or PATH, where anyone may have placed a file of that name.
  modulo_ = LoadLibraryExW((carpeta + L"\\" + archivo_).c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (modulo_) return modulo_;
  if (GetLastError() == ERROR_MOD_NOT_FOUND) {
    Err::Raise(Err::kArchivoNoEncontrado, archivo_, L"File not found: " + archivo_);
  }
  Err::Raise(Err::kBibliotecaNoCargada, archivo_, Err::TextoDeError(Err::kBibliotecaNoCargada) + L": " + archivo_);
}

FARPROC BibliotecaTardia::Entrada(const char* nombre) {
  FARPROC entrada = GetProcAddress(Modulo(), nombre);
  if (!entrada) {
    Err::Raise(Err::kEntradaNoEncontrada, archivo_, L"Can't find DLL entry point " + Ancho(nombre) + L" in " + archivo_);
  }
  return entrada;
}
