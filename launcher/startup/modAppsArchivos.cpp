// modApps: waiting for and deleting files and folders, joining paths.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "App.h"
#include "Archivos.h"
#include "Err.h"
#include "Formularios.h"
#include "Traza.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

// The first pause before deleting a folder again.
constexpr DWORD kPrimeraPausaMs = 50;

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

}  // namespace

bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe) {
  if (exe.empty()) return BorrarArchivoConReintento(ruta, nullptr);
  return BorrarArchivoConReintento(ruta, [&exe] { MatarProceso(exe); });
}

bool EsperarCarpetaLibre(const std::wstring& carpeta, int16_t intentos) {
  for (int intento = 1; intento <= intentos; ++intento) {
    if (EscribirPrueba(carpeta, L".lock_test_")) {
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
  if (resultado == 0 && !operacion.fAnyOperationsAborted && !ExisteArchivo(carpeta)) return true;
  Traza({L"BorrarCarpeta", L"Error " + std::to_wstring(resultado), carpeta});
  return false;
}

bool BorrarCarpetaConReintentos(const std::wstring& ruta, int16_t intentos, int32_t esperaMs) {
  // An empty ruta means the cache folder here too, not a folder that never exists.
  const std::wstring carpeta = ruta.empty() ? CarpetaCache() : ruta;
  if (!ExisteCarpeta(carpeta)) return true;
  // The tries take as long as intentos pauses of esperaMs at most; the pauses start short and
  // double up to esperaMs, so a folder that is let go soon goes soon.
  const DWORD espera = static_cast<DWORD>(std::max<int32_t>(esperaMs, 0));
  const ULONGLONG limite = GetTickCount64() + static_cast<ULONGLONG>(std::max<int16_t>(intentos, 0)) * espera;
  DWORD pausa = std::min(kPrimeraPausaMs, espera);
  for (int intento = 1;; ++intento) {
    if (BorrarCarpeta(carpeta)) {
      Traza({L"BorrarCarpeta", L"OK en intento " + std::to_wstring(intento), carpeta});
      return true;
    }
    const ULONGLONG ahora = GetTickCount64();
    if (ahora >= limite) {
      Traza({L"BorrarCarpeta", L"No se pudo borrar en " + std::to_wstring(intento) + L" intentos", carpeta});
      return false;
    }
    Traza({L"BorrarCarpeta", L"Reintentando " + std::to_wstring(intento), carpeta});
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pausa, limite - ahora)));
    DoEvents();
    pausa = std::min(pausa * 2, espera);
  }
}

std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre) {
  if (!ExisteCarpeta(carpeta) && !CreateDirectoryW(carpeta.c_str(), nullptr)) {
    if (GetLastError() == ERROR_PATH_NOT_FOUND) Err::Raise(76, L"", L"Path not found");
    Err::Raise(75, L"", L"Path/File access error");
  }
  if (!carpeta.empty() && carpeta.back() == L'\\') return carpeta + nombre;
  return carpeta + L"\\" + nombre;
}
