// What the user closes or types while the built Quenvaro.exe waits on a change of the user's:
// the change runs to its end and its outcome is told, keys typed meanwhile arrive once, as
// typed, and a list that did not read is said, never shown as an empty one. Each case makes the
// gateway wait, then fail, and does one thing during the wait as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "DockPrueba.h"
#include "EsperaFallida.h"
#include "EsperaPrueba.h"
#include "NubeLocal.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "VistaOpciones.h"

namespace {

using namespace EsperaPrueba;
using PruebaVentanas::BombearHasta;

std::wstring Comillas(const std::wstring& t) { return L"\"" + t + L"\""; }

// A gateway action of one user (its first parameter) that waits, then fails as the fault Luego.
std::wstring DemoraYFalla(const std::wstring& accion, const std::wstring& p0, DWORD ms, const std::wstring& luego) {
  return L"\"tipo\":\"demora\",\"pausa\":" + std::to_wstring(ms) + L",\"veces\":1,\"accion\":" + Comillas(accion) +
         L",\"p0\":" + Comillas(p0) + L",\"luego\":{" + luego + L"}";
}

const std::wstring kError500 = L"\"tipo\":\"estado\",\"estado\":500";
// A plain user's profile level: the administration window shows the password, texts and tariffs.
constexpr int kNivelUsuario = 2;

// The permissions page's grid, read from the screen: row 1's box of "Alertas", after the id (60
// pixels) and the name (148) columns, in rows of 24 pixels.
constexpr POINT kBusqueda{10, 14};
constexpr POINT kGrilla{6, 56};
constexpr POINT kAgregarUsuario{12, 510};
constexpr COLORREF kMarcada = RGB(11, 83, 148);
constexpr COLORREF kMarco = RGB(120, 120, 120);

RECT CasillaDeFila(long fila) {
  const int arriba = 24 * static_cast<int>(fila) + 7;
  return RECT{233, arriba, 243, arriba + 10};
}

bool FilaConCasilla(HWND grilla, long fila) {
  const MapaBits mapa = PruebaVentanas::CapturaDeLaPantalla(grilla);
  RECT caja = CasillaDeFila(fila);
  InflateRect(&caja, 2, 2);
  return PruebaVentanas::MuestraColorEn(mapa, caja, kMarco) || PruebaVentanas::MuestraColorEn(mapa, caja, kMarcada);
}

bool CasillaMarcada(HWND grilla) {
  return PruebaVentanas::MuestraColorEn(PruebaVentanas::CapturaDeLaPantalla(grilla), CasillaDeFila(1), kMarcada);
}

void PulsarCasilla(HWND grilla) {
  const LPARAM p = MAKELPARAM(237, 36);
  PostMessageW(grilla, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(grilla, WM_LBUTTONUP, 0, p);
}

HWND VentanaTitulada(const Quenvaro& q, const std::wstring& titulo) {
  const std::vector<HWND> v = PruebaVentanas::VentanasVisibles(
      [&](HWND h) { return PruebaVentanas::ProcesoDe(h) == q.Pid() && TextoDe(h) == titulo; });
  return v.empty() ? nullptr : v.front();
}

void Escribir(HWND caja, const std::wstring& texto) {
  for (wchar_t c : texto) PostMessageW(caja, WM_CHAR, c, 1);
}

// The permissions page of the administration window, its list read and searched for one user:
// that user's row is the only one. The grid, or nullptr.
HWND PermisosDe(HWND opciones, const std::pair<int, int>& pestana, const std::wstring& usuario) {
  VistaOpciones::ElegirPestana(opciones, pestana);
  HWND grilla = nullptr, busqueda = nullptr;
  const bool leida = EsperarOContar([&] {
    grilla = VistaOpciones::ControlDePagina(opciones, kGrilla);
    busqueda = VistaOpciones::ControlDePagina(opciones, kBusqueda);
    return grilla && busqueda && !Quenvaro::HijoEn(opciones, kAgregarUsuario.x, kAgregarUsuario.y) &&
           FilaConCasilla(grilla, 2);
  }, "the permissions page with its list");
  if (!leida) return nullptr;
  Escribir(busqueda, usuario);
  const bool buscada = EsperarOContar([&] { return FilaConCasilla(grilla, 1) && !FilaConCasilla(grilla, 2); },
                                      "the user's row alone in the grid");
  if (!buscada) return nullptr;
  return grilla;
}

// "Permisos" as "soporte" for a user of the case's own: a permission granted is stored; revoking
// it waits Ms on the gateway and then fails.
struct RevocacionQueFalla {
  std::wstring usuario;
  HWND opciones = nullptr;
  HWND grilla = nullptr;
  std::vector<std::pair<int, int>> pestanas;
  std::unique_ptr<NubeLocal::FallaArmada> fallida;
};

void RevocarUnPermisoQueFalla(Quenvaro& q, RevocacionQueFalla& r, DWORD ms) {
  r.usuario = NombreUnico(L"perm");
  const std::wstring id = std::to_wstring(NubeLocal::CrearUsuario(r.usuario, L"clave123", L""));
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  r.opciones = AbrirOpciones(q, r.pestanas);
  ASSERT_TRUE(r.opciones && r.pestanas.size() == 6u) << "the administration window, with every tab";
  r.grilla = PermisosDe(r.opciones, r.pestanas[2], r.usuario);
  ASSERT_TRUE(r.grilla) << "the user's row on the permissions page";
  {
    NubeLocal::FallaArmada guardado(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":0,\"veces\":1,"
                                             L"\"accion\":\"Usuario_Permisos_UPD_TB\",\"p0\":" + Comillas(id));
    PulsarCasilla(r.grilla);
    ASSERT_TRUE(EsperarOContar([&] { return guardado.Cumplidas() > 0 && CasillaMarcada(r.grilla); },
                               "the permission granted and stored"));
  }
  r.fallida = std::make_unique<NubeLocal::FallaArmada>(
      L"/qnv", DemoraYFalla(L"Usuario_Permisos_UPD_TB", id, ms, kError500));
  PulsarCasilla(r.grilla);
  ASSERT_TRUE(EsperarOContar([&] { return r.fallida->Veces() > 0; }, "the revoke waits on the gateway"));
}

// The revoke's failure, told in its box while the program and its window stay: the box, or
// nullptr.
HWND DiceLaRevocacionFallida(const Quenvaro& q, const RevocacionQueFalla& r) {
  const HWND cuadro = EsperarCuadro(q, L"Error al guardar");
  if (!cuadro) {
    ADD_FAILURE() << "the failure is told; " << Estrecho(Traza(q));
    return nullptr;
  }
  EXPECT_EQ(TextoDeCuadro(cuadro), L"No se pudieron guardar los permisos de " + r.usuario + L". Intente nuevamente.");
  EXPECT_FALSE(q.Termino(0)) << "told before the program ends";
  EXPECT_TRUE(IsWindowVisible(r.opciones)) << "the window waited for the change";
  return cuadro;
}

// "Permisos": the revoke waits 10 s and fails, and the user closes the window meanwhile.
void CerrarDuranteUnPermisoQueFalla() {
  Quenvaro q;
  RevocacionQueFalla r;
  ASSERT_NO_FATAL_FAILURE(RevocarUnPermisoQueFalla(q, r, 10000));
  HWND opciones = r.opciones;
  PostMessageW(opciones, WM_SYSCOMMAND, SC_CLOSE, 0);

  const HWND cuadro = DiceLaRevocacionFallida(q, r);
  ASSERT_TRUE(cuadro);
  EXPECT_EQ(TextoDe(opciones), std::wstring(VistaOpciones::kTitulo) + L" (guardando cambios...)");
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(EsperarOContar([&] { return !IsWindow(opciones); }, "then the window closes"));

  opciones = AbrirOpciones(q, r.pestanas);
  ASSERT_TRUE(opciones);
  const HWND grilla = PermisosDe(opciones, r.pestanas[2], r.usuario);
  ASSERT_TRUE(grilla);
  EXPECT_TRUE(CasillaMarcada(grilla)) << "opened again, the grid shows what the gateway holds: the permission";
  PruebaVentanas::GuardarCaptura(opciones, L"cambio_permiso_fallido");
  SigueSinCuadros(q);
}

// "Contraseña": the old password and a new one, sent while the gateway waits 8 s and then fails,
// and the user closes the window meanwhile.
void CerrarDuranteUnCambioDeClaveQueFalla() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"clave");
  const std::wstring id = std::to_wstring(NubeLocal::CrearUsuario(usuario, L"Clave#Vieja1", L"", kNivelUsuario));
  q.Preparar(usuario, L"Clave#Vieja1");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  std::vector<std::pair<int, int>> pestanas;
  const HWND opciones = AbrirOpciones(q, pestanas);
  ASSERT_TRUE(opciones) << "the administration window, on its password page";
  const HWND anterior = VistaOpciones::ControlDePagina(opciones, {255, 104});
  const HWND nueva = VistaOpciones::ControlDePagina(opciones, {255, 148});
  const HWND confirmacion = VistaOpciones::ControlDePagina(opciones, {255, 194});
  const HWND cambiar = VistaOpciones::ControlDePagina(opciones, {341, 248});
  ASSERT_TRUE(anterior && nueva && confirmacion && cambiar);
  Escribir(anterior, L"Clave#Vieja1");
  Escribir(nueva, L"Clave#Nueva2");
  Escribir(confirmacion, L"Clave#Nueva2");
  NubeLocal::FallaArmada fallida(L"/qnv", DemoraYFalla(L"ChangeMailPass", id, 8000, kError500));
  ASSERT_TRUE(EsperarOContar([&] {
    Quenvaro::ClicEnMedio(cambiar);
    return BombearHasta([&] { return fallida.Veces() > 0; }, 2000);
  }, "the new password went to the gateway"));
  PostMessageW(opciones, WM_SYSCOMMAND, SC_CLOSE, 0);

