#include "frmUsuarios.h"

#include "HostsNube.h"
#include "PasosCierre.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

// The agencies' list answers on the gateway host under its own path.
constexpr wchar_t kRutaAgencias[] = L"dunek";

std::wstring Clave(const wchar_t* prefijo, long posicion) { return prefijo + CStr(Variant(posicion)); }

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
  if (!ok || !filas) return;
  long propia = -1;
  long i = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    Agencias->Add(fila->Item(L"ID_Cliente"), Clave(L"a", i));
    cboAgencia.Agregar(CStr(fila->Item(L"Corto")));
    if (CLng(fila->Item(L"ID_Cliente")) == IdEmpresa) propia = i;
    ++i;
  }
  if (propia >= 0) cboAgencia.Indice(propia);
}

void frmUsuarios::cboAgencia_Cambio() {
  const long i = cboAgencia.Indice();
  if (i < 0) return;
  const int16_t agencia = CInt(Agencias->Item(Clave(L"a", i)));
  if (agencia == AgenciaCargada && cboUsuario.Cantidad() > 0) return;
  std::shared_ptr<Collection> filas;
  const bool ok = ClienteNube && ClienteNube->Consultar(L"Usuario_Listar_QNV", filas, {Variant(agencia)});
  AgenciaCargada = agencia;
  cboUsuario.Limpiar();
  UsuariosAgencia = std::make_shared<Collection>();
  if (!ok || !filas) return;
  long n = 0;
  for (const Variant& v : *filas) {
    const auto fila = v.Como<Collection>();
    cboUsuario.Agregar(CStr(fila->Item(L"Nombre")) + L": " + CStr(fila->Item(L"ID_Usuario")));
    UsuariosAgencia->Add(v, Clave(L"u", n++));
  }
}

void frmUsuarios::btnLogin_Click() {
  const std::wstring clave = Clave(L"u", cboUsuario.Indice());
  if (!UsuariosAgencia || cboUsuario.Indice() < 0 || !UsuariosAgencia->ContieneClave(clave)) return;
  const auto fila = UsuariosAgencia->Item(clave).Como<Collection>();
  AvisarCierreModulos();
  IdUsuario = CLng(fila->Item(L"ID_Usuario"));
  IdEmpresa = CInt(Agencias->Item(Clave(L"a", cboAgencia.Indice())));
  NombreEmpresa = cboAgencia.Texto();
  NombreUsuario = CStr(fila->Item(L"Nombre"));
  // The company client follows the agency: its texts, tariffs and repeats go to the new one.
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(HostsNube::Pasarela(), CStr(Variant(IdEmpresa)));
  if (InstanciaExiste<frmLanzador>()) Instancia<frmLanzador>().CargarModulos();
  BorrarCarpeta(L"");
  Unload();
}

void frmUsuarios::btnCancel_Click() { Unload(); }
