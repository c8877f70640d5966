/*
 * Helpers for tests of the notification channel against the local cloud. They point the host
 * setting at it, send orders and read a channel's log through the cloud's control endpoint, and
 * open a client and pump messages until its upgrade settles. VentanaCanal is a message-only window
 * that routes the client's WM_WS_* notices and timers to whichever cWebSocket its callback returns
 * for that message. A client must be started with that window's handle for its notices to arrive
 * there.
 */
#include "CanalLocal.h"

#include <stdexcept>
#include <utility>

#include "CarpetaTemporal.h"
#include "Collection.h"
#include "Dictionary.h"
#include "HostsNube.h"
#include "JSONConverter.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "cWebSocket.h"
#include "Settings.h"
#include "Texto.h"
#include "cInternet.h"

namespace CanalLocal {

// Writes kHost under the channel's key in the cloud hosts section.
void ApuntarHost() { SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kCanal.clave, kHost); }

std::wstring Cabecera(const std::wstring& canal) { return L"X-Canal: " + canal; }

void Empujar(const std::wstring& canal, const std::wstring& miembros) {
  cInternet c;
  c.Iniciar(NubeLocal::kControl, L"");
  long estado = 0;
  const std::wstring r = c.EnviarPost(
      L"/canal/empujar", L"{\"canal\":\"" + canal + L"\"," + NubeLocal::MiembroDelDueno() + miembros + L"}", estado);
  // Any status other than 200 throws, carrying the reply's body.
  if (estado != 200) throw std::runtime_error("la nube local no empujó: " + TextoAUtf8(r));
}

Registro LeerRegistro(const std::wstring& canal) {
  // Read as a file, so the JSON arrives exactly as sent (no reply un-escaping).
  CarpetaTemporal carpeta;
  cInternet c;
  c.Iniciar(NubeLocal::kControl, L"");
  // The file is read before carpeta goes out of scope.
  if (!c.DescargarArchivo(L"/canal/registro?canal=" + canal, carpeta / L"registro.json")) {
    throw std::runtime_error("la nube local no dio el registro del canal");
  }
  const std::vector<char> bytes = LeerArchivo(carpeta / L"registro.json");
  // The bytes are decoded as UTF-8, then parsed as JSON.
  auto d = std::dynamic_pointer_cast<Dictionary>(JSONConverter::LeerJson(Utf8ATexto({bytes.data(), bytes.size()})));
  Registro r;
  r.conexiones = CLng(d->Item(L"conexiones"));
  r.abiertas = CLng(d->Item(L"abiertas"));
  auto recibidos = d->Item(L"recibidos").Como<Collection>();
  // Collection items are numbered from 1.
  for (long i = 1; i <= recibidos->Count(); ++i) r.recibidos.push_back(CStr(recibidos->Item(i)));
  auto cierres = d->Item(L"cierres").Como<Collection>();
  for (long i = 1; i <= cierres->Count(); ++i) r.cierres.push_back(CLng(cierres->Item(i)));
  return r;
}

bool Esperar(const std::function<bool()>& listo, DWORD ms) {
  const ULONGLONG fin = GetTickCount64() + ms;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (listo()) return true;
    // Checked after listo, so with ms 0 listo is still asked once.
    if (GetTickCount64() >= fin) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool Abrir(cWebSocket& cliente, const std::wstring& canal) {
  bool conectado = false;
  bool fallo = false;
  const ConexionConAmbito alConectar = cliente.Conectado.Conectar([&conectado] { conectado = true; });
  // The flags are captured by reference and read only inside this call.
  const ConexionConAmbito alFallar = cliente.Error.Conectar([&fallo](long, const std::wstring&) { fallo = true; });
  if (!cliente.Conectar(kRuta, Cabecera(canal))) return false;
  // The client ends the upgrade itself by its deadline.
  Esperar([&] { return conectado || fallo; }, kPlazoRedMs + 10000);
  return conectado && !fallo;
}

std::wstring TextoGrande(long largo) {
  std::wstring texto;
  // Each piece is 6 UTF-8 bytes ('a' 1, 'ñ' 2, '—' 3). For largo 20, three pieces give 18 bytes
  // and two 'b' make 20.
  for (long i = 0; i < largo / 6; ++i) texto += L"a\u00f1\u2014";
  return texto + std::wstring(largo - (largo / 6) * 6, L'b');
}

VentanaCanal::VentanaCanal(std::function<cWebSocket*()> actual) : actual_(std::move(actual)) {
  WNDCLASSW clase{};
  clase.lpfnWndProc = &VentanaCanal::Procedimiento;
  clase.hInstance = GetModuleHandleW(nullptr);
  clase.lpszClassName = L"PruebaCanal";
  // A second registration of the same class fails, but the class already exists, so window
  // creation still works.
  RegisterClassW(&clase);
  // HWND_MESSAGE as parent makes a message-only window, never shown.
  hwnd_ = CreateWindowExW(0, clase.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, clase.hInstance, nullptr);
  // Messages sent before this line find no pointer and go to DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

VentanaCanal::~VentanaCanal() { DestroyWindow(hwnd_); }

LRESULT CALLBACK VentanaCanal::Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* v = reinterpret_cast<VentanaCanal*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // actual_ is asked on each message, so a replaced client gets the notices that follow.
  cWebSocket* c = v ? v->actual_() : nullptr;
  if (c && msg == WM_WS_CONECTADO) return c->AvisarConectado(lp), 0;
  if (c && msg == WM_WS_MENSAJE) return c->TomarMensaje(wp, lp), 0;
  if (c && msg == WM_WS_ERROR) return c->AvisarErrorHilo(static_cast<long>(wp), lp), 0;
  if (c && msg == WM_WS_CERRADO) return c->AvisarCierre(wp, lp), 0;
  // Each timer message goes to both EnviarPing and AvisarPlazo with the timer id.
  if (c && msg == WM_TIMER) return c->EnviarPing(wp), c->AvisarPlazo(wp), 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace CanalLocal
