// A working day through the built Quenvaro.exe, driven from this process: sign in, open the
// test work module from its dock item, a notification from the channel, an update order for
// the module, and leaving through the dock's menu; and a module whose Spanish file name the code
// pages lack, installed and opened from its item.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "BaseConfig.h"
#include "CanalLocal.h"
#include "CarpetaTemporal.h"
#include "ClaveRecordada.h"
#include "ComPrueba.h"
#include "DockPrueba.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Quenvaro.h"
#include "modApps.h"

namespace {

constexpr DWORD kEspera = 60000;

TEST(QuenvaroModulos, WorkingDayWithTheTestModule) {
  ComPrueba::Turno turno;
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"dia");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = 5960;
  NubeLocal::PublicarModPruebaPara(id, 1, idUsuario);
  q.Preparar(usuario, L"clave123");

  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";

  // The card of the module's item (once the dock has loaded its items), then a click on it.
  const HWND tarjeta = q.EsperarTarjeta(0);
  ASSERT_TRUE(tarjeta);
  PruebaVentanas::GuardarCaptura(tarjeta, L"quenvaro_tarjeta");
  PruebaVentanas::GuardarCaptura(q.Dock(), L"quenvaro_dock");
  q.Pulsar(0);
  const std::wstring cmd = L"RECIBIDO CMD|ModPrueba|0|" + std::to_wstring(idUsuario) + L"|7|2|0";
  ASSERT_TRUE(EsperarEnLog(q.Carpeta(), cmd, kEspera)) << Estrecho(LogModPrueba(q.Carpeta()));
  const std::wstring log = LogModPrueba(q.Carpeta());
  EXPECT_NE(log.find(L"/dock=" + std::to_wstring(reinterpret_cast<UINT_PTR>(q.Dock())) + L" /wx="), std::wstring::npos)
      << Estrecho(log);

  // A notification becomes a toast; a second one stacks on it.
  ASSERT_TRUE(q.EsperarCanal(kEspera));
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"noti\\\",\\\"titulo\\\":\\\"Declaración aceptada\\\",\\\"mensaje\\\":\\\"DIAN aceptó la 1234\\\"}\"");
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"noti\\\",\\\"titulo\\\":\\\"Tarifa nueva\\\",\\\"mensaje\\\":\\\"Arancel 2027\\\"}\"");
  const HWND toasts = q.EsperarVentana([](const RECT& r) { return r.right - r.left == 300 && r.bottom - r.top == 206; },
                                       20000);
  ASSERT_TRUE(toasts) << "two stacked toasts";
  EXPECT_TRUE(PruebaVentanas::BombearHasta([&] { return Quenvaro::ToastEnSuSitio(toasts); }, 20000)) << "the slide ends";
  PruebaVentanas::GuardarCaptura(toasts, L"quenvaro_toasts");

  // An update order for the running module: asked, closed, updated, started again.
  NubeLocal::PublicarModPruebaPara(id, 2, idUsuario);
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"upda\\\",\\\"id\\\":0}\"");
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the update question";
  ASSERT_TRUE(EsperarEnLog(q.Carpeta(), L"VERSION 2", kEspera)) << Estrecho(LogModPrueba(q.Carpeta()));
  EXPECT_TRUE(EsperarEnLog(q.Carpeta(), L"RECIBIDO CLOSE|", 0));
  const bool vistos = PruebaVentanas::BombearHasta([&] {
    const std::wstring t = LogModPrueba(q.Carpeta());
    return t.find(cmd, t.find(L"VERSION 2")) != std::wstring::npos;
  }, kEspera);
  EXPECT_TRUE(vistos) << "the new version announced itself and got the session";

  // Leaving through the dock's menu ends the launcher and the module.
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the exit question";
  EXPECT_TRUE(q.Termino(kEspera));
  EXPECT_TRUE(EsperarSinModPrueba(kEspera));
  const std::wstring fin = LogModPrueba(q.Carpeta());
  const size_t aviso = fin.rfind(L"DOCKCLOSING");
  ASSERT_NE(aviso, std::wstring::npos) << Estrecho(fin);
  EXPECT_LT(aviso, fin.rfind(L"RECIBIDO CLOSING|")) << "the notice first, then CLOSING|";
  EXPECT_LT(fin.rfind(L"RECIBIDO CLOSING|"), fin.rfind(L"FIN"));
}

// A module whose file name holds letters outside the OEM and ANSI code pages (a Spanish name
// with "ñ", "€" and "ő") installs from its dock item, opens under that whole name and gets the
// session.
TEST(QuenvaroModulos, AModuleNamedOutsideTheCodePagesInstallsAndOpens) {
  ComPrueba::Turno turno;
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"nombre");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = NubeLocal::IdsPropios(2);
  const std::wstring modulo = L"Facturaci\u00f3n_\u00f1\u20ac\u0151";
  NubeLocal::PublicarModPruebaPara(id, 1, idUsuario, modulo + L".exe");
  q.Preparar(usuario, L"clave123");

  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarTarjeta(0)) << "the dock loaded its items";
  q.Pulsar(0);
  const std::wstring cmd = L"RECIBIDO CMD|" + modulo + L"|0|" + std::to_wstring(idUsuario) + L"|7|2|0";
  ASSERT_TRUE(EsperarEnLog(q.Carpeta(), cmd, kEspera, modulo)) << Estrecho(LogModPrueba(q.Carpeta(), modulo));
  EXPECT_TRUE(ExisteRuta(q.Carpeta() + L"\\" + modulo + L".exe")) << "installed under its whole name";
  PruebaVentanas::GuardarCaptura(q.Dock(), L"quenvaro_modulo_nombre_fuera_de_paginas");

  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, kEspera)) << "the exit question";
  EXPECT_TRUE(q.Termino(kEspera));
}

}  // namespace
