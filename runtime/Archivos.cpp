/*
 * File-system helpers: waiting until a file can be read, sizes and free space, existence checks,
 * deletion with one retry, probing whether a folder accepts writes, and deleting whole folder
 * trees. ProbarEscritura checks the folder with ExisteCarpeta and then creates, writes and deletes
 * a test file through EscribirPrueba, which names it from TextoDelTimer. BorrarArbol lists each
 * level with EntradasDeCarpeta and calls itself for every real subfolder. Every deleting function
 * judges success by checking afterwards with ExisteArchivo, not by the result of the delete calls.
 */
#include "Archivos.h"

#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>

#include "Traza.h"

namespace {

// This fixed locale is passed to VarBstrFromR4, so the decimal separator in test-file names does
// not follow the user's own settings.
constexpr LCID kLocale = 0x240A;

// Seconds since midnight as the class library's Timer gives them, in the locale's form ("54321,45").
std::wstring TextoDelTimer() {
  SYSTEMTIME ahora;
  GetLocalTime(&ahora);
  // A float keeps about seven significant digits, so late in the day the milliseconds are rounded:
  // 15:05:21.450 gives 54321.45.
  const float segundos = ahora.wHour * 3600.0f + ahora.wMinute * 60.0f + ahora.wSecond + ahora.wMilliseconds / 1000.0f;
  BSTR texto = nullptr;
  // If the conversion fails, the text falls back to whole seconds.
  if (FAILED(VarBstrFromR4(segundos, kLocale, 0, &texto))) return std::to_wstring(static_cast<long>(segundos));
  std::wstring resultado(texto, SysStringLen(texto));
  SysFreeString(texto);
  return resultado;
}

}  // namespace

bool EsperarArchivo(const std::wstring& ruta, int16_t segundos, bool pausaExtra) {
  // The function tries twice per second: 5 seconds gives 10 tries. With zero or negative seconds
  // there is no try at all, and the timeout is logged at once.
  const int intentos = segundos * 1000 / 500;
  for (int intento = 0; intento < intentos; ++intento) {
    // FILE_SHARE_READ makes the open fail while another handle has the file open for writing.
    HANDLE archivo = CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (archivo != INVALID_HANDLE_VALUE) {
      CloseHandle(archivo);
      if (pausaExtra) Sleep(200);
      return true;
    }
    // The sleep also follows the last failed try, so a timeout takes the full time.
    Sleep(500);
  }
  Traza({L"EsperarArchivo", L"Timeout " + std::to_wstring(segundos) + L"s", ruta});
  return false;
}

long long LongitudArchivo(const std::wstring& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA datos;
  if (!GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &datos)) return -1;
  // The high and low 32-bit halves are joined into one 64-bit size.
  return (static_cast<long long>(datos.nFileSizeHigh) << 32) | datos.nFileSizeLow;
}

long long EspacioLibre(const std::wstring& carpeta) {
  ULARGE_INTEGER libre{};
  if (!GetDiskFreeSpaceExW(carpeta.c_str(), &libre, nullptr, nullptr)) return -1;
  return static_cast<long long>(libre.QuadPart);
}

bool ExisteArchivo(const std::wstring& ruta) { return !ruta.empty() && PathFileExistsW(ruta.c_str()); }

bool ExisteCarpeta(const std::wstring& ruta) {
  if (ruta.empty()) return false;
  const DWORD atributos = GetFileAttributesW(ruta.c_str());
  return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY);
}

bool BorrarArchivoConReintento(const std::wstring& ruta, const std::function<void()>& liberar) {
  // The delete's own result is ignored; what counts is whether the path still exists, so a file
  // that was already missing counts as deleted.
  DeleteFileW(ruta.c_str());
  if (!ExisteArchivo(ruta)) return true;
  if (!liberar) return false;
  liberar();
  Sleep(500);
  DeleteFileW(ruta.c_str());
  return !ExisteArchivo(ruta);
}

bool EscribirPrueba(const std::wstring& carpeta, const std::wstring& prefijo) {
  const std::wstring ruta = carpeta + L"\\" + prefijo + TextoDelTimer() + L".tmp";
  HANDLE archivo = CreateFileW(ruta.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (archivo == INVALID_HANDLE_VALUE) return false;
  static constexpr char kLinea[] = "test\r\n";
  DWORD escritos = 0;
  // sizeof kLinea - 1 is 6 bytes, which leaves out the terminating null.
  const bool escrito = WriteFile(archivo, kLinea, sizeof kLinea - 1, &escritos, nullptr) && escritos == sizeof kLinea - 1;
  const bool cerrado = CloseHandle(archivo);
  // Deleted whatever the write did: a test file never stays behind.
  const bool borrado = DeleteFileW(ruta.c_str());
  return escrito && cerrado && borrado;
}

bool ProbarEscritura(const std::wstring& carpeta) {
  return ExisteCarpeta(carpeta) && EscribirPrueba(carpeta, L".wr_test_");
}

std::wstring SinBarraFinal(std::wstring ruta) {
  while (ruta.size() > 3 && ruta.back() == L'\\') ruta.pop_back();
  return ruta;
}

// With no backslash, npos + 1 wraps to 0, so the whole string is returned.
std::wstring NombreEnRuta(const std::wstring& ruta) { return ruta.substr(ruta.find_last_of(L'\\') + 1); }

std::vector<EntradaDeCarpeta> EntradasDeCarpeta(const std::wstring& carpeta) {
  std::vector<EntradaDeCarpeta> entradas;
  WIN32_FIND_DATAW datos;
  HANDLE busqueda = FindFirstFileW((carpeta + L"\\*").c_str(), &datos);
  if (busqueda == INVALID_HANDLE_VALUE) return entradas;
  do {
    const std::wstring nombre = datos.cFileName;
    // In a do-while, continue jumps to the loop condition, so FindNextFileW still moves past "."
    // and "..".
    if (nombre == L"." || nombre == L"..") continue;
    entradas.push_back({nombre, (datos.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                        (datos.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(busqueda, &datos));
  FindClose(busqueda);
  return entradas;
}

bool BorrarArbol(const std::wstring& carpeta) {
  const DWORD atributos = GetFileAttributesW(carpeta.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES) return true;
  // A link given as the top folder is removed as a link; what it points to is never entered.
  if (atributos & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveDirectoryW(carpeta.c_str());
    return !ExisteArchivo(carpeta);
  }
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + e.nombre;
    // Resetting the attributes clears read-only, hidden and system flags, which would otherwise
    // block the delete.
    SetFileAttributesW(ruta.c_str(), e.carpeta ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    // A linked folder is only unlinked. The result of the recursive call is ignored, because the
    // final existence check decides the outcome.
    if (e.carpeta && !e.enlace) {
      BorrarArbol(ruta);
    } else if (e.carpeta) {
      RemoveDirectoryW(ruta.c_str());
    } else {
      DeleteFileW(ruta.c_str());
    }
  }
  SetFileAttributesW(carpeta.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  RemoveDirectoryW(carpeta.c_str());
  return !ExisteArchivo(carpeta);
}
