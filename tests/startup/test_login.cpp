// The sign-in window against the local cloud's gateway and update host: each "Login" reply,
// the session values, the expiry of the password (today, yesterday, later, unreadable, the reset
// default), the remembered credentials and their protection, and the launcher self-check.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "ClaveRecordada.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaLogin.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "frmLogin.h"
#include "modAplicacion.h"
#include "modInicio.h"

namespace {

using PruebaVentanas::GuionMensajes;

std::wstring Fecha(int diasDesdeHoy) {
  SYSTEMTIME hoy;
  GetLocalTime(&hoy);
  FILETIME ft;
  SystemTimeToFileTime(&hoy, &ft);
  ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
  // One day is 86,400 s × 10,000,000 ticks of 100 ns, or 864,000,000,000 ticks. A negative count
  // such as -1 wraps the unsigned sum, so it moves the date back one day. Working on the tick
  // count carries month and year boundaries through FileTimeToSystemTime.
  t.QuadPart += static_cast<LONGLONG>(diasDesdeHoy) * 24 * 3600 * 10000000LL;
  ft = {t.LowPart, t.HighPart};
  SYSTEMTIME dia;
  FileTimeToSystemTime(&ft, &dia);
  // "YYYY-MM-DD" takes 10 characters plus the terminator, so 16 leaves room for any four-digit
  // year.
  wchar_t texto[16];
  swprintf(texto, 16, L"%04d-%02d-%02d", dia.wYear, dia.wMonth, dia.wDay);
  return texto;
}

// Records what the password-change hook was called with: how many times, the password it got,
// whether it was asked to show it in the clear, and whether the sign-in window was hidden at that
// moment.
struct CambioPedido {
  int veces = 0;
  std::wstring clave;
  bool enClaro = false;
  bool loginOculto = false;
};

class Login : public PruebaLogin::Entorno {
 protected:
  // Replaces the password-change step with a hook that only records its call, so tests can check
  // it without a real window. loginOculto is taken from the owner's visibility when the call
  // happens.
  void SetUp() override {
    PruebaLogin::Entorno::SetUp();
    EstablecerCambioDeClave([this](Form& propietario, const std::wstring& clave, bool enClaro) {
      ++cambio_.veces;
      cambio_.clave = clave;
      cambio_.enClaro = enClaro;
      cambio_.loginOculto = !propietario.Visible();
    });
  }
  // The hook is removed first, so nothing left over from this fixture can call a lambda that
  // captures this. DoEvents lets pending messages from the unloaded windows run before the base
  // environment is torn down.
  void TearDown() override {
    EstablecerCambioDeClave(nullptr);
    if (InstanciaExiste<frmLogin>()) Instancia<frmLogin>().Unload();
    PruebaLogin::CerrarDock();
    DoEvents();
    PruebaLogin::Entorno::TearDown();
  }

  // Types the user and password into the shown sign-in window and presses "Aceptar".
  frmLogin& Entrar(const std::wstring& usuario, const std::wstring& clave, bool recordar = true) {
    // The same window instance is reused on every call, so values from an earlier attempt are
    // overwritten rather than reset.
    frmLogin& f = Instancia<frmLogin>();
    f.Show();
    f.txtUsuario.Text(usuario);
    f.txtPass.Text(clave);
    f.chkPass.Value(recordar ? 1 : 0);
    f.btnLogin.DoClick();
    return f;
  }

  // InstanciaExiste is tested first, so Instancia is only reached for a launcher that is already
  // loaded.
  bool DockMostrado() { return InstanciaExiste<frmLanzador>() && Instancia<frmLanzador>().Visible(); }

