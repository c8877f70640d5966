#include "EntregaAlInstalador.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ActualizacionFallida.h"
#include "App.h"
#include "MsgBox.h"
#include "Traza.h"
#include "modAplicacion.h"
#include "modInicio.h"

namespace {

// The launcher's own catalogue.
constexpr int32_t kLanzador = 1;
constexpr wchar_t kTitulo[] = L"Actualización de Quenvaro";
// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr DWORD kElevacionRequerida = 740;
constexpr wchar_t kSigue[] =
    L"Quenvaro seguirá con la versión instalada. Lo intentará de nuevo mañana o cuando haya una versión más nueva.";
constexpr wchar_t kSinMemoria[] =
    L"No se pudo guardar este fallo: Quenvaro intentará actualizarse de nuevo en su próximo inicio.";

void Seguir(const std::wstring& porque) {
  Traza({L"RevisarAPP", L"Sin entregar al instalador: " + porque + L"; sigue la versión instalada"});
}

// Why the shell could not start the installer, as the user reads it.
std::wstring Motivo(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return L"el archivo no existe";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
    case ERROR_NO_ASSOCIATION:
      return L"el archivo no es un programa válido";
    case ERROR_CANCELLED:
      return L"no se concedieron los permisos de administrador que pide";
    case ERROR_ACCESS_DENIED:
    case kElevacionRequerida:
    case ERROR_PRIVILEGE_NOT_HELD:
      return L"este usuario de Windows no tiene los permisos de administrador que pide";
    default:
      return L"error de Windows " + std::to_wstring(error);
  }
}

// Starts the installer copy of the program folder, which waits for this program's end; "" once
// it runs, else why not. The shell asks for the administrator's rights its manifest requires.
std::wstring IniciarInstalador(const std::wstring& instalador) {
  SHELLEXECUTEINFOW inicio{};
  inicio.cbSize = sizeof inicio;
  inicio.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  inicio.lpVerb = L"open";
  inicio.lpFile = instalador.c_str();
  const std::wstring carpeta = App::Path();
  inicio.lpDirectory = carpeta.c_str();
  inicio.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&inicio)) return L"";
  const DWORD error = GetLastError();
  Traza({L"RevisarAPP", L"No se pudo iniciar el instalador (" + std::to_wstring(error) + L")", instalador});
  return Motivo(error);
}

// Told once: the failure is remembered for the day, so later sign-ins go on without a word.
void Avisar(int32_t version, const std::wstring& texto) {
  OlvidarEntregaAlInstalador(kLanzador);
  const bool recordado = RecordarActualizacionFallida(kLanzador, version);
  MsgBox(texto + L"\r\n\r\n" + kSigue + (recordado ? L"" : std::wstring(L"\r\n\r\n") + kSinMemoria), vbExclamation,
         kTitulo);
}

}  // namespace

void EntregarAlInstalador(int32_t version) {
  const std::wstring texto = std::to_wstring(version);
  // The installer came back with its switch: it told the user how the update went.
  if (SinEntregaAlInstalador) OlvidarEntregaAlInstalador(kLanzador);
  if (ActualizacionFallida(kLanzador, version)) {
    Seguir(L"la actualización a la versión " + texto + L" falló hoy");
    return;
  }
  if (SinEntregaAlInstalador) {
    Seguir(L"iniciado con " + std::wstring(kSinActualizar) + L" tras una actualización que no terminó");
    return;
  }
  if (EntregadoAlInstalador(kLanzador, version)) {
    Seguir(L"la entrega de hoy a la versión " + texto + L" no volvió");
    Avisar(version, L"La actualización de Quenvaro a la versión " + texto + L" no terminó.");
    return;
  }
  // Remembered first: whatever the installer does, the next start of the day knows.
  RecordarEntregaAlInstalador(kLanzador, version);
  const std::wstring instalador = App::Path() + L"\\Instalador.exe";
  const std::wstring motivo = IniciarInstalador(instalador);
  if (motivo.empty()) CerrarAplicacion(true);
  Seguir(L"no se pudo iniciar el instalador");
  Avisar(version, L"Hay una versión nueva de Quenvaro (" + texto + L"), pero no se pudo iniciar su actualizador \"" +
                      instalador + L"\": " + motivo + L".");
}
