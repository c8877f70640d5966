#include "frmLogin.h"

#include <cmath>

#include "App.h"
#include "BaseConfig.h"
#include "ClaveRecordada.h"
#include "ClienteModulos.h"
#include "HostsNube.h"
#include "MsgBox.h"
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
constexpr int kIntentosRegistro = 3;
constexpr DWORD kPausaRegistro = 2000;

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

std::wstring Columna(const Collection& fila, const wchar_t* nombre) { return CStr(fila.Item(nombre)); }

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
  // Enter while a sign-in runs (the button is disabled) does not start a second one.
  if (KeyCode == VK_RETURN && btnLogin.Enabled()) btnLogin_Click();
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
  // Also when a forced password change left the dock loaded but never shown: unloading only
  // the dock would leave the program running with nothing on the screen.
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
  std::shared_ptr<Collection> filas;
  if (!ClienteNube->Consultar(L"Login", filas, {usuario, clave}) || !filas || filas->Count() == 0) return;
  const auto fila = filas->Item(1L).Como<Collection>();
  if (!fila || !fila->ContieneClave(L"Res")) return;
  const std::wstring res = CStr(fila->Item(L"Res"));
  if (IgualesSinMayusculas(res, L"NoExiste")) {
    MostrarError(L"El usuario no existe");
    GuardarConfig(kIdUsuario, usuario);
    return;
  }
  if (IgualesSinMayusculas(res, L"NoPass")) {
    MostrarError(L"Contraseña incorrecta");
    return;
  }
  if (!IgualesSinMayusculas(res, L"Logon")) return;

  pnlCargando.Visible(true);
  pnlCargando.ZOrder(0);
  Instancia<frmLanzador>().Load();
  MostrarProgreso(0, L"");

  NombreEmpresa = Columna(*fila, L"Empresa");
  NombreUsuario = Columna(*fila, L"Usuario");
  IdEmpresa = CInt(fila->Item(L"ID_Empresa"));
  IdUsuario = CLng(fila->Item(L"ID_Usuario"));
  EsAdmin = CInt(fila->Item(L"Admin"));
  TipoUsuario = CInt(fila->Item(L"Tipo"));
  GuardarConfig(kIdUsuario, usuario);
  GuardarClaveRecordada(chkPass.Value() == 1 ? clave : std::wstring());
  GuardarConfig(kIdRecordar, chkPass.Value());

  const std::wstring expira = Columna(*fila, L"Expira");
  if (!expira.empty()) {
    RevisarAPP();
    if (ClaveVencida(expira)) {
      CambioDeClaveObligatorio(clave);
      return;
    }
  }
  Refresh();
  DoEvents();
  RevisarAPP();

  UsuarioInterno = IdUsuario < 10;
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(HostsNube::Pasarela(), CStr(IdEmpresa));

  Hide();
  auto& dock = Instancia<frmLanzador>();
  dock.Show();
  dock.Refresh();
  DoEvents();
  dock.CargarModulos();
  dock.Refresh();
  DoEvents();
  Unload();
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
  ClienteDescargas = std::make_shared<cInternet>();
  ClienteDescargas->Iniciar(HostsNube::Actualizaciones(), L"");
  progresoDescargas_ = ClienteDescargas->Progreso.Conectar(
      [this](long& bytes, long& total, short& porcentaje, bool& cancelar) {
        ProgresoDescarga(bytes, total, porcentaje, cancelar);
      });
  long estado = 0;
  const auto catalogo = ClienteDescargas->ObtenerJson(L"/1/l", estado);
  DoEvents();
  const auto entradas = catalogo->Item(L"c").Como<Collection>();
  if (ExisteClave(*catalogo, L"m") && ExisteClave(*catalogo, L"c") && entradas) {
    TotalElementos = static_cast<int16_t>(entradas->Count());
    for (IndiceElemento = 1; IndiceElemento <= TotalElementos; ++IndiceElemento) {
      const auto e = entradas->Item(static_cast<long>(IndiceElemento)).Como<Dictionary>();
      if (!e) continue;
      const int32_t id = CLng(e->Item(L"i"));
      std::wstring nombre;
      if (!AppAlDia(id, CLng(e->Item(L"v")), nombre)) {
        if (id == 1) CerrarAplicacion(true);
        if (InstalarApp(id)) nombre = CStr(BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(id)));
      }
      if (ExisteClave(*e, L"r") && CLng(e->Item(L"r")) == 1) {
        if (nombre.empty()) {
          const Variant guardado = BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(id));
          if (!guardado.IsNull()) nombre = CStr(guardado);
        }
        RegistrarComponente(nombre.empty() ? std::wstring() : UnirRuta(App::Path(), nombre), id);
      }
      const double avance = static_cast<double>(IndiceElemento) / TotalElementos * 100;
      MostrarProgreso(avance, L"");
      Traza({L"RevisarAPP", L"Entrada " + std::to_wstring(IndiceElemento) + L" de " + std::to_wstring(TotalElementos),
             Format(avance, L" ###") + L"%"});
    }
  }
  progresoDescargas_ = ConexionConAmbito();
  ClienteDescargas.reset();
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
  for (int intento = 0; intento < kIntentosRegistro; ++intento) {
    if (RegControl(ruta)) return;
    Sleep(kPausaRegistro);
  }
  Traza({L"RevisarAPP", L"RegControl falló 3 intentos", ruta});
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