  const HWND cuadro = EsperarCuadro(q, L"Error de conexión");
  ASSERT_TRUE(cuadro) << "the user is told; " << Estrecho(Traza(q));
  EXPECT_EQ(TextoDeCuadro(cuadro), L"La contraseña no se pudo cambiar");
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(EsperarOContar([&] { return !IsWindow(opciones); }, "then the window closes"));
  EXPECT_EQ(fallida.Cumplidas(), 1u);
}

// " Cambiar Usuario" to Pilar, whose modules the gateway reads slowly; during the switch the user
// asks for a second switch, then clicks the dock's bottom strip: each is refused with the
// switch's words, and the switch ends with Pilar's session whole.
void PedirOtroCambioYPulsarElDockDuranteElCambio() {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  NubeLocal::FallaArmada lenta(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":15000,\"veces\":1,"
                                        L"\"accion\":\"Modulos_Usuario_TB\",\"p0\":\"82\"");
  ASSERT_TRUE(CambiarAPilar(q));
  ASSERT_TRUE(EsperarOContar([&] { return lenta.Veces() > 0; }, "the switch reads Pilar's modules"));
  const std::function<void()> acciones[] = {[&] { q.PulsarHerramienta(kCambiarUsuario, kHerramientas); },
                                            [&] { q.PulsarPie(); }};
  for (const auto& accion : acciones) {
    accion();
    const HWND aviso = EsperarCuadro(q, L"Cambiar Usuario");
    ASSERT_TRUE(aviso) << "the dock opens nothing for a session half switched; " << Estrecho(Traza(q));
    EXPECT_EQ(TextoDeCuadro(aviso), L"Se está cambiando de usuario. Espere a que termine e intente nuevamente.");
    PostMessageW(aviso, WM_COMMAND, IDOK, 0);
  }
  EXPECT_TRUE(EsperarOContar([&] { return lenta.Cumplidas() > 0; }, "the slow reading ended"));
  EXPECT_TRUE(EsperarOContar(
      [&] {
        return PruebaVentanas::MuestraColor(q.Dock(), kColorAdministracion) &&
               !PruebaVentanas::MuestraColor(q.Dock(), kColorOperacion);
      },
      "the session is Pilar's whole: the dock shows her items"));
  SigueSinCuadros(q);
}

