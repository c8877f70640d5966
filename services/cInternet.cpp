// cInternet: the WinHTTP session with the user's proxy, the connection and the one routine
// through which every request but file downloads passes.
#include "cInternet.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "Err.h"
#include "Intercambio.h"
#include "MsgBox.h"
#include "SesionProxy.h"
#include "Texto.h"
#include "Traza.h"

namespace {

// The User-Agent of every session this client opens.
constexpr wchar_t kAgenteHttp[] = L"dunek-AWS/1.0";
// Raised by Conectar when the session or the connection cannot be opened.
constexpr long kErrorSesion = static_cast<long>(0x80040001);
constexpr long kErrorConexion = static_cast<long>(0x80040002);

bool EsHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// A last quote that an odd run of backslashes escapes is a character of the text, not its end.
bool TerminaEnComilla(const std::vector<char>& cuerpo) {
  if (cuerpo.empty() || cuerpo.back() != '"') return false;
  size_t barras = 0;
  // Counts the backslashes right before the final quote. With ...\" there is one, so the result is
  // false; with ...\\" there are two, the backslash is itself escaped, and the result is true.
  for (auto it = cuerpo.rbegin() + 1; it != cuerpo.rend() && *it == '\\'; ++it) ++barras;
  return barras % 2 == 0;
}

// The last two decimal digits, zero-padded: 7 gives "07" and 123 gives "23".
std::wstring DosDigitos(int n) { return {static_cast<wchar_t>(L'0' + n / 10 % 10), static_cast<wchar_t>(L'0' + n % 10)}; }

// Built on first call, so the hook exists whenever a setter or a Mostrar function first reaches
// it.
GanchosInternet::ProgresoModulo& GanchoProgreso() {
  static GanchosInternet::ProgresoModulo gancho;
  return gancho;
}

GanchosInternet::ErrorBaseDatos& GanchoErrorBaseDatos() {
  static GanchosInternet::ErrorBaseDatos gancho;
  return gancho;
}

}  // namespace

// An empty host keeps the current connection; an empty path keeps the previous one.
void cInternet::Iniciar(const std::wstring& host, const std::wstring& ruta) {
  if (!host.empty()) Conectar(host);
  if (!ruta.empty()) ruta_ = ruta;
}

