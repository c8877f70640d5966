#include "Archivos.h"

#include <windows.h>

#include "Traza.h"

bool EsperarArchivo(const std::wstring& ruta, int16_t segundos, bool pausaExtra) {
  const int intentos = segundos * 1000 / 500;
  for (int intento = 0; intento < intentos; ++intento) {
    HANDLE archivo = CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (archivo != INVALID_HANDLE_VALUE) {
      CloseHandle(archivo);
      if (pausaExtra) Sleep(200);
      return true;
    }
    Sleep(500);
  }
  Traza({L"EsperarArchivo", L"Timeout " + std::to_wstring(segundos) + L"s", ruta});
  return false;
}

long long LongitudArchivo(const std::wstring& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA datos;
  if (!GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &datos)) return -1;
  return (static_cast<long long>(datos.nFileSizeHigh) << 32) | datos.nFileSizeLow;
}