// The sign-in's user box, Enter, and "yz" typed while the gateway waits 6 s and then answers
// with a database error, which a message box tells.
void TeclearDuranteUnInicioQueTerminaEnUnCuadro() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"teclas");
  NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  q.Preparar(usuario, L"clave123");
  NubeLocal::FallaArmada fallida(
      L"/qnv", DemoraYFalla(L"Login", usuario, 6000, L"\"tipo\":\"error-bd\",\"mensaje\":\"Deadlock victim.\""));
  ASSERT_TRUE(q.Iniciar());
  const HWND login = q.EsperarTitulo(L"Iniciar sesión en Quenvaro", PlazoDeEspera());
  HWND cajaUsuario = nullptr, cajaClave = nullptr;
  ASSERT_TRUE(login && Quenvaro::CajasDeEntrada(login, cajaUsuario, cajaClave));
  ASSERT_TRUE(Enfocar(login, cajaUsuario));
  Pulsar(VK_END, false);
  Pulsar(VK_END, true);
  Pulsar(VK_RETURN, false);
  Pulsar(VK_RETURN, true);
  ASSERT_TRUE(EsperarOContar([&] { return fallida.Veces() > 0; }, "the sign-in waits"));
  Teclear(L"yz");

  const HWND cuadro = EsperarCuadro(q, L"Error en base de datos");
  ASSERT_TRUE(cuadro) << Estrecho(Traza(q));
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(EsperarOContar([&] { return TextoDe(cajaUsuario).size() >= usuario.size() + 2; }, "the keys came back"))
      << Estrecho(TextoDe(cajaUsuario));
  EXPECT_EQ(TextoDe(cajaUsuario), usuario + L"yz") << "each key once";
}

