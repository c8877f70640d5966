#include "frmLogin.h"

#include <cmath>
#include <cstdint>

#include "App.h"
#include "BaseConfig.h"
#include "ClaveRecordada.h"
#include "ClienteModulos.h"
#include "ColumnasRespuesta.h"
#include "EntregaAlInstalador.h"
#include "TeclasRetenidas.h"
#include "HostsNube.h"
#include "MsgBox.h"
#include "PlazoRed.h"
#include "Texto.h"
#include "Traza.h"
#include "Virtualizacion.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "modAplicacion.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

constexpr int16_t kIdUsuario = 0;
constexpr int16_t kIdRecordar = 2;

CambioDeClave& CambioInstalado() {
  static CambioDeClave cambio;
  return cambio;
}

// The password's expiry: its date part on or before now. An "Expira" that reads as no date
// does not end the program: it is traced and counts as not expired.
bool ClaveVencida(const std::wstring& expira) {
  const Variant texto(expira);
  if (!IsDate(texto)) {
    Traza({L"frmLogin", L"Fecha de expiración no válida", expira});
    return false;
  }
  return std::floor(CDate(texto).valor) <= Now().valor;
}

// The signed-in user's row of a "Logon" reply.
struct Sesion {
  std::wstring empresa, usuario, expira;
  int32_t idEmpresa = 0, idUsuario = 0, admin = 0, tipo = 0;
};

bool LeerSesion(const Collection& fila, Sesion& sesion) {
  if (!TieneColumnas(fila, {L"Empresa", L"Usuario", L"Expira"})) return false;
  sesion.empresa = CStr(Columna(fila, L"Empresa"));
  sesion.usuario = CStr(Columna(fila, L"Usuario"));
  sesion.expira = CStr(Columna(fila, L"Expira"));
  // Ids start at 1: a 0 or a negative user id would count as internal staff.
  return ColumnaEntera(fila, L"ID_Empresa", sesion.idEmpresa, 1, INT16_MAX) &&
         ColumnaEntera(fila, L"ID_Usuario", sesion.idUsuario, 1, INT32_MAX) &&
         ColumnaEntera(fila, L"Admin", sesion.admin, INT16_MIN, INT16_MAX) &&
         ColumnaEntera(fila, L"Tipo", sesion.tipo, INT16_MIN, INT16_MAX);
}

constexpr wchar_t kSinRespuesta[] = L"No se pudo iniciar sesión: el servidor no está disponible";
constexpr wchar_t kRespuestaNoValida[] = L"No se pudo iniciar sesión: respuesta no válida del servidor";
constexpr wchar_t kRechazado[] = L"El servidor rechazó el inicio de sesión";

void AvisarSinRespuesta() {
  MsgBox(L"El servidor de Quenvaro no respondió en " + std::to_wstring(kPlazoRedMs / 1000) +
             L" segundos.\r\nRevise su conexión a Internet, o el firewall o proxy de su red, e intente de nuevo.",
         vbExclamation, L"Servidor sin respuesta");
}

}  // namespace

void EstablecerCambioDeClave(CambioDeClave cambio) { CambioInstalado() = std::move(cambio); }

