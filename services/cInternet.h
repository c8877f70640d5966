#pragma once

#include <windows.h>
#include <winhttp.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Collection.h"
#include "Dictionary.h"
#include "Evento.h"
#include "SenalDeVida.h"
#include "Variant.h"

class Intercambio;

// The HTTPS client of both programs: one instance is bound to one host (port 443, TLS) and
// one request path. Each request returns when it has ended, and its blocking work runs on a
// thread of its own meanwhile, so the caller's windows keep answering (see Intercambio); one
// that goes kPlazoRedMs without a sign of life fails as a WinHTTP time-out does. Failures come
// back as results ("ERROR: ..." texts, false, empty values); only Conectar raises. A client held
// by a shared pointer holds itself while a request waits: the one who replaces it meanwhile (a
// user switch) does not free it under its request.
class cInternet : public std::enable_shared_from_this<cInternet> {
 public:
  cInternet() = default;
  ~cInternet() { Terminar(); }
  cInternet(const cInternet&) = delete;
  cInternet& operator=(const cInternet&) = delete;

  // Connects to Host when it is not empty, then keeps Ruta when it is not empty.
  void Iniciar(const std::wstring& host, const std::wstring& ruta);
  // Opens the session (with the user's proxy) and the connection to Host, port 443; raises
  // 0x80040001 or 0x80040002 (source "cInternet") when it cannot.
  void Conectar(const std::wstring& host);

  // GET of a JSON document: its object, or a new empty Dictionary when the reply is not a
  // JSON object (an array, an error text, a page). Estado receives the HTTP status.
  std::shared_ptr<Dictionary> ObtenerJson(const std::wstring& ruta, long& estado, const std::wstring& cabeceras = L"");

  std::wstring EnviarPost(const std::wstring& ruta, const std::wstring& cuerpo, long& estado,
                          const std::wstring& cabeceras = L"");
  std::wstring EnviarPut(const std::wstring& ruta, const std::wstring& cuerpo, long& estado,
                         const std::wstring& cabeceras = L"");
  std::wstring EnviarDelete(const std::wstring& ruta, long& estado);

  // Runs one gateway action (or SQL text) with its parameters; true when a table came back,
  // with Filas replaced by its rows (each a Collection keyed by column name).
  bool Consultar(const std::wstring& q, std::shared_ptr<Collection>& filas, const std::vector<Variant>& parametros = {});
  // The same request with a body written by hand; Texto receives the reply; true on status 200.
  bool ConsultarTexto(const std::wstring& q, std::wstring& texto, const std::vector<Variant>& parametros = {});

  // Streams Ruta into Destino; true when the whole body arrived. IndiceModulo >= 1 reports to
  // that dock module's progress (through the program's hook) instead of raising the events.
  bool DescargarArchivo(const std::wstring& ruta, const std::wstring& destino, const std::wstring& cabeceras = L"",
                        short indiceModulo = 0);

  // Undoes the backslash escapes of a reply body (applied to every reply).
  static std::wstring DesescaparTexto(const std::wstring& texto);
  // True when the JSON reader reads Texto without an error into an object or array.
  static bool EsJsonValido(const std::wstring& texto);

  // True when the last request or download failed because the host stopped answering (its
  // deadline passed), rather than with an answer or an error of its own.
  bool SinRespuesta() const { return sinRespuesta_; }
  // Ends the request or download this client waits for now, at once, as a failure (a download
  // as one its Progreso cancelled): for a user's Cancel while the host says nothing.
  void Cancelar() { cancelado_ = true; }

  const std::wstring& Host() const { return host_; }
  const std::wstring& Ruta() const { return ruta_; }

  // Raised after each piece written by DescargarArchivo: bytes so far, announced total (-1:
  // none), percentage (-1 without a total) and Cancelar, which a handler sets to stop.
  Evento<long&, long&, short&, bool&> Progreso;
  // Raised once when a download that reports through the events ends; Mensaje is empty on success.
  Evento<bool&, std::wstring&> DescargaTerminada;

 private:
  struct CerrarManejador {
    void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
  };
  using Manejador = std::unique_ptr<void, CerrarManejador>;

  void Terminar();
  Manejador AbrirSesion();
  std::wstring EnviarSolicitud(const std::wstring& metodo, const std::wstring& ruta, const std::wstring& cuerpo,
                               const std::wstring& cabecerasExtra, long& estado);
  // Ruta's whole address, for the trace.
  std::wstring Direccion(const std::wstring& ruta) const;
  std::wstring ArmarCabeceras(const std::wstring& cuerpo, const std::wstring& cabecerasExtra) const;
  // Cierre: whether the body, as it came, ends in a quote that no backslash escapes.
  static std::wstring LeerRespuesta(Intercambio& intercambio, long& estado, bool& cierre);
  static std::wstring Utf8ATexto(const char* bytes, long largo);

  Manejador hSesion_;
  Manejador hConexion_;
  std::wstring host_;
  std::wstring ruta_;
  bool sinRespuesta_ = false;
  bool cancelado_ = false;
  // The last reply's body ended in its own closing quote, not in an escaped one.
  bool cierreCrudo_ = false;
  SenalDeVida vida_;
};

// Where cInternet meets the program: the dock shows a module's download progress, and the
// gateway's database errors go to a message box. The installer links cInternet without the
// dock, so both go through hooks that the program may set.
namespace GanchosInternet {

using ProgresoModulo = std::function<void(short indice, short porcentaje)>;
using ErrorBaseDatos = std::function<void(const std::wstring& mensaje)>;

// Default: nothing is shown.
void EstablecerProgresoModulo(ProgresoModulo gancho);
// Default: a critical message box titled "Error en base de datos".
void EstablecerErrorBaseDatos(ErrorBaseDatos gancho);

void MostrarProgresoModulo(short indice, short porcentaje);
void MostrarErrorBaseDatos(const std::wstring& mensaje);

}  // namespace GanchosInternet
