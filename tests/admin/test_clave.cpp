// The password and output-folder page of the administration window, against the local cloud.
#include <gtest/gtest.h>

#include "ApoyoOpciones.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "Collection.h"
#include "SelectorCarpeta.h"
#include "cInternet.h"
#include "pagClave.h"

using namespace PruebaVentanas;

namespace {

// Every line that ReglasClave returns ends in CR LF, including the last one.
const std::wstring kLinea = L"\r\n";

TEST(ReglasClaveTest, LineasEnOrden) {
  struct Caso {
    const char* nombre;
    // The cases read d as the typed old password, the stored old password, the new password, the
    // confirmation, and, in the forced-change case only, a fifth member set to true.
    DatosClave d;
    std::wstring esperado;
  } casos[] = {
      {"correcta", {L"Vieja#123", L"Vieja#123", L"Nueva#123", L"Nueva#123"}, L"Todo es correcto !" + kLinea},
      {"8 caracteres", {L"Vieja#123", L"Vieja#123", L"Nueva#1A", L"Nueva#1A"}, L"Todo es correcto !" + kLinea},
      {"7 caracteres", {L"Vieja#123", L"Vieja#123", L"Nue#12A", L"Nue#12A"},
       L"La contraseña debe contener:" + kLinea + L"* Minimo 8 caracteres" + kLinea},
      {"sin especial", {L"Vieja#123", L"Vieja#123", L"Nueva123", L"Nueva123"},
       L"La contraseña debe contener:" + kLinea + L"* Un simbolo especial" + kLinea},
      {"un blanco es especial", {L"Vieja#123", L"Vieja#123", L"Nueva 123", L"Nueva 123"}, L"Todo es correcto !" + kLinea},
      {"la Ñ no es mayúscula", {L"Vieja#123", L"Vieja#123", L"\u00D1ueva123", L"\u00D1ueva123"},
       L"La contraseña debe contener:" + kLinea + L"* Una Mayuscula" + kLinea},
      {"igual a la anterior", {L"vieja#123", L"vieja#123", L"VIEJA#123 ", L"VIEJA#123 "},
       L"La contraseña debe contener:" + kLinea + L"La contraseña debe ser diferente a la anterior" + kLinea},
      {"confirmación en otra caja", {L"Vieja#123", L"Vieja#123", L"Nueva#123", L"nueva#123"},
       L"La contraseña debe contener:" + kLinea + L"La contraseña y la confirmación son distintas" + kLinea},
      {"anterior errada", {L"otra", L"Vieja#123", L"Nueva#123", L"Nueva#123"},
       L"La contraseña anterior es incorrecta" + kLinea + L"La contraseña debe contener:" + kLinea},
      {"anterior en otra caja", {L"vieja#123", L"Vieja#123", L"Nueva#123", L"Nueva#123"},
       L"La contraseña anterior es incorrecta" + kLinea + L"La contraseña debe contener:" + kLinea},
      {"anterior vacía", {L"", L"Vieja#123", L"Nueva#123", L"Nueva#123"},
       L"La contraseña anterior es incorrecta" + kLinea + L"La contraseña debe contener:" + kLinea},
      {"anterior vacía en el cambio obligatorio", {L"", L"", L"Nueva#123", L"Nueva#123", true},
       L"Todo es correcto !" + kLinea},
      {"todo mal", {L"x", L"y", L"abc", L"abd"},
       L"La contraseña anterior es incorrecta" + kLinea + L"La contraseña debe contener:" + kLinea +
           L"* Minimo 8 caracteres" + kLinea + L"* Un número" + kLinea + L"* Una Mayuscula" + kLinea +
           L"* Un simbolo especial" + kLinea + L"La contraseña y la confirmación son distintas" + kLinea},
  };
  // The cases show that 8 characters pass and 7 do not, a blank counts as special, and Ñ is not
  // counted as uppercase. The old password is compared with its case ("anterior en otra caja"),
  // while "igual a la anterior" treats VIEJA#123 with a trailing blank as the same as vieja#123.
  for (const Caso& c : casos) {
    bool valida = false;
    EXPECT_EQ(pagClave::ReglasClave(c.d, valida), c.esperado) << c.nombre;
    // valida is expected to be true exactly when the text is the single all-correct line, as in
    // the forced change with both old passwords empty.
    EXPECT_EQ(valida, c.esperado == L"Todo es correcto !" + kLinea) << c.nombre;
  }
}

TEST(ValidarCorreoTest, Direcciones) {
  struct Caso {
    const wchar_t* correo;
    bool valido;
  } casos[] = {
      {L"ana.gomez@agencia.com.co", true}, {L"a-b_c@x.co", true},    {L"a@x.y.", true},
      {L"a@.x", false},                    {L"a@x", false},           {L"@x.co", false},
      {L"ana", false},                     {L"a@b@x.co", false},      {L"a..b@x.co", false},
      {L"a b@x.co", false},                {L"ab@x.co ", false},      {L"a\"b@x.co", false},
      {L"a;b@x.co", false},                {L"a@x.", false},
  };
  // ValidarCorreo is static, so these cases need no window.
  for (const Caso& c : casos) EXPECT_EQ(frmOptions::ValidarCorreo(c.correo), c.valido) << c.correo;
}

// Each test signs into agency 45 on a gateway path of its own, so the bodies it reads back were
// sent by that test alone.
class ClaveTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The default folder picker comes back after CarpetasDeSalida replaced it, and the window is
    // unloaded so the next test gets a fresh instance.
    EstablecerSelectorCarpeta(nullptr);
    CerrarOpciones();
  }
  frmOptions& Abrir(int32_t usuario, const std::wstring& ruta) {
    Sesion(usuario, 45, ruta);
    frmOptions& f = Instancia<frmOptions>();
    f.Show();
    // The window is awaited until visible, since the profile is read before it shows, so the
    // asserts see the loaded values.
    BombearHasta([&] { return f.Visible(); });
    return f;
  }
  static void Escribir(frmOptions& f, const std::wstring& anterior, const std::wstring& nueva,
                       const std::wstring& confirmacion) {
    f.Clave().txtPassAnterior.Text(anterior);
    f.Clave().txtPass.Text(nueva);
    f.Clave().txtNewPass.Text(confirmacion);
  }
  static bool Abierta() { return InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded(); }
  static bool HayCambio(const std::wstring& ruta) {
    for (const std::string& c : CuerposEnviados(ruta))
      if (c.find("\"ChangeMailPass\"") != std::string::npos) return true;
    return false;
  }
};

