/*
 * Writes one trace line, built from its parts, to the debugger output. When the QUENVARO_TRAZA
 * environment variable names a file, the same line is also appended there in UTF-8. The variable
 * is read on every call. File writes take one mutex, and the file is opened and closed for each
 * line.
 */
#include "Traza.h"

#include <windows.h>

#include <mutex>
#include <string>

namespace {

std::wstring Unir(std::initializer_list<std::wstring> partes) {
  std::wstring linea;
  for (const std::wstring& parte : partes) {
    // The separator is added only after some text exists, so leading empty parts add nothing.
    if (!linea.empty()) linea += L" \u2014 ";
    linea += parte;
  }
  return linea;
}

std::string Utf8(const std::wstring& texto) {
  int n = WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string salida(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), salida.data(), n, nullptr, nullptr);
  return salida;
}

std::wstring ArchivoDeTraza() {
  wchar_t ruta[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"QUENVARO_TRAZA", ruta, MAX_PATH);
  // An unset variable, or one too long for the buffer (GetEnvironmentVariableW then returns the
  // size it needs, at least MAX_PATH), gives no file.
  return n > 0 && n < MAX_PATH ? std::wstring(ruta, n) : std::wstring();
}

// The receive thread traces too; one writer at a time keeps lines whole.
std::mutex escritura;

}  // namespace

void Traza(std::initializer_list<std::wstring> partes) {
  const std::wstring linea = Unir(partes);
  OutputDebugStringW((linea + L"\n").c_str());
  const std::wstring archivo = ArchivoDeTraza();
  if (archivo.empty()) return;
  const std::string bytes = Utf8(linea + L"\r\n");
  // The lock covers only the file write; the debugger output and the UTF-8 encoding happen outside
  // it.
  std::lock_guard<std::mutex> cerrojo(escritura);
  // OPEN_ALWAYS creates the file on the first trace, and FILE_APPEND_DATA sends every write to its
  // end.
  HANDLE h = CreateFileW(archivo.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD escritos = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
  CloseHandle(h);
}
