// The dock's handling of the notification channel: the local cloud pushes "noti", "upda",
// "suscrito", "pong" and malformed texts over real wss; the texts reach the dock's handler
// through a window that routes the channel's notices as the dock's window does.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Apoyo.h"
#include "BaseConfig.h"
#include "CanalLocal.h"
#include "CarpetaTemporal.h"
#include "ComPrueba.h"
#include "DockPrueba.h"
#include "Forms.h"
#include "HostsNube.h"
#include "ModuloDock.h"
#include "ModuloDockCanal.h"
#include "MsgBox.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Virtualizacion.h"
#include "cWebSocket.h"
#include "frmNotificacion.h"

namespace {

constexpr int32_t kId = 5902;

class CanalDock : public testing::Test {
 protected:
  void SetUp() override {
    CanalLocal::ApuntarHost();
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
                NubeLocal::kActualizaciones);
    AbrirBaseConfig(carpeta_.Ruta());
    IniciarVirtualizacion();
    // Every message box the code under test raises is answered OK at once and its text kept in
    // mensajes_, so no box blocks the test and a test can assert that none was shown.
    EstablecerGuionMsgBox([this](const MensajeMostrado& m) {
      mensajes_.push_back(m.texto);
      return vbOK;
    });
    dock_ = std::make_unique<DockPrueba>(kId, carpeta_.Ruta());
    cliente_.Inicializar();
    // Each text the client receives goes to the dock's own handler, WS_Mensaje, and then bumps
    // manejados_, the count that Empujar waits on.
    mensaje_ = cliente_.Mensaje.Conectar([this](const std::wstring& t) {
      WS_Mensaje(*dock_, t);
      ++manejados_;
    });
    cliente_.Iniciar(CanalLocal::kHost, enrutador_.hwnd());
    // An assertion in SetUp ends the test before its body when the channel does not open.
    ASSERT_TRUE(CanalLocal::Abrir(cliente_, canal_));
  }
  void TearDown() override {
    // The toast form is unloaded when a test made one, so a later test does not count toasts left
    // over from this one.
    if (InstanciaExiste<frmNotificacion>()) Instancia<frmNotificacion>().Unload();
    EstablecerGuionMsgBox(nullptr);
  }

  // Pushes a text and waits until the dock has handled it.
  void Empujar(const std::wstring& texto) {
    const int antes = manejados_;
    std::wstring json;
    // Quotes are escaped so the text fits inside the JSON string the local cloud receives:
    // {"Tipo":"pong"} is sent as {\"Tipo\":\"pong\"}.
    for (wchar_t c : texto) json += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    CanalLocal::Empujar(canal_, L"\"tipo\":\"texto\",\"texto\":\"" + json + L"\"");
    // Messages are pumped, for at most 20 s, because the text reaches the handler only through the
    // router window's messages.
    ASSERT_TRUE(PruebaVentanas::BombearHasta([&] { return manejados_ > antes; }, 20000));
  }

  // Zero when no toast form exists.
  size_t Toasts() { return InstanciaExiste<frmNotificacion>() ? Instancia<frmNotificacion>().NumNotif() : 0; }

  const std::wstring canal_ = NombreUnico(L"dock");
  ComPrueba::Turno turno_;
  CarpetaTemporal carpeta_;
  std::unique_ptr<DockPrueba> dock_;
  cWebSocket cliente_;
  // The router window is given a function that returns the client rather than the client itself.
  CanalLocal::VentanaCanal enrutador_{[this] { return &cliente_; }};
  Conexion mensaje_;
  int manejados_ = 0;
  std::vector<std::wstring> mensajes_;
};

TEST_F(CanalDock, NotificationsBecomeToastsAndOtherTypesShowNothing) {
  // These cover a pong, a subscription, a JSON array, an object with no Tipo, text that is not
  // JSON and an unknown type; none of them may add a toast.
  for (const wchar_t* nada : {L"{\"Tipo\":\"pong\"}", L"{\"Tipo\":\"suscrito\",\"temas\":[\"aduana\",7]}", L"[1,2]",
                              L"{\"titulo\":\"sin tipo\"}", L"no es JSON", L"{\"Tipo\":\"otro\"}"}) {
    Empujar(nada);
    EXPECT_EQ(Toasts(), 0u) << Estrecho(nada);
  }

  Empujar(L"{\"Tipo\":\"noti\",\"titulo\":\"Declaración aceptada\",\"mensaje\":\"DIAN aceptó la 1234\"}");
  ASSERT_EQ(Toasts(), 1u);
  EXPECT_EQ(Instancia<frmNotificacion>().Notificacion(0).Titulo, L"Declaración aceptada");
  EXPECT_EQ(Instancia<frmNotificacion>().Notificacion(0).Detalle, L"DIAN aceptó la 1234");

  // An upper-case "NOTI" still makes a toast, and a notice with no "mensaje" gives an empty
  // detail.
  Empujar(L"{\"Tipo\":\"NOTI\",\"titulo\":\"Solo título\"}");
  ASSERT_EQ(Toasts(), 2u);
  EXPECT_EQ(Instancia<frmNotificacion>().Notificacion(1).Detalle, L"");
  EXPECT_TRUE(mensajes_.empty());
}

TEST_F(CanalDock, UpdateOrderChecksTheModuleItNames) {
  NubeLocal::PublicarModPrueba(kId, 1);
  // The id is given as text, as a number that names no item, as a value too large, as a fraction,
  // or not at all.
  for (const wchar_t* malo : {L"{\"Tipo\":\"upda\",\"id\":\"cero\"}", L"{\"Tipo\":\"upda\",\"id\":7}",
                              L"{\"Tipo\":\"upda\",\"id\":1e12}", L"{\"Tipo\":\"upda\",\"id\":0.5}",
                              L"{\"Tipo\":\"upda\"}"}) {
    Empujar(malo);
  }
  // The log of requests to "/5902/l" holds no "metodo", so none of the bad orders reached the
  // update host.
  EXPECT_EQ(NubeLocal::Registro(L"/" + std::to_wstring(kId) + L"/l").find(L"\"metodo\""), std::wstring::npos)
      << "an order that names no module item checks nothing";

  // Id 0 is the only order expected to install and start the published module.
  Empujar(L"{\"Tipo\":\"upda\",\"id\":0}");

  EXPECT_TRUE(dock_->EsperarListo(30000)) << "the module was installed and started";
  EXPECT_TRUE(mensajes_.empty());
}

}  // namespace