TEST_F(ClaveTest, CambioEnviaLaClaveQuePasoLasReglasYSeInicia) {
  frmOptions& f = Abrir(50, L"9311");
  ASSERT_TRUE(f.Loaded());
  // The profile's password is never shown or kept in the window.
  for (Control* c : f.Controles()) {
    // Tag is checked along with the text, since a control can keep a value there without showing
    // it.
    EXPECT_EQ(c->Tag.find(L"Clave#50"), std::wstring::npos) << c->Name();
    if (auto* t = dynamic_cast<TextBox*>(c)) {
      EXPECT_EQ(t->Text().find(L"Clave#50"), std::wstring::npos) << c->Name();
    }
  }
  EXPECT_EQ(f.Clave().txtCorreo.Text(), L"clave50@agencia45.test");
  f.Clave().txtCorreo.Text(L"nuevo50@agencia45.test");
  Escribir(f, L"Clave#50", L"Nueva#Clave50", L"Nueva#Clave50");
  GuardarCaptura(f.hWnd(), L"opciones_clave_escrita");
  GuionMensajes guion;
  Clic(f.Clave().btnCambiar);
  // Exactly one message, the success confirmation, is expected during the click.
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"Los datos se actualizaron con exito");
  EXPECT_EQ(guion.Mostrados()[0].titulo, L"Confirmación");
  EXPECT_EQ(guion.Mostrados()[0].botones, vbInformation);
  // After a successful change the window is unloaded.
  EXPECT_FALSE(Abierta());

  const auto cuerpos = CuerposEnviados(L"/9311");
  ASSERT_EQ(cuerpos.size(), 3u);  // the profile at load, again for the check, then the change
  // The change sends the user id, the new password and the edited e-mail, in that order and
  // without spaces.
  EXPECT_EQ(cuerpos[2], R"({"q":"ChangeMailPass","p":[50,"Nueva#Clave50","nuevo50@agencia45.test"]})");

  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"qnv");
  std::shared_ptr<Collection> filas;
  // A fresh client on the shared "qnv" path signs in with the new password, which shows that the
  // local cloud stored it.
  ASSERT_TRUE(c.Consultar(L"Login", filas, {L"clave50", L"Nueva#Clave50"}));
  const auto fila = filas->Item(1L).Como<Collection>();
  EXPECT_EQ(CStr(fila->Item(L"Res")), L"Logon");
  SYSTEMTIME hoy;
  GetLocalTime(&hoy);
  // The new password is expected to expire 30 days from today, compared as yyyy-mm-dd.
  const Fecha en30 = DateSerial(hoy.wYear, hoy.wMonth, hoy.wDay + 30);
  EXPECT_EQ(CStr(fila->Item(L"Expira")), Format(Variant(en30), L"yyyy-mm-dd"));
}

