#include "EntregaAlInstalador.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ActualizacionFallida.h"
#include "App.h"
#include "Forms.h"
#include "MsgBox.h"
#include "Procesos.h"
#include "Traza.h"
#include "modAplicacion.h"
#include "modInicio.h"

namespace {

// The launcher's own catalogue.
constexpr int32_t kLanzador = 1;
constexpr wchar_t kTitulo[] = L"Actualización de Quenvaro";
// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr DWORD kElevacionRequerida = 740;
constexpr wchar_t kSigue[] = L"Quenvaro seguirá con la versión instalada.";
constexpr wchar_t kReintento[] = L"Lo intentará de nuevo mañana o cuando haya una versión más nueva.";
constexpr wchar_t kReinstalar[] = L"Instale Quenvaro de nuevo con su instalador (Quenvaro_Setup).";
constexpr wchar_t kSinMemoria[] =
    L"No se pudo guardar este fallo: Quenvaro intentará actualizarse de nuevo en su próximo inicio.";

void Seguir(const std::wstring& porque) {
  Traza({L"RevisarAPP", L"Sin entregar al instalador: " + porque + L"; sigue la versión instalada"});
}

// Why the shell could not start the installer, as the user reads it, and whether only a new
// install mends it: a retry would find the same file.
struct Impedimento {
  std::wstring motivo;
  bool reinstalar = false;
};

Impedimento Motivo(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {L"el archivo no existe", true};
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
    case ERROR_NO_ASSOCIATION:
      return {L"el archivo no es un programa válido", true};
    case ERROR_CANCELLED:
      return {L"no se concedieron los permisos de administrador que pide"};
    case ERROR_ACCESS_DENIED:
    case kElevacionRequerida:
    case ERROR_PRIVILEGE_NOT_HELD:
      return {L"este usuario de Windows no tiene los permisos de administrador que pide"};
    default:
      return {L"error de Windows " + std::to_wstring(error)};
  }
}

// Starts the installer copy of the program folder, which waits for this program's end; nothing
// once it runs, else why not. A start the system gave up under load is tried again, so it is not
// remembered as the day's failed update. The shell asks for the administrator's rights its manifest
// requires, in a prompt that Windows brings to the front only over its owner window.
std::optional<Impedimento> IniciarInstalador(const std::wstring& instalador, HWND dueno) {
  SHELLEXECUTEINFOW inicio{};
  inicio.cbSize = sizeof inicio;
  inicio.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  inicio.hwnd = dueno;
  inicio.lpVerb = L"open";
  inicio.lpFile = instalador.c_str();
  const std::wstring carpeta = App::Path();
  inicio.lpDirectory = carpeta.c_str();
  inicio.nShow = SW_SHOWNORMAL;
  Traza({L"RevisarAPP", L"Se inicia el instalador", instalador,
         L"ventana dueña " + std::to_wstring(reinterpret_cast<uintptr_t>(inicio.hwnd))});
  if (IniciarConShell(inicio)) return std::nullopt;
  const DWORD error = GetLastError();
  Traza({L"RevisarAPP", L"No se pudo iniciar el instalador (" + std::to_wstring(error) + L")", instalador});
  return Motivo(error);
}

// Told once: the failure is remembered for the day, so later sign-ins go on without a word.
// despues says what comes next for this version.
void Avisar(Form& ventana, int32_t version, const std::wstring& texto, const wchar_t* despues) {
  OlvidarEntregaAlInstalador(kLanzador);
  const bool recordado = RecordarActualizacionFallida(kLanzador, version);
  ventana.MsgBoxAlFrente(texto + L"\r\n\r\n" + kSigue + L" " + despues +
                             (recordado ? L"" : std::wstring(L"\r\n\r\n") + kSinMemoria),
                         vbExclamation, kTitulo);
}

// Remembers the hand-over and starts the installer, which ends the program; returns when either
// cannot be done, told in a box.
void Entregar(int32_t version, Form& ventana) {
  const std::wstring texto = std::to_wstring(version);
  // Remembered first: whatever the installer does, the next start of the day knows. Without that
  // memory an installer that never comes back would be started again at every sign-in.
  if (!RecordarEntregaAlInstalador(kLanzador, version)) {
    Seguir(L"no se pudo recordar la entrega");
    Avisar(ventana, version,
           L"Hay una versión nueva de Quenvaro (" + texto +
               L"), pero no se pudo actualizar: la configuración de Windows de este usuario no permitió guardar "
               L"que la actualización empezaba.",
           kReintento);
    return;
  }
  const std::wstring instalador = App::Path() + L"\\Instalador.exe";
  const std::optional<Impedimento> impedimento = IniciarInstalador(instalador, ventana.hWnd());
  if (!impedimento) CerrarAplicacion(true);
  Seguir(L"no se pudo iniciar el instalador");
  Avisar(ventana, version,
         L"Hay una versión nueva de Quenvaro (" + texto + L"), pero no se pudo iniciar su actualizador \"" +
             instalador + L"\": " + impedimento->motivo + L".",
         impedimento->reinstalar ? kReinstalar : kReintento);
}

}  // namespace

void EntregarAlInstalador(int32_t version, Form& ventana) {
  const std::wstring texto = std::to_wstring(version);
  if (ActualizacionFallida(kLanzador, version)) {
    Seguir(L"la actualización a la versión " + texto + L" falló hoy");
    return;
  }
  // The installer came back without the launcher at that version; its hand-over stays
  // remembered, so the next start of the day does not hand over again.
  if (SinEntregaAlInstalador) {
    Seguir(L"iniciado con " + std::wstring(kSinActualizar) + L" tras una actualización que no terminó");
    return;
  }
  if (EntregadoAlInstalador(kLanzador, version)) {
    Seguir(L"la entrega de hoy a la versión " + texto + L" no volvió");
    Avisar(ventana, version, L"La actualización de Quenvaro a la versión " + texto + L" no terminó.", kReintento);
    return;
  }
  Entregar(version, ventana);
}

void LanzadorAlDia(int32_t version) { OlvidarEntregaCumplida(kLanzador, version); }