frmLogin::frmLogin()
    : Form({.nombre = L"frmLogin", .caption = L"Iniciar sesión en Quenvaro", .ancho = 506, .alto = 282,
            .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoHerramienta, .banderas = VistaPreviaTeclas}) {
  btnCancel.Click.Conectar([this] { btnCancel_Click(); });
  btnLogin.Click.Conectar([this] { btnLogin_Click(); });
  btnOjo.Click.Conectar([this] { btnOjo_Click(); });
  tmrError.Tick.Conectar([this] { tmrError_Timer(); });
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load() {
  chkPass.Value(CDbl(LeerConfig(kIdRecordar, 1)) == 1 ? 1 : 0);
  if (chkPass.Value() == 1) {
    txtUsuario.Text(CStr(LeerConfig(kIdUsuario, std::wstring())));
    txtPass.Text(LeerClaveRecordada());
  }
  btnOjo.SetPicture(Picture::DesdePng(L"closed_eye_32.png"));
  picProgreso.ScaleWidth(100);
  picProgreso.DrawMode(PictureBox::vbNotXorPen);
  picProgreso.AutoRedraw(true);
}

void frmLogin::Form_KeyDown(int& KeyCode, int) {
  // Enter while a sign-in runs (the button is disabled), or typed then and let through after
  // it, does not start a second one.
  if (KeyCode == VK_RETURN && btnLogin.Enabled() && !Formularios::TecleadaEnEspera(hWnd())) btnLogin_Click();
  else if (KeyCode == VK_ESCAPE) btnCancel_Click();
}

void frmLogin::Form_Unload(int&) { GuardarConfig(kIdRecordar, chkPass.Value()); }

void frmLogin::btnOjo_Click() {
  if (txtPass.PasswordChar() == 0) {
    txtPass.PasswordChar(L'\u25CF');
    btnOjo.SetPicture(Picture::DesdePng(L"closed_eye_32.png"));
  } else {
    txtPass.PasswordChar(0);
    btnOjo.SetPicture(Picture::DesdePng(L"eye_32.png"));
  }
  txtPass.SetFocus();
}

void frmLogin::MostrarError(const std::wstring& texto) {
  lblError.Caption(texto);
  tmrError.Enabled(true);
  lblError.Visible(true);
}

void frmLogin::tmrError_Timer() {
  tmrError.Enabled(false);
  lblError.Visible(false);
}

void frmLogin::btnCancel_Click() {
  Hide();
  // The dock loads only at the end of a sign-in, so nothing else of the program is on the
  // screen: cancelling leaves it.
  CerrarAplicacion(false);
}

void frmLogin::btnLogin_Click() {
  btnLogin.Enabled(false);
  IniciarSesion();
  // The window is gone when the sign-in ended with the dock.
  if (Loaded()) btnLogin.Enabled(true);
}

void frmLogin::IniciarSesion() {
  const std::wstring usuario = txtUsuario.Text(), clave = txtPass.Text();
  if (clave.empty() || usuario.empty()) {
    MostrarError(L"No ha digitado información");
    return;
  }
  catalogoSinRespuesta_ = false;
  std::shared_ptr<Collection> filas;
  if (!ClienteNube->Consultar(L"Login", filas, {usuario, clave})) {
    // Closed while it waited: the program is ending.
    if (!Loaded()) return;
    if (ClienteNube->SinRespuesta()) {
      AvisarSinRespuesta();
    } else {
      MostrarError(kSinRespuesta);
    }
    return;
  }
  const auto fila = PrimeraFila(filas);
  if (!fila || !fila->ContieneClave(L"Res")) {
    MostrarError(kRespuestaNoValida);
    return;
  }
  const std::wstring res = CStr(Columna(*fila, L"Res"));
  if (IgualesSinMayusculas(res, L"NoExiste")) {
    MostrarError(L"El usuario no existe");
    GuardarConfig(kIdUsuario, usuario);
    return;
  }
  if (IgualesSinMayusculas(res, L"NoPass")) {
    MostrarError(L"Contraseña incorrecta");
    return;
  }
  if (!IgualesSinMayusculas(res, L"Logon")) {
    MostrarError(kRechazado);
    return;
  }
  Sesion sesion;
  if (!LeerSesion(*fila, sesion)) {
    Traza({L"frmLogin", L"Respuesta de Login sin sus columnas"});
    MostrarError(kRespuestaNoValida);
    return;
  }

  pnlCargando.Visible(true);
  pnlCargando.ZOrder(0);
  MostrarProgreso(0, L"");

  NombreEmpresa = sesion.empresa;
  NombreUsuario = sesion.usuario;
  IdEmpresa = static_cast<int16_t>(sesion.idEmpresa);
  IdUsuario = sesion.idUsuario;
  EsAdmin = static_cast<int16_t>(sesion.admin);
  TipoUsuario = static_cast<int16_t>(sesion.tipo);
  UsuarioInterno = IdUsuario < 10;
  GuardarConfig(kIdUsuario, usuario);
  GuardarClaveRecordada(chkPass.Value() == 1 ? clave : std::wstring());
  GuardarConfig(kIdRecordar, chkPass.Value());

  const std::wstring& expira = sesion.expira;
  // From here on, a sign-in closed during a wait ends: nothing more is fetched, installed or shown.
  if (!expira.empty()) {
    RevisarAPP();
    if (!Loaded()) return;
    if (ClaveVencida(expira)) {
      CambioDeClaveObligatorio(clave);
      return;
    }
  }
  Refresh();
  DoEvents();
  if (!Loaded()) return;
  RevisarAPP();
  if (!Loaded()) return;

  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(HostsNube::Pasarela(), CStr(IdEmpresa));
  MostrarDock();
}

// The dock loads hidden and shows once it holds the user's items, while the sign-in stays on the
// screen; the sign-in goes right after, before another message runs: a click on the dock meets
// the column the user sees, and every window it opens a whole session.
void frmLogin::MostrarDock() {
  auto& dock = Instancia<frmLanzador>();
  dock.Load();
  dock.CargarModulos();
  // The sign-in was closed while the list was read: the program ends instead.
  if (!Loaded()) {
    dock.Unload();
    return;
  }
  dock.Show();
  Unload();
  dock.Refresh();
}

void frmLogin::CambioDeClaveObligatorio(const std::wstring& clave) {
  Hide();
  MsgBox(L"Por seguridad debe cambiar la contraseña", vbExclamation, L"Cambio de contraseña obligatorio");
  if (CambioInstalado()) CambioInstalado()(*this, clave, clave == kClaveRestablecida);
  pnlCargando.Visible(false);
  btnLogin.Enabled(true);
  MostrarEnMonitor(*this, 0, 10);
}

void frmLogin::RevisarAPP() {
  if (!ConfigAbierta() || catalogoSinRespuesta_) return;
  ClienteDescargas = std::make_shared<cInternet>();
  ClienteDescargas->Iniciar(HostsNube::Actualizaciones(), L"");
  progresoDescargas_ = ClienteDescargas->Progreso.Conectar(
      [this](long& bytes, long& total, short& porcentaje, bool& cancelar) {
        ProgresoDescarga(bytes, total, porcentaje, cancelar);
      });
  long estado = 0;
  const auto documento = ClienteDescargas->ObtenerJson(L"/1/l", estado);
  catalogoSinRespuesta_ = ClienteDescargas->SinRespuesta();
  DoEvents();
  Catalogo catalogo;
  // A catalogue that does not read (a missing host, an error page) skips the check.
  if (!Loaded()) {
    Traza({L"RevisarAPP", L"Inicio de sesión cerrado"});
  } else if (!ExisteClave(*documento, L"m") || !ExisteClave(*documento, L"c")) {
    Traza({L"RevisarAPP", L"Sin catálogo", L"estado " + std::to_wstring(estado)});
  } else if (const std::wstring error = LeerCatalogo(*documento, catalogo); !error.empty()) {
    Traza({L"RevisarAPP", L"Catálogo no válido", error});
  } else {
    ActualizarComponentes(catalogo);
  }
  progresoDescargas_ = ConexionConAmbito();
  ClienteDescargas.reset();
}

void frmLogin::ActualizarComponentes(const Catalogo& catalogo) {
  TotalElementos = static_cast<int16_t>(catalogo.componentes.size());
  for (IndiceElemento = 1; IndiceElemento <= TotalElementos; ++IndiceElemento) {
    const Componente& e = catalogo.componentes[static_cast<size_t>(IndiceElemento - 1)];
    std::wstring nombre;
    if (!AppAlDia(e.id, e.version, nombre)) {
      if (e.id != 1) {
        if (InstalarApp(e.id)) nombre = NombreInstalado(e.id).value_or(L"");
      } else {
        EntregarAlInstalador(e.version, *this);
      }
    } else if (e.id == 1) {
      LanzadorAlDia(e.version);
    }
    // Closed during the download: the user left, so no other entry is installed or handed over.
    if (!Loaded()) return;
    if (e.registrar) {
      if (nombre.empty()) nombre = NombreInstalado(e.id).value_or(L"");
      RegistrarComponente(nombre.empty() ? std::wstring() : UnirRuta(App::Path(), nombre), e.id);
    }
    const double avance = static_cast<double>(IndiceElemento) / TotalElementos * 100;
    MostrarProgreso(avance, L"");
    Traza({L"RevisarAPP", L"Entrada " + std::to_wstring(IndiceElemento) + L" de " + std::to_wstring(TotalElementos),
           Format(avance, L" ###") + L"%"});
  }
}

// A settings file that opens neither plain nor with the key would make the launcher look
// outdated on every sign-in and hand over to the installer for ever: the user is told once
// and the check is left out.
bool frmLogin::ConfigAbierta() {
  if (BaseConfig && BaseConfig->Abierta()) return true;
  if (avisoConfig_) return false;
  avisoConfig_ = true;
  const std::wstring ruta = BaseConfig && !BaseConfig->Ruta().empty() ? BaseConfig->Ruta()
                                                                      : App::Path() + L"\\" + kArchivoConfig;
  Traza({L"RevisarAPP", L"Configuración no disponible", ruta});
  MsgBox(L"No se pudo abrir el archivo de configuración \"" + ruta +
             L"\".\r\nQuenvaro seguirá sin revisar sus actualizaciones; si el problema continúa, reinstale Quenvaro.",
         vbExclamation, L"Configuración de Quenvaro");
  return false;
}

void frmLogin::RegistrarComponente(const std::wstring& ruta, int32_t id) {
  if (ruta.empty() || !ExisteArchivo(ruta)) {
    Traza({L"RevisarAPP", L"Archivo vacío", L"no se puede registrar ID=" + std::to_wstring(id)});
    return;
  }
  if (!EsperarArchivo(ruta, 15, false)) {
    Traza({L"RevisarAPP", L"AV timeout", ruta});
    return;
  }
  if (!RegControlConReintentos(ruta)) Traza({L"RevisarAPP", L"RegControl falló 3 intentos", ruta});
}

bool frmLogin::InstalarApp(int32_t ID) {
  ClienteModulosInternet cliente(*ClienteDescargas);
  return ::InstalarApp(ID, cliente);
}

void frmLogin::ProgresoDescarga(long, long, short porcentaje, bool&) {
  const double total = TotalElementos;
  MostrarProgreso(porcentaje / total + (IndiceElemento - 1) / total * 100, L"");
}

void frmLogin::ActualizarProgreso(double porcentaje, const std::wstring& texto) {
  MostrarProgreso(porcentaje, texto);
  Refresh();
}

void frmLogin::MostrarProgreso(double porcentaje, const std::wstring& texto) {
  if (!Loaded()) return;
  SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const std::wstring t = (texto.empty() ? L"" : texto + L", ") + Format(porcentaje, L" ###") + L"%";
  picProgreso.Cls();
  picProgreso.CurrentX = 50 - picProgreso.TextWidth(t) / 2;
  picProgreso.CurrentY = (picProgreso.ScaleHeight() - picProgreso.TextHeight(t)) / 2;
  picProgreso.Print(t);
  picProgreso.Line(0, 0, static_cast<float>(porcentaje), picProgreso.ScaleHeight(), 0, PictureBox::CajaRellena);
  Refresh();
  DoEvents();
  picProgreso.Refresh();
}