TEST_F(ClaveTest, ReglasQueFallanNoLleganALaPasarela) {
  struct Caso {
    const char* nombre;
    std::wstring anterior, nueva, confirmacion;
    std::wstring primeraLinea;
  } casos[] = {
      {"confirmación en otra caja", L"Clave#51", L"Nueva#Clave51", L"nueva#clave51",
       L"La contraseña debe contener:"},
      {"anterior vacía", L"", L"Nueva#Clave51", L"Nueva#Clave51", L"La contraseña anterior es incorrecta"},
      {"anterior errada", L"Otra#51", L"Nueva#Clave51", L"Nueva#Clave51", L"La contraseña anterior es incorrecta"},
  };
  frmOptions& f = Abrir(51, L"9312");
  ASSERT_TRUE(f.Loaded());
  GuionMensajes guion;
  // The same window serves every case; each case overwrites all three boxes, so no value carries
  // over.
  for (const Caso& c : casos) {
    Escribir(f, c.anterior, c.nueva, c.confirmacion);
    Clic(f.Clave().btnCambiar);
    EXPECT_TRUE(f.Loaded()) << c.nombre;
    // Only the start of the error label is compared, because the lines after it depend on the
    // other rules.
    EXPECT_EQ(f.Clave().lblError.Caption().substr(0, c.primeraLinea.size()), c.primeraLinea) << c.nombre;
  }
  // One guion spans all the cases, so no failing rule showed any message box.
  EXPECT_TRUE(guion.Mostrados().empty());
  // None of the cases sent a change request to the gateway path.
  EXPECT_FALSE(HayCambio(L"/9312"));
  GuardarCaptura(f.hWnd(), L"opciones_clave_reglas");
}

TEST_F(ClaveTest, UnCambioFallidoDejaLaVentanaAbierta) {
  struct Caso {
    const char* nombre;
    std::wstring falla;
    // mensajes counts every box shown; the database error shows one more box before the final one,
    // and only the final box is checked.
    size_t mensajes;
  } casos[] = {
      {"estado 500", L"\"tipo\":\"estado\",\"estado\":500", 1},
      {"error de la base", L"\"tipo\":\"error-bd\",\"mensaje\":\"Deadlock victim.\"", 2},
      {"Res no es OK", Cuerpo(L"\\\"Res<|>NoExiste\\\""), 1},
  };
  frmOptions& f = Abrir(52, L"9313");
  ASSERT_TRUE(f.Loaded());
  for (const Caso& c : casos) {
    // With the old password filled this way, an empty old box is expected to pass the rules, so
    // each case reaches the gateway.
    f.Clave().LlenarClaveAnterior(L"Clave#52");
    Escribir(f, L"", L"Nueva#Clave52", L"Nueva#Clave52");  // the forced change may leave it empty
    NubeLocal::ArmarFalla(L"/9313", c.falla);
    GuionMensajes guion;
    Clic(f.Clave().btnCambiar);
    // The fault is removed straight after the click, before any assert can end the case while it
    // is still armed.
    NubeLocal::QuitarFalla(L"/9313");
    ASSERT_EQ(guion.Mostrados().size(), c.mensajes) << c.nombre;
    const MensajeMostrado& m = guion.Mostrados().back();
    EXPECT_EQ(m.texto, L"La contraseña no se pudo cambiar") << c.nombre;
    EXPECT_EQ(m.titulo, L"Error de conexión");
    EXPECT_EQ(m.botones, vbCritical);
    EXPECT_TRUE(f.Loaded()) << c.nombre;
    // A failed change keeps the typed new password in its box.
    EXPECT_EQ(f.Clave().txtPass.Text(), L"Nueva#Clave52");
  }
}

