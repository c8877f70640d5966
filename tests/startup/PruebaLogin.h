#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CarpetaTemporal.h"

// What the sign-in tests share: the program's cloud settings pointing at the local cloud, a
// local database of their own, and the launcher (the built Quenvaro.exe beside the tests)
// recorded as current app 1, so that the self-check finds it up to date.
namespace PruebaLogin {

class Entorno : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  CarpetaTemporal programa_;
};

// Records a file of carpeta (the build folder) as installed application id at that version.
void RegistrarApp(int32_t id, const std::wstring& nombre, int32_t version, const std::wstring& carpeta = L"");

// Records the launcher and its "virtual.dll" of carpeta as the cloud's catalogue of app 1
// lists them, as an installation leaves them.
void RegistrarLanzador(const std::wstring& carpeta = L"");

// Unloads the dock when it is loaded, leaving the application bar first as the shut-down does
// (Wine keeps the bar of a window that went without it, and the next dock stands beside it).
void CerrarDock();

// How many lines of a trace equal linea.
int Contar(const std::wstring& traza, const std::wstring& linea);

}  // namespace PruebaLogin
