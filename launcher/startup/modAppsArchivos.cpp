// modApps: unpacking archives, waiting for and deleting files and folders, joining paths.
#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include <string>

#include "App.h"
#include "Archivos.h"
#include "Err.h"
#include "Formularios.h"
#include "Traza.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

// The decoder usually ends within seconds; one that hangs must not hold the launcher forever.
constexpr DWORD kLimiteDecodificador = 10 * 60 * 1000;

constexpr LCID kLocale = 0x240A;

bool ExisteRuta(const std::wstring& ruta) { return GetFileAttributesW(ruta.c_str()) != INVALID_FILE_ATTRIBUTES; }

class PunteroEspera {
 public:
  PunteroEspera() : anterior_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~PunteroEspera() { SetCursor(anterior_ ? anterior_ : LoadCursorW(nullptr, IDC_ARROW)); }
  PunteroEspera(const PunteroEspera&) = delete;
  PunteroEspera& operator=(const PunteroEspera&) = delete;

 private:
  HCURSOR anterior_;
};

std::wstring CarpetaCache() { return App::Path() + L"\\cache\\"; }

std::wstring SinBarraFinal(std::wstring ruta) {
  while (ruta.size() > 3 && ruta.back() == L'\\') ruta.pop_back();
  return ruta;
}

}  // namespace

// Seconds since midnight as the class library's Timer gives them, in the locale's form ("54321,45").
std::wstring TextoDelTimer() {
  SYSTEMTIME ahora;
  GetLocalTime(&ahora);
  const float segundos = ahora.wHour * 3600.0f + ahora.wMinute * 60.0f + ahora.wSecond + ahora.wMilliseconds / 1000.0f;
  BSTR texto = nullptr;
  if (FAILED(VarBstrFromR4(segundos, kLocale, 0, &texto))) return std::to_wstring(static_cast<long>(segundos));
  std::wstring resultado(texto, SysStringLen(texto));
  SysFreeString(texto);
  return resultado;
}

bool EscribirPrueba(const std::wstring& ruta) {
  HANDLE archivo = CreateFileW(ruta.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (archivo == INVALID_HANDLE_VALUE) return false;
  static constexpr char kLinea[] = "test\r\n";
  DWORD escritos = 0;
  const bool escrito = WriteFile(archivo, kLinea, sizeof kLinea - 1, &escritos, nullptr) && escritos == sizeof kLinea - 1;
  const bool cerrado = CloseHandle(archivo);
  // Deleted whatever the write did: a test file never stays behind.
  const bool borrado = DeleteFileW(ruta.c_str());
  return escrito && cerrado && borrado;
}

// modInicio's folder test, here because the file helpers below use it too.
bool ExisteCarpeta(const std::wstring& ruta) {
  if (ruta.empty()) return false;
  const DWORD atributos = GetFileAttributesW(ruta.c_str());
  return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY);
}

bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta) {
  Traza({L"Descomprimir", L"Iniciando", archivo7z});
  std::wstring decodificador = UnirRuta(App::Path(), L"7zdec.dll");
  if (!ExisteRuta(decodificador)) decodificador = UnirRuta(carpeta, L"7zdec.dll");
  if (!ExisteRuta(decodificador)) {
    Traza({L"Descomprimir", L"7zdec.dll no encontrado"});
    return false;
  }

  const std::wstring destino = archivo7z.substr(0, archivo7z.size() < 3 ? 0 : archivo7z.size() - 3);
  if (ExisteRuta(destino)) {
    Traza({L"Descomprimir", L"Eliminando anterior", destino});
    DeleteFileW(destino.c_str());
    if (ExisteRuta(destino)) {
      Traza({L"Descomprimir", L"No se pudo eliminar", destino});
      return false;
    }
  }

  Traza({L"Descomprimir", L"Ejecutando 7zdec", archivo7z});
  const std::wstring argumentos = L"x \"" + archivo7z + L"\"";
  if (!ShellWaitDir(decodificador, argumentos, carpeta, kLimiteDecodificador)) {
    Sleep(2000);
    if (!ShellWaitDir(decodificador, argumentos, carpeta, kLimiteDecodificador)) {
      Traza({L"Descomprimir", L"7zdec falló"});
      return false;
    }
  }
  Traza({L"Descomprimir", L"7zdec completado"});

  Traza({L"Descomprimir", L"Esperando AV", destino});
  if (!EsperarArchivo(destino, 20, false)) {
    Traza({L"Descomprimir", L"Timeout AV"});
    return false;
  }
  const long long longitud = LongitudArchivo(destino);
  if (longitud <= 0) {
    Traza({L"Descomprimir", L"Archivo vacío"});
    return false;
  }
  Traza({L"Descomprimir", L"Tamaño: " + std::to_wstring(longitud) + L" bytes"});
  BorrarArchivo(archivo7z, L"");
  Traza({L"Descomprimir", L"Completado OK"});
  return true;
}

bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe) {
  DeleteFileW(ruta.c_str());
  if (!ExisteRuta(ruta)) return true;
  if (exe.empty()) return false;
  MatarProceso(exe);
  Sleep(500);
  DeleteFileW(ruta.c_str());
  return !ExisteRuta(ruta);
}

bool EsperarCarpetaLibre(const std::wstring& carpeta, int16_t intentos) {
  for (int intento = 1; intento <= intentos; ++intento) {
    if (EscribirPrueba(carpeta + L"\\.lock_test_" + TextoDelTimer() + L".tmp")) {
      Traza({L"EsperarCarpetaLibre", L"Libre en intento " + std::to_wstring(intento)});
      return true;
    }
    Traza({L"EsperarCarpetaLibre", L"Bloqueada intento " + std::to_wstring(intento) + L"/" + std::to_wstring(intentos)});
    Sleep(500);
    DoEvents();
  }
  Traza({L"EsperarCarpetaLibre", L"Timeout " + std::to_wstring(intentos) + L"s", carpeta});
  return false;
}

bool BorrarCarpeta(const std::wstring& ruta) {
  PunteroEspera puntero;
  const std::wstring carpeta = ruta.empty() ? CarpetaCache() : ruta;
  if (!ExisteCarpeta(carpeta)) return true;
  EsperarCarpetaLibre(carpeta, 10);

  // The shell refuses a source that ends in a backslash; the list ends with two NULs.
  std::wstring origen = SinBarraFinal(carpeta);
  origen.append(2, L'\0');
  SHFILEOPSTRUCTW operacion{};
  operacion.wFunc = FO_DELETE;
  operacion.pFrom = origen.c_str();
  operacion.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  const int resultado = SHFileOperationW(&operacion);
  if (resultado == 0 && !operacion.fAnyOperationsAborted && !ExisteRuta(carpeta)) return true;
  Traza({L"BorrarCarpeta", L"Error " + std::to_wstring(resultado), carpeta});
  return false;
}

bool BorrarCarpetaConReintentos(const std::wstring& ruta, int16_t intentos, int32_t esperaMs) {
  // An empty ruta means the cache folder here too, not a folder that never exists.
  const std::wstring carpeta = ruta.empty() ? CarpetaCache() : ruta;
  if (!ExisteCarpeta(carpeta)) return true;
  for (int intento = 1; intento <= intentos; ++intento) {
    if (BorrarCarpeta(carpeta)) {
      Traza({L"BorrarCarpeta", L"OK en intento " + std::to_wstring(intento), carpeta});
      return true;
    }
    Traza({L"BorrarCarpeta", L"Reintentando " + std::to_wstring(intento) + L"/" + std::to_wstring(intentos), carpeta});
    Sleep(static_cast<DWORD>(esperaMs));
    DoEvents();
  }
  return false;
}

std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre) {
  if (!ExisteCarpeta(carpeta) && !CreateDirectoryW(carpeta.c_str(), nullptr)) {
    if (GetLastError() == ERROR_PATH_NOT_FOUND) Err::Raise(76, L"", L"Path not found");
    Err::Raise(75, L"", L"Path/File access error");
  }
  if (!carpeta.empty() && carpeta.back() == L'\\') return carpeta + nombre;
  return carpeta + L"\\" + nombre;
}