// A module of the user's downloads slowly from the dock; meanwhile the user writes a new text in
// the editor of the texts page and saves it while the gateway waits 8 s and then fails, typing
// on during the wait: more of the name, Tab, the description, Tab and more.
void TeclearEnUnTextoMientrasUnModuloSeDescarga() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"texto");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"", kNivelUsuario);
  const int32_t modulo = NubeLocal::IdsPropios(1);
  NubeLocal::PublicarModPruebaPara(modulo, 1, idUsuario);
  NubeLocal::FallaArmada archivo(NubeLocal::RutaArchivoModPrueba(modulo, 1),
                                 L"\"tipo\":\"lento\",\"archivo\":\"modprueba/v1/ModPrueba.exe.7z\",\"pieza\":4096,"
                                 L"\"pausa\":1000");
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarTarjeta(0));
  std::vector<std::pair<int, int>> pestanas;
  const HWND opciones = AbrirOpciones(q, pestanas);
  ASSERT_TRUE(opciones);
  ASSERT_EQ(pestanas.size(), 3u) << "the administration window: password, texts, tariffs";

  // The texts page is read during the download: a read begun before it would stay on the stack
  // under the download's wait, its window busy until the download ends.
  q.Pulsar(0);
  ASSERT_TRUE(EsperarOContar([&] { return archivo.Veces() > 0; }, "the module's download began"));
  VistaOpciones::ElegirPestana(opciones, pestanas[1]);
  HWND agregar = nullptr, editor = nullptr;
  ASSERT_TRUE(EsperarOContar([&] {
    agregar = VistaOpciones::ControlDePagina(opciones, {433, 12});
    return agregar && VistaOpciones::ControlDePagina(opciones, {431, 44});
  }, "the texts page"));
  // A click while the page still reads its list is not taken: it is made again.
  BombearHasta([&] {
    Quenvaro::ClicEnMedio(agregar);
    return BombearHasta([&] { return (editor = VentanaTitulada(q, L"Editor de Texto")) != nullptr; }, 2000);
  }, PlazoDeEspera());
  ASSERT_TRUE(editor) << "the text editor";
  const HWND nombre = Quenvaro::HijoEn(editor, 11, 8), descripcion = Quenvaro::HijoEn(editor, 11, 63),
             guardar = Quenvaro::HijoEn(editor, 166, 175);
  ASSERT_TRUE(nombre && descripcion && guardar);
  ASSERT_TRUE(Enfocar(editor, nombre));
  Teclear(L"Ab");
  ASSERT_TRUE(EsperarOContar([&] { return TextoDe(nombre) == L"Ab"; }, "the name typed before the save"));
  NubeLocal::FallaArmada fallida(L"/7", DemoraYFalla(L"Addon_ADDUPD", L"7", 8000, kError500));
  Quenvaro::ClicEnMedio(guardar);
  ASSERT_TRUE(EsperarOContar([&] { return fallida.Veces() > 0; }, "the save waits on the gateway"));
  Teclear(L"cd\tef\tgh");

  const HWND cuadro = EsperarCuadro(q, L"Error al guardar");
  ASSERT_TRUE(cuadro) << Estrecho(Traza(q));
  EXPECT_EQ(TextoDeCuadro(cuadro), L"No se pudo guardar el texto. Intente nuevamente.");
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(EsperarOContar([&] { return TextoDe(nombre).size() >= 4 && TextoDe(descripcion).size() >= 2; },
                             "the keys came back"))
      << Estrecho(TextoDe(nombre)) << " / " << Estrecho(TextoDe(descripcion));
  EXPECT_FALSE(EsperarEnLog(q.Carpeta(), L"RECIBIDO CMD|", 0)) << "the module still downloads";
  EXPECT_EQ(TextoDe(nombre), L"Abcd");
  EXPECT_EQ(TextoDe(descripcion), L"ef") << "a Tab moves the focus only";
  PruebaVentanas::GuardarMapa(PruebaVentanas::CapturaDeLaPantalla(
                                  {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
                              L"cambio_texto_durante_descarga");
}

// The sign-in reads the user's modules and the list does not come: cut on its way, refused, or with
// none of its rows that reads.
void LeerLaListaDeModulos(const std::wstring& falla) {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"lista");
  const std::wstring id = std::to_wstring(NubeLocal::CrearUsuario(usuario, L"clave123", L""));
  NubeLocal::FallaArmada lista(L"/qnv", falla + L",\"accion\":\"Modulos_Usuario_TB\",\"p0\":" + Comillas(id));
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.Entrar());
  const HWND cuadro = EsperarCuadro(q, L"Módulos no disponibles");
  ASSERT_TRUE(cuadro) << "the dock says the list did not read; " << Estrecho(Traza(q));
  EXPECT_NE(TextoDeCuadro(cuadro).find(L"No se pudo leer la lista de sus módulos"), std::wstring::npos);
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(q.EsperarFinDelInicio()) << "the dock shows, with its tools";
  EXPECT_GT(lista.Veces(), 0u);
  SigueSinCuadros(q);
}

