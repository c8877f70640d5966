/*
 * Creates uniquely named scratch folders and removes them, with everything inside, when the owning
 * object is destroyed. The constructor builds the name from the process id, the tick count and a
 * process-wide counter, and throws when the folder cannot be created. The destructor deletes the
 * tree depth first. Small helpers read and write whole files in binary, test whether a path exists
 * and list a folder's names sorted.
 */
#include "CarpetaTemporal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Children are deleted before their folder, since RemoveDirectoryW only removes an empty folder.
// Read-only files have their attribute cleared first so DeleteFileW can remove them. All failures
// are ignored.
void BorrarArbol(const std::wstring& ruta) {
  WIN32_FIND_DATAW datos;
  HANDLE busqueda = FindFirstFileW((ruta + L"\\*").c_str(), &datos);
  if (busqueda != INVALID_HANDLE_VALUE) {
    do {
      std::wstring nombre = datos.cFileName;
      if (nombre == L"." || nombre == L"..") continue;
      std::wstring hijo = ruta + L"\\" + nombre;
      if (datos.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        BorrarArbol(hijo);
      } else {
        SetFileAttributesW(hijo.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(hijo.c_str());
      }
    } while (FindNextFileW(busqueda, &datos));
    FindClose(busqueda);
  }
  RemoveDirectoryW(ruta.c_str());
}

}  // namespace

CarpetaTemporal::CarpetaTemporal(const std::wstring& dentroDe) {
  // The counter keeps apart two folders made in the same process and the same tick. For example,
  // qv_1234_5000_0 and qv_1234_5000_1.
  static std::atomic<unsigned> contador{0};
  wchar_t temporal[MAX_PATH];
  GetTempPathW(MAX_PATH, temporal);
  ruta_ = (dentroDe.empty() ? std::wstring(temporal) : dentroDe + L"\\") + L"qv_" +
          std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount()) + L"_" +
          std::to_wstring(contador++);
  // CreateDirectoryW also fails when the name already exists, so the folder is always new.
  if (!CreateDirectoryW(ruta_.c_str(), nullptr)) throw std::runtime_error("no temporary folder");
}

CarpetaTemporal::~CarpetaTemporal() { BorrarArbol(ruta_); }

std::vector<char> LeerArchivo(const std::wstring& ruta) {
  // A file that cannot be opened gives an empty vector.
  std::ifstream archivo(ruta.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

void EscribirArchivo(const std::wstring& ruta, const std::string& contenido) {
  std::ofstream archivo(ruta.c_str(), std::ios::binary);
  archivo << contenido;
}

bool ExisteRuta(const std::wstring& ruta) {
  return GetFileAttributesW(ruta.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> ContenidoDeCarpeta(const std::wstring& carpeta) {
  std::vector<std::wstring> nombres;
  WIN32_FIND_DATAW datos;
  HANDLE h = FindFirstFileW((carpeta + L"\\*").c_str(), &datos);
  if (h == INVALID_HANDLE_VALUE) return nombres;
  do {
    const std::wstring n = datos.cFileName;
    if (n != L"." && n != L"..") nombres.push_back(n);
  } while (FindNextFileW(h, &datos));
  FindClose(h);
  // Sorting makes the listing independent of the file system's enumeration order.
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}
