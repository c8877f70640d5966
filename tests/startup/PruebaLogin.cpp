/*
 * Sets up and tears down what the sign-in tests share. SetUp points the cloud settings at the
 * local cloud, opens a configuration database in the fixture's temporary folder, records the
 * launcher's files there and starts the shared cloud client; TearDown drops the company client and
 * closes the database. The other helpers record apps by name, size and SHA-256, unload the dock
 * and count trace lines.
 */
#include "PruebaLogin.h"

#include <windows.h>

#include "App.h"
#include "BaseConfig.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "Settings.h"
#include "ModuloDockVentana.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "modApps.h"
#include "modInicio.h"

namespace PruebaLogin {

void Entorno::SetUp() {
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
              NubeLocal::kActualizaciones);
  AbrirBaseConfig(programa_.Ruta());
  RegistrarLanzador();
  // Started after the settings are saved and the database opened.
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(NubeLocal::kPasarela, L"qnv");
}

void Entorno::TearDown() {
  ClienteEmpresa.reset();
  BaseConfig->Cerrar();
}

void RegistrarApp(int32_t id, const std::wstring& nombre, int32_t version, const std::wstring& carpeta) {
  const std::wstring ruta = (carpeta.empty() ? App::Path() : carpeta) + L"\\" + nombre;
  WIN32_FILE_ATTRIBUTE_DATA datos{};
  // A missing file leaves datos zeroed, so size 0 is recorded; only the low 32 bits of the size
  // are used.
  GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &datos);
  BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
                                Arreglo({Variant(id), Variant(nombre), Variant(std::to_wstring(version)),
                                         Variant(static_cast<long>(datos.nFileSizeLow)),
                                         Variant(CalcularSHA256(ruta))}));
}

void RegistrarLanzador(const std::wstring& carpeta) {
  RegistrarApp(1, L"Quenvaro.exe", NubeLocal::kVersionPrograma, carpeta);
  RegistrarApp(NubeLocal::kIdVirtual, L"virtual.dll", NubeLocal::kVersionVirtual, carpeta);
}

void CerrarDock() {
  if (!InstanciaExiste<frmLanzador>()) return;
  QuitarAppBar();
  Instancia<frmLanzador>().Unload();
}

int Contar(const std::wstring& traza, const std::wstring& linea) {
  int n = 0;
  const std::wstring buscada = L"\r\n" + linea + L"\r\n";
  // The leading CRLF lets the first line match too. With traza "a\r\nb\r\na\r\n" and linea "a",
  // texto holds "\r\na\r\n" twice, giving 2; a last line without CRLF is not counted.
  const std::wstring texto = L"\r\n" + traza;
  // Searching again from p + 1 lets neighbouring equal lines, which share a CRLF, both count.
  for (size_t p = texto.find(buscada); p != std::wstring::npos; p = texto.find(buscada, p + 1)) ++n;
  return n;
}

}  // namespace PruebaLogin