void LeerUnaListaCortada() { LeerLaListaDeModulos(L"\"tipo\":\"cortada\",\"forma\":\"largo-cortado\""); }
void LeerUnaListaRechazada() { LeerLaListaDeModulos(kError500); }
// Its version column renamed: no row reads.
void LeerUnaListaConUnaColumnaRenombrada() {
  LeerLaListaDeModulos(LR"("tipo":"tabla","columnas":["ID_Aplicacion","Nombre","Grupo","Color","VersionApp"],)"
                       LR"("filas":[["20","Declaraciones","Operación","#1F6FEB","3"]])");
}

// The program ended by itself, as its own exit ends it: exit code 0, its end traced to the last
// step.
void TerminoLimpio(const Quenvaro& q) {
  ASSERT_TRUE(q.Termino(PlazoDeEspera())) << Estrecho(Traza(q));
  DWORD salida = STILL_ACTIVE;
  GetExitCodeProcess(q.Proceso(), &salida);
  EXPECT_EQ(salida, 0u);
  EXPECT_NE(Traza(q).find(L"CerrarAplicacion \u2014 Terminado"), std::wstring::npos) << Estrecho(Traza(q));
}

// Windows ends the session as Wine does it (wineboot --end-session: WM_QUERYENDSESSION, then
// WM_ENDSESSION, to every top-level window of every process, then each process that is left is
// ended): its exit code, 0 when no program refused. This test program has no window, so the end
// of the session does not end it.
long TerminarLaSesion() {
  const std::vector<HWND> propias = PruebaVentanas::VentanasVisibles(
      [](HWND v) { return PruebaVentanas::ProcesoDe(v) == GetCurrentProcessId(); });
  EXPECT_TRUE(propias.empty()) << "the test's own windows would end it with the session";
  wchar_t sistema[MAX_PATH] = {};
  GetSystemDirectoryW(sistema, MAX_PATH);
  return EjecutarYEsperar(L"\"" + std::wstring(sistema) + L"\\wineboot.exe\" --end-session", sistema);
}

// "Salir completamente" (confirmed) while a revoke waits and then fails: the end says it waits,
// the failure is told, and then the program ends.
void SalirDuranteUnPermisoQueFalla() {
  Quenvaro q;
  RevocacionQueFalla r;
  ASSERT_NO_FATAL_FAILURE(RevocarUnPermisoQueFalla(q, r, 10000));
  q.Salir();
  const HWND confirmar = EsperarCuadro(q, L"Confirmar");
  ASSERT_TRUE(confirmar);
  PostMessageW(confirmar, WM_COMMAND, IDYES, 0);
  const HWND espera = EsperarCuadro(q, L"Salir de Quenvaro");
  ASSERT_TRUE(espera) << "the end says it waits for the change; " << Estrecho(Traza(q));
  EXPECT_EQ(TextoDeCuadro(espera), L"Quenvaro está guardando cambios y se cerrará en cuanto terminen.");
  PostMessageW(espera, WM_COMMAND, IDOK, 0);
  const HWND cuadro = DiceLaRevocacionFallida(q, r);
  ASSERT_TRUE(cuadro);
  EXPECT_EQ(r.fallida->Cumplidas(), 1u);
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  TerminoLimpio(q);
}

// Windows ends the session while a revoke waits and then fails: the end is refused with the
// reason, the failure is told, and then the program ends.
void TerminarLaSesionDuranteUnPermisoQueFalla() {
  Quenvaro q;
  RevocacionQueFalla r;
  ASSERT_NO_FATAL_FAILURE(RevocarUnPermisoQueFalla(q, r, 10000));
  EXPECT_NE(TerminarLaSesion(), 0) << "the session's end was refused";
  EXPECT_NE(Traza(q).find(L"Fin de la sesión retenido por un cambio \u2014 Quenvaro está guardando cambios"),
            std::wstring::npos)
      << "with the reason; " << Estrecho(Traza(q));
  const HWND cuadro = DiceLaRevocacionFallida(q, r);
  ASSERT_TRUE(cuadro);
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  TerminoLimpio(q);
}

// Windows ends the session while nothing changes, a module open: the program ends as by its own
// exit, the module told and the settings written.
void TerminarLaSesionSinCambios() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"sesion");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  NubeLocal::PublicarModPruebaPara(NubeLocal::IdsPropios(1), 1, idUsuario);
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarTarjeta(0));
  q.Pulsar(0);
  const std::wstring cmd = L"RECIBIDO CMD|ModPrueba|0|" + std::to_wstring(idUsuario) + L"|7|2|0";
  ASSERT_TRUE(EsperarEnLog(q.Carpeta(), cmd, PlazoDeEspera())) << "the module opened; " << Estrecho(Traza(q));
  SaveSetting(L"Quenvaro", L"Monitor", L"Numero", L"sin escribir");
  EXPECT_EQ(TerminarLaSesion(), 0);
  TerminoLimpio(q);
  EXPECT_NE(LogModPrueba(q.Carpeta()).find(L"RECIBIDO CLOSING|"), std::wstring::npos) << "the module was told";
  EXPECT_EQ(GetSetting(L"Quenvaro", L"Monitor", L"Numero", L""), L"0") << "the settings were written";
}