  CambioPedido cambio_;
};

// The four cases are two empty fields, an unknown user and a wrong password. They run in order on
// one window, and each one must leave the button enabled for the next.
TEST_F(Login, EachRefusalShowsItsErrorLineAndEnablesTheButtonAgain) {
  struct Caso {
    const wchar_t* usuario;
    const wchar_t* clave;
    const wchar_t* error;
  } casos[] = {
      {L"", L"ana123", L"No ha digitado información"},
      {L"ana", L"", L"No ha digitado información"},
      {L"nadie_existe", L"x", L"El usuario no existe"},
      {L"ana", L"otra", L"Contraseña incorrecta"},
  };
  for (const Caso& c : casos) {
    frmLogin& f = Entrar(c.usuario, c.clave);
    EXPECT_EQ(f.lblError.Caption(), c.error) << Estrecho(c.usuario) << "/" << Estrecho(c.clave);
    EXPECT_TRUE(f.lblError.Visible());
    EXPECT_TRUE(f.btnLogin.Enabled());
    EXPECT_TRUE(f.Visible());
    EXPECT_FALSE(FormularioCargado(L"frmLanzador"));
    // One tick of tmrError is enough to hide the error line. The next case then starts with it
    // hidden.
    PruebaVentanas::PasoTimer(f.tmrError);
    EXPECT_FALSE(f.lblError.Visible()) << "the error line goes with the timer";
  }
  // After all four attempts, setting 0 holds the third case's name, not the "ana" typed in the
  // fourth.
  EXPECT_EQ(CStr(LeerConfig(0, std::wstring())), L"nadie_existe") << "an unknown user is still remembered";
}

// The trace is captured from before the click, so the count below covers every self-check this
// sign-in ran.
TEST_F(Login, SigningInKeepsTheSessionValuesAndShowsTheDock) {
  TrazaCapturada traza;
  Entrar(L"ana", L"ana123");
  EXPECT_TRUE(DockMostrado());
  EXPECT_FALSE(FormularioCargado(L"frmLogin")) << "the sign-in window unloads itself";
  EXPECT_EQ(NombreEmpresa, L"Agencia Demo S.A.S.");
  EXPECT_EQ(NombreUsuario, L"Ana Gómez");
  EXPECT_EQ(IdEmpresa, 7);
  EXPECT_EQ(IdUsuario, 15);
  EXPECT_EQ(EsAdmin, 4);
  EXPECT_EQ(TipoUsuario, 2);
  EXPECT_FALSE(UsuarioInterno);
  ASSERT_TRUE(ClienteEmpresa);
  EXPECT_EQ(ClienteEmpresa->Ruta(), L"7");
  EXPECT_EQ(ClienteEmpresa->Host(), NubeLocal::kPasarela);
  // The build's catalogue of app 1 lists the launcher and its "virtual.dll".
  EXPECT_EQ(PruebaLogin::Contar(traza.Texto(), L"RevisarAPP — Entrada 2 de 2 —  100%"), 1)
      << "without an expiry the self-check runs once";
  EXPECT_TRUE(cambio_.veces == 0);
}

// NombreUnico keeps this user apart from users left by earlier runs against the same local cloud.
TEST_F(Login, InternalStaffAreUsersBelowTen) {
  const std::wstring usuario = NombreUnico(L"interno");
  const long id = NubeLocal::CrearUsuarioInterno(usuario, L"clave9");
  Entrar(usuario, L"clave9");
  ASSERT_TRUE(DockMostrado());
  EXPECT_EQ(IdUsuario, id);
  EXPECT_TRUE(UsuarioInterno);
}

// Expired here means the expiry date is today or earlier. An unreadable date does not count as
// expired. The reset default password, with a date 30 days back, also forces the change.
TEST_F(Login, AnExpiryThatHasComeForcesAPasswordChange) {
  struct Caso {
    const char* nombre;
    std::wstring expira;
    std::wstring clave;
    bool vencida;
  } casos[] = {
      {"today", Fecha(0), L"clave1", true},
      {"yesterday", Fecha(-1), L"clave1", true},
      {"tomorrow", Fecha(1), L"clave1", false},
      {"unreadable", L"pronto", L"clave1", false},
      {"reset default", Fecha(-30), kClaveRestablecida, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A fresh user per case, so one case's expiry or password cannot affect another.
    const std::wstring usuario = NombreUnico(L"vence");
    NubeLocal::CrearUsuario(usuario, c.clave, c.expira);
    // cambio_ lives in the fixture across the whole loop and must be cleared so each case counts
    // its own call.
    cambio_ = {};
    TrazaCapturada traza;
    GuionMensajes mensajes;
    Entrar(usuario, c.clave);
    // A case that is not expired reaches the dock. The dock is closed before continuing, so the
    // next case signs in from the window again.
    if (!c.vencida) {
      EXPECT_TRUE(DockMostrado());
      EXPECT_EQ(cambio_.veces, 0);
      EXPECT_EQ(PruebaLogin::Contar(traza.Texto(), L"RevisarAPP — Entrada 2 de 2 —  100%"), 2)
          << "with an expiry the self-check runs twice";
      if (c.expira == L"pronto") {
        EXPECT_TRUE(traza.Contiene(L"frmLogin — Fecha de expiración no válida — pronto"));
      }
      PruebaLogin::CerrarDock();
      continue;
    }
    ASSERT_EQ(mensajes.Mostrados().size(), 1u);
    EXPECT_EQ(mensajes.Mostrados()[0].texto, L"Por seguridad debe cambiar la contraseña");
    EXPECT_EQ(mensajes.Mostrados()[0].titulo, L"Cambio de contraseña obligatorio");
    EXPECT_EQ(mensajes.Mostrados()[0].botones, vbExclamation);
    EXPECT_EQ(cambio_.veces, 1);
    EXPECT_EQ(cambio_.clave, c.clave);
    // Only the reset default password is handed over to be shown in the clear.
    EXPECT_EQ(cambio_.enClaro, c.clave == kClaveRestablecida);
    EXPECT_TRUE(cambio_.loginOculto);
    // The sign-in window comes back for a new sign-in.
    frmLogin& f = Instancia<frmLogin>();
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnLogin.Enabled());
    EXPECT_FALSE(f.pnlCargando.Visible());
    PruebaLogin::CerrarDock();
  }
}

// Settings 0, 1 and 2 hold the user, the protected password and the box state.
TEST_F(Login, ATickedBoxRemembersThePasswordProtected) {
  Entrar(L"ana", L"ana123", true);
  ASSERT_TRUE(DockMostrado());
  EXPECT_EQ(CStr(LeerConfig(0, std::wstring())), L"ana");
  EXPECT_EQ(CStr(LeerConfig(2, std::wstring())), L"1");
  const std::wstring guardada = CStr(LeerConfig(1, std::wstring()));
  EXPECT_FALSE(guardada.empty());
  EXPECT_EQ(guardada.find(L"ana123"), std::wstring::npos) << "never in the clear";
  EXPECT_EQ(LeerClaveRecordada(), L"ana123");

  PruebaLogin::CerrarDock();
  frmLogin& f = Instancia<frmLogin>();
  // Load reads the three settings back into the window, as it does on a fresh start.
  f.Load();
  EXPECT_EQ(f.chkPass.Value(), 1);
  EXPECT_EQ(f.txtUsuario.Text(), L"ana");
  EXPECT_EQ(f.txtPass.Text(), L"ana123");
}

TEST_F(Login, AClearedBoxForgetsThePassword) {
  GuardarClaveRecordada(L"vieja");
  Entrar(L"ana", L"ana123", false);
  ASSERT_TRUE(DockMostrado());
  // The default "-" tells an absent setting apart from the empty string that clearing the box must
  // store.
  EXPECT_EQ(CStr(LeerConfig(1, std::wstring(L"-"))), L"");
  EXPECT_EQ(CStr(LeerConfig(2, std::wstring())), L"0");

  PruebaLogin::CerrarDock();
  frmLogin& f = Instancia<frmLogin>();
  f.Load();
  EXPECT_EQ(f.chkPass.Value(), 0);
  EXPECT_EQ(f.txtUsuario.Text(), L"");
  EXPECT_EQ(f.txtPass.Text(), L"");
}

// The plain password is written straight into setting 1, bypassing GuardarClaveRecordada. Load
// must still read it, and the sign-in must then store it protected.
TEST_F(Login, APasswordAnEarlierVersionStoredInTheClearIsReadAndThenProtected) {
  GuardarConfig(0, L"ana");
  GuardarConfig(1, L"ana123");
  GuardarConfig(2, 1);
  frmLogin& f = Instancia<frmLogin>();
  f.Load();
  EXPECT_EQ(f.txtPass.Text(), L"ana123");
  f.btnLogin.DoClick();
  ASSERT_TRUE(DockMostrado());
  EXPECT_NE(CStr(LeerConfig(1, std::wstring())), L"ana123");
  EXPECT_EQ(LeerClaveRecordada(), L"ana123");
}

// The box state is saved by unloading alone, with no sign-in.
TEST_F(Login, TheBoxStateIsSavedWhenTheWindowUnloads) {
  frmLogin& f = Instancia<frmLogin>();
  f.Load();
  f.chkPass.Value(0);
  f.Unload();
  EXPECT_EQ(CStr(LeerConfig(2, std::wstring())), L"0");
}

TEST_F(Login, TheEyeShowsAndHidesThePassword) {
  frmLogin& f = Instancia<frmLogin>();
  f.Show();
  // U+25CF is the masking character. PasswordChar 0 shows the text as typed.
  ASSERT_EQ(f.txtPass.PasswordChar(), L'\u25CF');
  ASSERT_TRUE(f.btnOjo.GetPicture());
  f.btnOjo.DoClick();
  EXPECT_EQ(f.txtPass.PasswordChar(), 0);
  // After the toggle the focus goes back to the password box.
  EXPECT_EQ(f.ActiveControl(), &f.txtPass);
  f.btnOjo.DoClick();
  EXPECT_EQ(f.txtPass.PasswordChar(), L'\u25CF');
}

TEST_F(Login, EnterInTheUserBoxSignsIn) {
  frmLogin& f = Instancia<frmLogin>();
  f.Show();
  f.txtUsuario.Text(L"ana");
  f.txtPass.Text(L"ana123");
  f.txtUsuario.SetFocus();
  PruebaVentanas::Tecla(f.txtUsuario.hWnd(), VK_RETURN);
  // The Enter key only acts once its messages are pumped, so the dock is awaited instead of
  // checked at once.
  EXPECT_TRUE(PruebaVentanas::BombearHasta([&] { return DockMostrado(); }, 20000));
}

}  // namespace