void cInternet::Conectar(const std::wstring& host) {
  host_ = host;
  // The connection is closed before the session it was opened from is replaced.
  hConexion_.reset();
  hSesion_ = AbrirSesion();
  if (!hSesion_) Err::Raise(kErrorSesion, L"cInternet", L"No se pudo abrir sesión WinHTTP");
  // Always port 443; TLS is asked for on each request through WINHTTP_FLAG_SECURE.
  hConexion_.reset(WinHttpConnect(hSesion_.get(), host_.c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
  if (!hConexion_) Err::Raise(kErrorConexion, L"cInternet", L"No se pudo conectar a: " + host);
}

std::wstring cInternet::EnviarPost(const std::wstring& ruta, const std::wstring& cuerpo, long& estado,
                                   const std::wstring& cabeceras) {
  return EnviarSolicitud(L"POST", ruta, cuerpo, cabeceras, estado);
}

std::wstring cInternet::EnviarPut(const std::wstring& ruta, const std::wstring& cuerpo, long& estado,
                                  const std::wstring& cabeceras) {
  return EnviarSolicitud(L"PUT", ruta, cuerpo, cabeceras, estado);
}

std::wstring cInternet::EnviarDelete(const std::wstring& ruta, long& estado) {
  return EnviarSolicitud(L"DELETE", ruta, L"", L"", estado);
}

std::wstring cInternet::DesescaparTexto(const std::wstring& texto) {
  // An escaped backslash waits as U+0001 while the other escapes are undone.
  const std::wstring kMarca(1, L'\x0001');
  std::wstring t = Replace(texto, L"\\r\\n", L"\r\n");
  t = Replace(t, L"\\n", L"\r\n");
  t = Replace(t, L"\\r", L"");
  t = Replace(t, L"\\t", L"\t");
  t = Replace(t, L"\\\\", kMarca);
  t = Replace(t, L"\\'", L"'");
  t = Replace(t, L"\\\"", L"\"");

  std::wstring r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    if (t[i] == L'\\' && i + 5 < t.size() && (t[i + 1] == L'u' || t[i + 1] == L'U') && EsHex(t[i + 2]) &&
        EsHex(t[i + 3]) && EsHex(t[i + 4]) && EsHex(t[i + 5])) {
      r.push_back(static_cast<wchar_t>(std::wcstoul(t.substr(i + 2, 4).c_str(), nullptr, 16)));
      i += 6;
    } else {
      r.push_back(t[i++]);
    }
  }
  return Replace(r, kMarca, L"\\");
}

void cInternet::Terminar() {
  hConexion_.reset();
  hSesion_.reset();
}

std::wstring cInternet::Direccion(const std::wstring& ruta) const {
  return L"https://" + host_ + (ruta.starts_with(L"/") ? L"" : L"/") + ruta;
}

cInternet::Manejador cInternet::AbrirSesion() {
  return Manejador(AbrirSesionSegunProxy(kAgenteHttp, L"https://" + host_, L"cInternet"));
}

std::wstring cInternet::EnviarSolicitud(const std::wstring& metodo, const std::wstring& ruta,
                                        const std::wstring& cuerpo, const std::wstring& cabecerasExtra,
                                        long& estado) {
  // Keeps this client alive through the wait when a shared pointer owns it; lock yields null when
  // none does.
  const std::shared_ptr<cInternet> sosten = weak_from_this().lock();
  // Taken before the exchange and checked by Comprobar once it returns, before any member is
  // written again.
  const SenalDeVida::Testigo vivo = vida_.Antes();
  // Both flags are reset on every request, so SinRespuesta reports only this one, and a Cancelar
  // made before the call has no effect.
  sinRespuesta_ = false;
  cancelado_ = false;
  Manejador solicitud(WinHttpOpenRequest(hConexion_.get(), metodo.c_str(), ruta.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!solicitud) return L"ERROR: WinHttpOpenRequest falló";

  const std::wstring cabeceras = ArmarCabeceras(cuerpo, cabecerasExtra);
  // A length of -1 lets WinHTTP find the end of the headers at the terminator.
  WinHttpAddRequestHeaders(solicitud.get(), cabeceras.c_str(), static_cast<DWORD>(-1L), WINHTTP_ADDREQ_FLAG_ADD);

  // After release this function no longer closes the handle. Intercambio receives it together with
  // the UTF-8 body, the trace label and the flag that Cancelar sets.
  Intercambio intercambio(solicitud.release(), TextoAUtf8(cuerpo), metodo + L" " + Direccion(ruta), cancelado_);
  const std::wstring respuesta = LeerRespuesta(intercambio, estado, cierreCrudo_);
  vivo.Comprobar(L"cInternet");
  sinRespuesta_ = intercambio.SinRespuesta();
  return respuesta;
}

std::wstring cInternet::ArmarCabeceras(const std::wstring& cuerpo, const std::wstring& cabecerasExtra) const {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::wstring c = L"Host: " + host_ + L"\r\n";
  c += L"X-Amz-Date: " + std::to_wstring(t.wYear) + DosDigitos(t.wMonth) + DosDigitos(t.wDay) + L"T" +
       DosDigitos(t.wHour) + DosDigitos(t.wMinute) + DosDigitos(t.wSecond) + L"Z\r\n";
  // The length is counted in UTF-8 bytes, as sent: "ñ" counts 2.
  const size_t n = TextoAUtf8(cuerpo).size();
  // An empty body gets neither Content-Type nor Content-Length.
  if (n >= 1) {
    c += L"Content-Type: application/json; charset=utf-8\r\n";
    c += L"Content-Length: " + std::to_wstring(n) + L"\r\n";
  }
  // The extra headers get their own closing CRLF.
  if (!cabecerasExtra.empty()) c += cabecerasExtra + L"\r\n";
  return c;
}

// The status and the whole body as text. A body that does not end whole is a failed request,
// as one with no answer is, never a shorter answer: the status is 0 and the text an error.
std::wstring cInternet::LeerRespuesta(Intercambio& intercambio, long& estado, bool& cierre) {
  cierre = false;
  // With no response at all, estado is left as the caller passed it and the text names the step
  // that failed.
  if (!intercambio.Respuesta()) {
    if (intercambio.FalloEn() == Intercambio::Paso::Envio) {
      return L"ERROR: WinHttpSendRequest falló (" + std::to_wstring(intercambio.Codigo()) + L")";
    }
    return L"ERROR: WinHttpReceiveResponse falló";
  }
  estado = static_cast<long>(intercambio.Estado());
  std::vector<char> cuerpo;
  std::vector<char> pieza;
  for (;;) {
    if (!intercambio.Leer(pieza)) {
      // The status already stored is zeroed, so a 200 whose body is cut never reads as success.
      estado = 0;
      if (intercambio.SinRespuesta()) return L"ERROR: lectura sin respuesta (" + std::to_wstring(intercambio.Codigo()) + L")";
      return L"ERROR: respuesta incompleta (" + std::to_wstring(intercambio.Codigo()) + L")";
    }
    // An empty piece marks the end of the body.
    if (pieza.empty()) break;
    cuerpo.insert(cuerpo.end(), pieza.begin(), pieza.end());
  }
  // An empty body returns empty text and leaves cierre false.
  if (cuerpo.empty()) return L"";
  cierre = TerminaEnComilla(cuerpo);
  return DesescaparTexto(Utf8ATexto(cuerpo.data(), static_cast<long>(cuerpo.size())));
}

std::wstring cInternet::Utf8ATexto(const char* bytes, long largo) {
  // Zero or a negative length gives empty text without reading the bytes.
  if (largo <= 0) return L"";
  return ::Utf8ATexto(std::string_view(bytes, static_cast<size_t>(largo)));
}

namespace GanchosInternet {

// Setting an empty function brings back the default behaviour, because both Mostrar functions test
// the hook before calling it.
void EstablecerProgresoModulo(ProgresoModulo gancho) { GanchoProgreso() = std::move(gancho); }

void EstablecerErrorBaseDatos(ErrorBaseDatos gancho) { GanchoErrorBaseDatos() = std::move(gancho); }

void MostrarProgresoModulo(short indice, short porcentaje) {
  if (GanchoProgreso()) GanchoProgreso()(indice, porcentaje);
}

void MostrarErrorBaseDatos(const std::wstring& mensaje) {
  // A hook that is set replaces the message box entirely.
  if (GanchoErrorBaseDatos()) {
    GanchoErrorBaseDatos()(mensaje);
    return;
  }
  MsgBox(mensaje, vbCritical | vbOKOnly, L"Error en base de datos");
}

}  // namespace GanchosInternet