const Caso kCasos[] = {
    {"CloseTheAdministrationWindowDuringAPermissionSaveThatFails", &CerrarDuranteUnPermisoQueFalla},
    {"CloseTheAdministrationWindowDuringAPasswordChangeThatFails", &CerrarDuranteUnCambioDeClaveQueFalla},
    {"AskForASecondSwitchAndClickTheDockDuringTheSwitch", &PedirOtroCambioYPulsarElDockDuranteElCambio},
    {"TypeDuringASignInThatEndsInAMessageBox", &TeclearDuranteUnInicioQueTerminaEnUnCuadro},
    {"TypeIntoATextBeingSavedWhileAModuleDownloads", &TeclearEnUnTextoMientrasUnModuloSeDescarga},
    {"SignInWithTheModuleListCut", &LeerUnaListaCortada},
    {"SignInWithTheModuleListRefused", &LeerUnaListaRechazada},
    // The program's end and Windows' session end wait for a change, and only for one.
    {"QuitCompletelyDuringAPermissionRevokeThatFails", &SalirDuranteUnPermisoQueFalla},
    {"EndTheSessionDuringAPermissionRevokeThatFails", &TerminarLaSesionDuranteUnPermisoQueFalla},
    {"EndTheSessionWithNothingChanging", &TerminarLaSesionSinCambios},
    {"SignInWithAModuleListColumnRenamed", &LeerUnaListaConUnaColumnaRenombrada},
};

class DuranteUnCambio : public testing::TestWithParam<Caso> {};

TEST_P(DuranteUnCambio, NothingTheUserDidIsLostOrDoubled) { GetParam().hacer(); }

INSTANTIATE_TEST_SUITE_P(Casos, DuranteUnCambio, testing::ValuesIn(kCasos), NombreDeCaso);

}  // namespace
