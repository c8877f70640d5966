/*
 * Hosts a browser page for a manual download and routes every download into destino_ through its
 * own HTTPS client, never the browser's. Top-level navigations away from url_ are cancelled and
 * fetched with cInternet instead. The browser's file-download event is also cancelled and retried
 * on the pending address. A successful download sets kDescargado, and "install without it" sets
 * kSinActualizar. Either one hides the form, which ends its modal Show so that the caller reads
 * Resultado.
 */
#include "frmWeb.h"

#include <windows.h>
#include <winhttp.h>

#include "Err.h"
#include "Fecha.h"
#include "MsgBox.h"
#include "Traza.h"
#include "Variant.h"
#include "cInternet.h"

namespace {

constexpr int kPunteroEspera = 11;
constexpr int kPunteroNormal = 0;

// Host and path of an "https://" address on the standard port; false for anything else (the
// download goes through the checked TLS client only).
bool PartesDeDireccion(const std::wstring& url, std::wstring& host, std::wstring& ruta) {
  URL_COMPONENTS partes{};
  partes.dwStructSize = sizeof(partes);
  // A nonzero length with a null pointer makes WinHttpCrackUrl point into url instead of copying,
  // so the parts are taken with their lengths.
  partes.dwHostNameLength = static_cast<DWORD>(-1);
  partes.dwUrlPathLength = static_cast<DWORD>(-1);
  partes.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &partes)) return false;
  // Plain http is refused, and so is any port other than 443. An explicit ":443" still passes.
  if (partes.nScheme != INTERNET_SCHEME_HTTPS || partes.nPort != INTERNET_DEFAULT_HTTPS_PORT) return false;
  host.assign(partes.lpszHostName, partes.dwHostNameLength);
  ruta.assign(partes.lpszUrlPath, partes.dwUrlPathLength);
  if (partes.lpszExtraInfo) ruta.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
  if (ruta.empty()) ruta = L"/";
  return !host.empty();
}

}  // namespace

frmWeb::frmWeb()
    : Form({.nombre = L"frmWeb", .caption = L"Actualizacion Manual", .ancho = 683, .alto = 535,
            .borde = EstiloBorde::FijoSimple}) {
  btnInstalar.Click.Conectar([this] { btnInstalar_Click(); });
  btnDescargar.Click.Conectar([this] { DescargarConEstado(url_); });
  Navegador.BeforeNavigate2.Conectar(
      [this](IDispatch* pDisp, const std::wstring& url, long, const std::wstring&, bool& Cancel) {
        Navegador_BeforeNavigate2(pDisp, url, Cancel);
      });
  Navegador.FileDownload.Conectar([this](bool, bool& Cancel) { DescargarConRespaldo(Cancel); });
  Navegador.NewWindow2.Conectar([](bool&) { Traza({L"Navegador_NewWindow2"}); });
  Navegador.DownloadBegin.Conectar([] { Traza({L"Descarga iniciada: " + Format(Variant(Now()), L"yyyy-mm-dd hh:nn:ss")}); });
  Navegador.DownloadComplete.Conectar([] { Traza({L"Descarga completada: " + Format(Variant(Now()), L"yyyy-mm-dd hh:nn:ss")}); });
  Navegador.Listo.Conectar([this] {
    // When the page is ready and nothing has loaded yet, it goes to url_.
    if (Navegador.LocationURL().empty()) Navegador.Navigate(url_);
  });
}

void frmWeb::Navegador_BeforeNavigate2(IDispatch* pDisp, const std::wstring& url, bool& Cancel) {
  // The start address loads normally, and frame navigations pass at the next check.
  if (url == url_) return;
  if (!Navegador.EsPrincipal(pDisp)) return;
  Traza({L"Interceptado top-level: " + url});
  Cancel = true;
  // The address is kept so that a later FileDownload event can download it.
  UrlPendiente = url;
  DescargarConEstado(url);
}

bool frmWeb::DescargarConEstado(const std::wstring& url) {
  lblEstado.Caption(L"Descargando...");
  MousePointer(kPunteroEspera);
  const bool ok = DescargarWinHTTP(url);
  MousePointer(kPunteroNormal);
  if (!ok) {
    lblEstado.Caption(L"Error en la descarga");
    return false;
  }
  lblEstado.Caption(L"Descargado: " + destino_);
  resultado_ = kDescargado;
  Hide();
  return true;
}

bool frmWeb::DescargarWinHTTP(const std::wstring& url) {
  std::wstring host, ruta;
  if (!PartesDeDireccion(url, host, ruta)) {
    Traza({L"Error WinHTTP: dirección no admitida", url});
    return false;
  }
  try {
    cInternet cliente;
    cliente.Iniciar(host, L"");
    if (cliente.DescargarArchivo(ruta, destino_)) return true;
    Traza({L"HTTP Status: descarga fallida", url});
    return false;
  } catch (const ErrorVB& e) {
    Traza({L"Error WinHTTP: " + e.Description()});
    return false;
  }
}

void frmWeb::DescargarConRespaldo(bool& Cancel) {
  // Cancel is set before the empty check, so the browser's own save never runs.
  Cancel = true;
  if (UrlPendiente.empty()) return;
  Traza({L"Descargando: " + UrlPendiente});
  Traza({L"Destino: " + destino_});
  // The browser's own save is never used: a second way to the same address would bypass the
  // checked client and leave an unverified file.
  if (DescargarConEstado(UrlPendiente)) MsgBox(L"Listo: " + destino_, vbInformation);
  // The address is cleared whether or not the download succeeded.
  UrlPendiente.clear();
}

void frmWeb::btnInstalar_Click() {
  resultado_ = kSinActualizar;
  Hide();
}
