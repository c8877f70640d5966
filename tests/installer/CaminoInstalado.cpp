/*
 * Gives the installer tests the build folder, per-user install folder and desktop shortcut paths,
 * and points every cloud host setting at the local test cloud. It runs the silent setup and opens
 * its shortcut, and gathers a message box's static texts. InstalarYAbrirElAcceso uses gtest
 * ASSERTs, which return only from itself, so callers need ASSERT_NO_FATAL_FAILURE.
 */
#include "CaminoInstalado.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include "App.h"
#include "CanalLocal.h"
#include "Entorno.h"
#include "HostsNube.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Texto.h"

namespace {

// Appends each Static child's text, plus a space, to the std::wstring that datos points at. It
// returns TRUE so every child is visited.
BOOL CALLBACK JuntarTextoEstatico(HWND hija, LPARAM datos) {
  wchar_t clase[16] = {}, linea[512] = {};
  GetClassNameW(hija, clase, 16);
  // Class names compare without case; children with empty text add nothing.
  if (CompareStringOrdinal(clase, -1, L"Static", -1, TRUE) == CSTR_EQUAL && GetWindowTextW(hija, linea, 512) > 0) {
    *reinterpret_cast<std::wstring*>(datos) += std::wstring(linea) + L" ";
  }
  return TRUE;
}

}  // namespace

namespace CaminoInstalado {

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }
std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }
std::wstring AccesoEscritorio() { return Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk"; }

void ApuntarALaNubeLocal() {
  for (const HostsNube::Host& host : HostsNube::kTodos) {
    // Each key's value is its lowercased key plus ".quenvaro.test".
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, host.clave, LCase(host.clave) + L".quenvaro.test");
  }
  CanalLocal::ApuntarHost();
}

void InstalarYAbrirElAcceso() {
  ASSERT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path(), kEspera), 0);
  const HINSTANCE abierto = ShellExecuteW(nullptr, L"open", AccesoEscritorio().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value above 32 on success and 32 or less on failure.
  ASSERT_GT(reinterpret_cast<INT_PTR>(abierto), 32) << "the desktop shortcut opens";
}

std::wstring TextoDelCuadro(HWND cuadro) {
  std::wstring texto;
  EnumChildWindows(cuadro, &JuntarTextoEstatico, reinterpret_cast<LPARAM>(&texto));
  return texto;
}

}  // namespace CaminoInstalado