namespace {

// A fault of the local cloud on the gateway's "/qnv", armed while it lives.
class FallaPasarela : public NubeLocal::FallaArmada {
 public:
  explicit FallaPasarela(const std::wstring& miembros) : FallaArmada(L"/qnv", miembros) {}
};

// The eight columns of a well-formed Login reply. The cases below add their rows before it to
// build each bad shape.
constexpr wchar_t kColumnasLogin[] =
    LR"(["Res","Empresa","Usuario","ID_Empresa","ID_Usuario","Admin","Tipo","Expira"])";

// Each bad shape of a "Login" reply leaves the user on the sign-in window, told in its error
// line, with no session begun and no run-time error.
TEST_F(Login, AReplyOfAnyOtherShapeKeepsTheSignInWindowWithItsMessage) {
  // Replies that never arrive or are not a readable table give kSinRespuesta. A table that arrives
  // but has the wrong content gives kNoValida.
  constexpr wchar_t kSinRespuesta[] = L"No se pudo iniciar sesión: el servidor no está disponible";
  constexpr wchar_t kNoValida[] = L"No se pudo iniciar sesión: respuesta no válida del servidor";
  // 70000 is past 65535, the largest value 16 bits hold. The cases with id 0 and negative ids show
  // that ids must be positive.
  struct Caso {
    const char* nombre;
    std::wstring falla;
    const wchar_t* error;
  } casos[] = {
      {"status 404", LR"("tipo":"estado","estado":404)", kSinRespuesta},
      {"status 500", LR"("tipo":"estado","estado":500)", kSinRespuesta},
      {"HTML page", LR"("tipo":"sin-marca")", kSinRespuesta},
      {"not JSON", LR"("tipo":"cuerpo","cuerpo":"esto no es JSON")", kSinRespuesta},
      {"reset connection", LR"("tipo":"reinicio")", kSinRespuesta},
      {"empty table", std::wstring(LR"("tipo":"tabla","filas":[],"columnas":)") + kColumnasLogin, kNoValida},
      {"no Res column", LR"("tipo":"tabla","columnas":["Usuario"],"filas":[["ana"]])", kNoValida},
      {"missing column",
       LR"("tipo":"tabla","columnas":["Res","Empresa","Usuario","ID_Usuario","Admin","Tipo","Expira"],)"
       LR"("filas":[["Logon","Agencia","Ana","15","1","2",""]])",
       kNoValida},
      {"non-numeric id",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","7","quince","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"agency id past 16 bits",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","70000","15","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"user id 0",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","7","0","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"negative user id",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","7","-15","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"agency id 0",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","0","15","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"negative agency id",
       std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia","Ana","-7","15","1","2",""]],"columnas":)") +
           kColumnasLogin,
       kNoValida},
      {"short row", std::wstring(LR"("tipo":"tabla","filas":[["Logon","Agencia"]],"columnas":)") + kColumnasLogin,
       kNoValida},
      {"refusal in Res", LR"("tipo":"tabla","columnas":["Res"],"filas":[["Bloqueado"]])",
       L"El servidor rechazó el inicio de sesión"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The process id and the counter make each case's user name unique. The armed fault is keyed
    // to Login with that name as its first parameter, so it answers only this case's sign-in.
    const std::wstring usuario = L"forma_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(n++);
    FallaPasarela falla(c.falla + LR"(,"accion":"Login","p0":")" + usuario + L"\"");
    // -1 is a marker: if any session value were taken from the reply, IdUsuario would change.
    IdUsuario = -1;
    frmLogin& f = Entrar(usuario, L"clave");
    EXPECT_EQ(f.lblError.Caption(), c.error);
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnLogin.Enabled());
    EXPECT_FALSE(f.pnlCargando.Visible());
    EXPECT_FALSE(FormularioCargado(L"frmLanzador")) << "no session begins";
    EXPECT_EQ(IdUsuario, -1) << "no session value is taken";
    // n has already been incremented, so the screenshot is taken only for the first case, status
    // 404.
    if (n == 1) PruebaVentanas::GuardarCaptura(f.hWnd(), L"login_respuesta_no_valida");
  }
}

}  // namespace