class frmInicioPrueba : public Form {
 public:
  // This plain 506 by 282 form titled Inicio owns the forced-change dialog in the test below.
  frmInicioPrueba() : Form({.nombre = L"frmInicioPrueba", .caption = L"Inicio", .ancho = 506, .alto = 282}) {}
};

// What the forced change's dialog showed when the timer below acted in its modal loop.
struct VistoEnElDialogo {
  // Whether the dialog was visible when the timer acted.
  bool visible = false;
  // The number of tabs the dialog offered.
  long pestanas = 0;
  // True when the old-password box had no password character, so its text showed in clear.
  bool enClaro = false;
} visto;

void CALLBACK CambiarEnElDialogo(HWND, UINT, UINT_PTR id, DWORD) {
  // The dialog reads the user's profile before it shows, its messages running meanwhile.
  if (!InstanciaExiste<frmOptions>() || !Instancia<frmOptions>().Visible()) return;
  // The timer is killed only once the dialog is visible; earlier ticks return and wait.
  KillTimer(nullptr, id);
  frmOptions& f = Instancia<frmOptions>();
  // These values are read before the click, because a successful change closes the window.
  visto = {f.Visible(), f.CantidadPestanas(), f.Clave().txtPassAnterior.PasswordChar() == 0};
  GuardarCaptura(f.hWnd(), L"opciones_cambio_obligatorio");
  f.Clave().txtPass.Text(L"Nueva#Clave53");
  f.Clave().txtNewPass.Text(L"Nueva#Clave53");
  // The click runs inside the dialog's modal loop, and a successful change closes the dialog,
  // which lets CambioObligatorio return.
  Clic(f.Clave().btnCambiar);
}

// The sign-in's entry: only the password tab, the typed password in the old box (in clear
// for the reset default), modal over the sign-in window until the change closes it.
TEST_F(ClaveTest, CambioObligatorioDesdeElInicio) {
  Sesion(53, 45, L"9314");
  frmInicioPrueba inicio;
  inicio.Show();
  // visto is reset so that a timer which never acted leaves visible false and fails the test.
  visto = {};
  SetTimer(nullptr, 0, 200, &CambiarEnElDialogo);
  GuionMensajes guion;
  // This call blocks in the dialog's modal loop until the dialog closes. The true argument is
  // expected to show the old password in clear, which enClaro checks.
  frmOptions::CambioObligatorio(inicio, L"Clave#53", true);
  EXPECT_TRUE(visto.visible);
  EXPECT_EQ(visto.pestanas, 1);
  EXPECT_TRUE(visto.enClaro);
  EXPECT_FALSE(Abierta());
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"Los datos se actualizaron con exito");
  EXPECT_TRUE(HayCambio(L"/9314"));
  inicio.Unload();
}

