#include "frmUsuarios.h"

#include <cstdint>

#include "ApoyoCuentas.h"
#include "Actividad.h"
#include "HostsNube.h"
#include "PasosCierre.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

// The agencies' list answers on the gateway host under its own path.
constexpr wchar_t kRutaAgencias[] = L"dunek";

std::wstring Clave(const wchar_t* prefijo, long posicion) { return prefijo + CStr(Variant(posicion)); }

struct Cambio {
  int32_t idUsuario;
  int16_t idEmpresa;
  std::wstring empresa;
  std::wstring usuario;
};

void CambiarDeUsuario(const Cambio& c) {
  AvisarCierreModulos();
  IdUsuario = c.idUsuario;
  IdEmpresa = c.idEmpresa;
  NombreEmpresa = c.empresa;
  NombreUsuario = c.usuario;
  // The company client follows the agency: its texts, tariffs and repeats go to the new one.
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(HostsNube::Pasarela(), CStr(Variant(IdEmpresa)));
  // An open administration window holds the old agency's rows, and its actions would now reach
  // the new agency: it closes, and the next opening reads the new user's profile.
  if (InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded()) Instancia<frmOptions>().Unload();
  if (InstanciaExiste<frmLanzador>()) Instancia<frmLanzador>().CargarModulos();
  BorrarCarpeta(L"");
}

}  // namespace

frmUsuarios::frmUsuarios()
    : Form({.nombre = L"frmQuenvaro", .ancho = 349, .alto = 190, .fuente = {L"Segoe UI", 9},
            .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoDialogo}) {
  btnLogin.Click.Conectar([this] { btnLogin_Click(); });
  btnCancel.Click.Conectar([this] { btnCancel_Click(); });
  cboAgencia.Cambio.Conectar([this] { cboAgencia_Cambio(); });
}

frmUsuarios::~frmUsuarios() = default;

void frmUsuarios::Form_Load() {
  cboAgencia.Iniciar(picAgencia, BackColor(), 12);
  cboUsuario.Iniciar(picUsuario, BackColor(), 12);
  ClienteAgencias = std::make_shared<cInternet>();
  ClienteAgencias->Iniciar(HostsNube::Pasarela(), kRutaAgencias);
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteAgencias->Consultar(L"Quenvaro_Agencias", filas);
  Agencias = std::make_shared<Collection>();
  cboAgencia.Limpiar();
  if (!ok || !filas) {
    AvisarLista(L"las agencias", false, 0);
    return;
  }
  long propia = -1;
  long i = 0;
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    int32_t agencia = 0;
    // The agency id becomes IdEmpresa, a 16-bit number.
    if (!fila || !TieneColumnas(*fila, {L"Corto"}) || !ColumnaEntera(*fila, L"ID_Cliente", agencia, 1, INT16_MAX)) {
      Traza({L"Quenvaro_Agencias: fila sin leer", fila ? CStr(Columna(*fila, L"ID_Cliente")) : L""});
      ++omitidas;
      continue;
    }
    Agencias->Add(Variant(static_cast<int16_t>(agencia)), Clave(L"a", i));
    cboAgencia.Agregar(CStr(Columna(*fila, L"Corto")));
    if (agencia == IdEmpresa) propia = i;
    ++i;
  }
  AvisarLista(L"las agencias", true, omitidas);
  if (propia >= 0) cboAgencia.Indice(propia);
}

void frmUsuarios::cboAgencia_Cambio() {
  const long i = cboAgencia.Indice();
  if (i < 0 || !Agencias || !Agencias->ContieneClave(Clave(L"a", i))) return;
  const int16_t agencia = CInt(Agencias->Item(Clave(L"a", i)));
  if (agencia == AgenciaCargada && cboUsuario.Cantidad() > 0) return;
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteNube && ClienteNube->Consultar(L"Usuario_Listar_QNV", filas, {Variant(agencia)});
  AgenciaCargada = agencia;
  cboUsuario.Limpiar();
  UsuariosAgencia = std::make_shared<Collection>();
  if (!ok || !filas) {
    AvisarLista(L"los usuarios de la agencia", false, 0);
    return;
  }
  long n = 0;
  long omitidas = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    int32_t id = 0;
    if (!fila || !TieneColumnas(*fila, {L"Nombre"}) || !ColumnaEntera(*fila, L"ID_Usuario", id, 1, INT32_MAX)) {
      Traza({L"Usuario_Listar_QNV: fila sin leer", fila ? CStr(Columna(*fila, L"ID_Usuario")) : L""});
      ++omitidas;
      continue;
    }
    const std::wstring nombre = CStr(Columna(*fila, L"Nombre"));
    cboUsuario.Agregar(nombre + L": " + std::to_wstring(id));
    auto usuario = std::make_shared<Collection>();
    usuario->Add(Variant(static_cast<int32_t>(id)), L"ID_Usuario");
    usuario->Add(Variant(nombre), L"Nombre");
    UsuariosAgencia->Add(Variant(usuario), Clave(L"u", n++));
  }
  AvisarLista(L"los usuarios de la agencia", true, omitidas);
}

void frmUsuarios::btnLogin_Click() {
  const std::wstring clave = Clave(L"u", cboUsuario.Indice());
  const std::wstring claveAgencia = Clave(L"a", cboAgencia.Indice());
  if (!UsuariosAgencia || cboUsuario.Indice() < 0 || !UsuariosAgencia->ContieneClave(clave) || !Agencias ||
      !Agencias->ContieneClave(claveAgencia))
    return;
  const auto fila = UsuariosAgencia->Item(clave).Como<Collection>();
  const Cambio cambio{CLng(fila->Item(L"ID_Usuario")), CInt(Agencias->Item(claveAgencia)), cboAgencia.Texto(),
                      CStr(fila->Item(L"Nombre"))};
  // The window goes first: the switch runs to its end, whatever is closed meanwhile. Chosen
  // during another window's wait, the switch comes once that wait is over: the waiting handler
  // keeps the session, the clients and the dock's tables it started with. Until it has run,
  // nothing opens on the session half switched.
  Unload();
  Formularios::CambiarDeSesion(
      {L"Se está cambiando de usuario. Espere a que termine e intente nuevamente.", L"Cambiar Usuario"},
      [cambio] { CambiarDeUsuario(cambio); });
}

void frmUsuarios::btnCancel_Click() { Unload(); }
