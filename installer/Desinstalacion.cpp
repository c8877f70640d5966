// Instalacion: the uninstall.
#include <windows.h>

#include "App.h"
#include "CarpetasShell.h"
#include "Err.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "MsgBox.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"

namespace {

std::wstring SinBarraFinal(std::wstring ruta) {
  while (!ruta.empty() && ruta.back() == L'\\') ruta.pop_back();
  return ruta;
}

void BorrarAccesos(const std::wstring& nombre) {
  try {
    const std::wstring escritorio = AccesoEscritorio(nombre);
    if (ExisteArchivo(escritorio)) DeleteFileW(escritorio.c_str());
    const std::wstring programas = AccesoProgramas(nombre);
    if (ExisteArchivo(programas)) DeleteFileW(programas.c_str());
    const std::wstring carpeta = CarpetaProgramas() + L"\\" + nombre;
    if (ExisteCarpeta(carpeta)) RemoveDirectoryW(carpeta.c_str());
  } catch (const ErrorVB&) {
  }
}

// The folder is removed by a hidden command processor that outlives the installer: it leaves
// the folder, waits about two seconds for the installer to end, then removes it.
void BorrarCarpetaAlTerminar(const std::wstring& carpeta) {
  std::wstring linea = L"cmd.exe /c cd /d \"%TEMP%\" & ping -n 3 127.0.0.1 >nul & rd /s /q \"" + carpeta + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &inicio,
                      &info)) {
    Traza({L"Desinstalar", L"No se pudo iniciar la eliminación de la carpeta", carpeta});
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace

bool Desinstalar(const std::wstring& nombre, bool silencioso) {
  if (!CorreDesdeLaInstalacion(nombre)) {
    Traza({L"Desinstalar", L"Rechazado: el desinstalador no corre desde la carpeta de instalación", App::Path()});
    return false;
  }
  if (!silencioso && MsgBox(L"¿Desea desinstalar " + nombre + L"?", vbQuestion | vbYesNo) == vbNo) return true;
  BorrarAccesos(nombre);
  RegDeleteTreeW(HKEY_CURRENT_USER, ClaveDesinstalacion(nombre).c_str());
  const std::wstring carpeta = SinBarraFinal(App::Path());
  TerminarProcesosEnCarpeta(carpeta);
  BorrarCarpetaAlTerminar(carpeta);
  return true;
}