TEST_F(ClaveTest, CarpetasDeSalida) {
  CarpetaTemporal base;
  // The settings file opens in a temporary folder, so the saved folders land there.
  AbrirBaseConfig(base.Ruta());
  CreateDirectoryW((base / L"PDF").c_str(), nullptr);
  CreateDirectoryW((base / L"Nuevo PDF").c_str(), nullptr);
  RutaPDF = base / L"PDF";
  // The XML folder is never created, yet the box is still expected to show it.
  RutaXML = base / L"XML";
  frmOptions& f = Abrir(46, L"9315");
  ASSERT_TRUE(f.Loaded());
  EXPECT_EQ(f.Clave().txtPDF.Text(), RutaPDF);
  EXPECT_EQ(f.Clave().txtXML.Text(), RutaXML);

  struct Caso {
    const char* nombre;
    std::wstring elegida;
  } rechazadas[] = {
      {"cancelada", L""},
      {"que no existe", base / L"No existe"},
      {"un archivo", base / L"quenvaro.ini"},
      {"sin escritura", L"Z:\\proc"},
  };
  std::wstring titulo;
  for (const Caso& c : rechazadas) {
    // The picker returns each case's folder and records the title it was called with.
    EstablecerSelectorCarpeta([&](HWND, const std::wstring& t) {
      titulo = t;
      return c.elegida;
    });
    GuionMensajes guion;
    Clic(f.Clave().btnCambiarPDF);
    ASSERT_EQ(guion.Mostrados().size(), 1u) << c.nombre;
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Este directorio no es valido, por favor seleccione otro");
    EXPECT_EQ(guion.Mostrados()[0].titulo, L"Directorio invalido");
    EXPECT_EQ(guion.Mostrados()[0].botones, vbExclamation);
    // A refused choice leaves both the global path and the box on the previous folder.
    EXPECT_EQ(RutaPDF, base / L"PDF") << c.nombre;
    EXPECT_EQ(f.Clave().txtPDF.Text(), RutaPDF) << c.nombre;
  }
  // The title recorded here comes from the last PDF pick.
  EXPECT_EQ(titulo, L"Seleccione la carpeta donde desea guardar los PDFs");

  EstablecerSelectorCarpeta([&](HWND, const std::wstring& t) {
    titulo = t;
    return base / L"Nuevo PDF";
  });
  GuionMensajes guion;
  // The folder named "Nuevo PDF" is accepted for XML, since only the folder itself is checked.
  Clic(f.Clave().btnCambiarXML);
  EXPECT_TRUE(guion.Mostrados().empty());
  EXPECT_EQ(titulo, L"Seleccione la carpeta donde desea guardar los XMLs");
  EXPECT_EQ(RutaXML, base / L"Nuevo PDF");
  EXPECT_EQ(f.Clave().txtXML.Text(), RutaXML);
  // Setting 4 is expected to hold the new XML folder, and setting 3 stays empty.
  EXPECT_EQ(CStr(LeerConfig(4, Variant(L""))), RutaXML);
  EXPECT_TRUE(ContenidoDeCarpeta(base / L"Nuevo PDF").empty());  // no test file left behind
  EXPECT_EQ(CStr(LeerConfig(3, Variant(L""))), L"");

  // A settings file that opens neither plain nor with the key takes no write: the failure is
  // told, and the box keeps the folder in effect.
  CarpetaTemporal danada;
  // 4096 'x' bytes make a settings file that opens neither plain nor with the key.
  EscribirArchivo(danada / L"quenvaro.ini", std::string(4096, 'x'));
  AbrirBaseConfig(danada.Ruta());
  EstablecerSelectorCarpeta([&](HWND, const std::wstring&) { return base / L"PDF"; });
  GuionMensajes rechazo;
  // The write is refused with one message, and both the XML path and its box keep the earlier
  // folder.
  Clic(f.Clave().btnCambiarXML);
  ASSERT_EQ(rechazo.Mostrados().size(), 1u);
  EXPECT_EQ(rechazo.Mostrados()[0].texto, L"No se pudo guardar la carpeta de los XMLs. Intente nuevamente.");
  EXPECT_EQ(rechazo.Mostrados()[0].titulo, L"Error al guardar");
  EXPECT_EQ(rechazo.Mostrados()[0].botones, vbExclamation);
  EXPECT_EQ(RutaXML, base / L"Nuevo PDF");
  EXPECT_EQ(f.Clave().txtXML.Text(), RutaXML);
}

}  // namespace
