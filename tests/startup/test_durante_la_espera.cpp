// What the user or the channel does while the built Quenvaro.exe waits on a slow cloud. Each
// case makes one wait slow, does one thing during it as a user would, and looks at where the
// program ends up: nothing it waits with is freed, no action is lost or done on stale state, a
// closed window ends its reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "CanalLocal.h"
#include "DockPrueba.h"
#include "EsperaFallida.h"
#include "EsperaPrueba.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "VistaOpciones.h"

namespace {

using namespace EsperaPrueba;
using PruebaVentanas::BombearHasta;
using PruebaVentanas::MuestraColor;

// The sign-in's password box.
HWND CajaClave(HWND login) {
  HWND usuario = nullptr, clave = nullptr;
  return Quenvaro::CajasDeEntrada(login, usuario, clave) ? clave : nullptr;
}

// Enter on the sign-in, again and again, until the dock shows: an Enter typed while a sign-in
// runs is not taken as the next one.
bool EntrarHastaElDock(Quenvaro& q, HWND login) {
  BombearHasta([&] {
    PostMessageW(login, WM_KEYDOWN, VK_RETURN, 0);
    return BombearHasta([&] { return HayDock(q.Pid()); }, 2000);
  }, PlazoDeEspera());
  return q.EsperarDock(0);
}

// The sign-in's catalogue names a module whose archive comes slowly, then a newer launcher;
// the user closes the sign-in with its close box during the download.
void CerrarElInicioDuranteLaDescarga() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"cierre");
  NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = NubeLocal::IdsPropios(2);
  NubeLocal::PublicarModPrueba(id, 1);
  NubeLocal::FallaArmada archivo(NubeLocal::RutaArchivoModPrueba(id, 1),
                                 L"\"tipo\":\"lento\",\"largo\":1048576,\"pieza\":8192,\"pausa\":500");
  NubeLocal::FallaArmada catalogo(
      L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":)" + std::to_wstring(id) +
                   LR"(,\"v\":1},{\"i\":1,\"v\":)" + std::to_wstring(NubeLocal::kVersionPrograma + 1) +
                   LR"(}],\"e\":1}")");
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  const HWND login = q.EsperarTitulo(L"Iniciar sesión en Quenvaro", PlazoDeEspera());
  ASSERT_TRUE(login);
  ASSERT_TRUE(q.Entrar());
  ASSERT_TRUE(EsperarOContar([&] { return archivo.Veces() > 0; }, "the module's download began"));

  PostMessageW(login, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(q.Termino(5000)) << "the program ends within seconds of the close";
  const std::wstring t = Traza(q);
  EXPECT_EQ(t.find(L"Se inicia el instalador"), std::wstring::npos) << Estrecho(t);
  EXPECT_EQ(t.find(L"Entrada 2 de 2"), std::wstring::npos) << "nothing after the close; " << Estrecho(t);
  EXPECT_EQ(catalogo.Veces(), 1u);
}

// The password box holds a wrong password; the user clicks "Aceptar" (the box keeps the focus),
// the sign-in waits on a slow gateway, and meanwhile the user types the right password, with
// capitals and symbols, and Enter.
void TeclearLaClaveDuranteElInicio() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"teclas");
  const std::wstring clave = L"Clave#Segura!9";
  NubeLocal::CrearUsuario(usuario, clave, L"");
  q.Preparar(usuario, L"x");
  // Long enough for the typing below on a busy machine, and below the program's deadline.
  NubeLocal::FallaArmada demora(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":20000,\"veces\":1,\"accion\":\"Login\",\"p0\":\"" +
                                             usuario + L"\"");
  ASSERT_TRUE(q.Iniciar());
  const HWND login = q.EsperarTitulo(L"Iniciar sesión en Quenvaro", PlazoDeEspera());
  ASSERT_TRUE(login);
  const HWND caja = CajaClave(login), aceptar = Quenvaro::HijoEn(login, 327, 136);
  ASSERT_TRUE(caja && aceptar);
  ASSERT_TRUE(Enfocar(login, caja));
  Quenvaro::ClicEnMedio(aceptar);
  ASSERT_TRUE(EsperarOContar([&] { return demora.Veces() > 0; }, "the sign-in waits"));

  ASSERT_TRUE(EsperarOContar([&] { return GetForegroundWindow() == login; }, "the sign-in still in front"));
  for (int i = 0; i < 3; ++i) {
    Pulsar(VK_BACK, false);
    Pulsar(VK_BACK, true);
  }
  Teclear(clave);
  Pulsar(VK_RETURN, false);
  Pulsar(VK_RETURN, true);
  ASSERT_EQ(demora.Cumplidas(), 0u) << "the keys went in while the sign-in waited";
  EXPECT_TRUE(EntrarHastaElDock(q, login)) << "the password typed during the wait signs in; " << Estrecho(Traza(q));
}

size_t Veces(const std::wstring& texto, const std::wstring& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::wstring::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// This program's readings of Pilar's modules, counted by a fault of this test's own on the gateway
// host that answers as the gateway does: the request log holds every test's.
class LecturasDePilar {
 public:
  LecturasDePilar()
      : numero_(NubeLocal::ArmarFalla(L"/qnv", L"\"host\":\"pasarela.quenvaro.test\",\"tipo\":\"demora\",\"pausa\":0,"
                                               L"\"accion\":\"Modulos_Usuario_TB\",\"p0\":\"82\"")) {}
  ~LecturasDePilar() { NubeLocal::QuitarFalla(L"/qnv", NubeLocal::kPasarela); }
  LecturasDePilar(const LecturasDePilar&) = delete;
  LecturasDePilar& operator=(const LecturasDePilar&) = delete;

  size_t Veces() const { return NubeLocal::VecesServida(numero_); }

 private:
  int numero_;
};

// The switch to Pilar is not dropped: once the slow reading has ended, the dock reads her modules
// and shows her one group, "Administración", in place of the Operación of "soporte". (Whether her
// reading came after the slow one's answer cannot be told from here: a busy machine lets the
// program go on before the test looks.)
void MuestraLosModulosDePilarTrasLaLectura(const Quenvaro& q, const NubeLocal::FallaArmada& demora,
                                          const LecturasDePilar& lecturas) {
  ASSERT_TRUE(EsperarOContar([&] { return demora.Cumplidas() > 0; }, "the slow reading ended"));
  EXPECT_TRUE(EsperarOContar([&] { return lecturas.Veces() > 0; }, "the dock read the new user's modules"));
  EXPECT_TRUE(EsperarOContar(
      [&] { return MuestraColor(q.Dock(), kColorAdministracion) && !MuestraColor(q.Dock(), kColorOperacion); },
      "the dock shows the new user's items"));
}

// "Actualizar Permisos" reads soporte's modules slowly; meanwhile soporte switches to Pilar.
void CambiarDeUsuarioDuranteLaRecarga() {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  const LecturasDePilar lecturas;
  NubeLocal::FallaArmada demora(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":20000,\"veces\":1,"
                                         L"\"accion\":\"Modulos_Usuario_TB\",\"p0\":\"3\"");
  q.ActualizarPermisos();
  ASSERT_TRUE(EsperarOContar([&] { return demora.Veces() > 0; }, "the reload waits"));
  ASSERT_TRUE(CambiarAPilar(q));
  MuestraLosModulosDePilarTrasLaLectura(q, demora, lecturas);
  SigueSinCuadros(q);
  PruebaVentanas::GuardarCaptura(q.Dock(), L"durante_la_espera_cambio_durante_recarga");
}

// The administration window, opened from the dock, on its texts page, whose read the gateway
// holds for 20 s: the case acts while the page waits.
struct TextosLentos {
  HWND opciones = nullptr;
  std::unique_ptr<NubeLocal::FallaArmada> demora;
};

void AbrirTextosLentos(Quenvaro& q, TextosLentos& pagina) {
  q.PulsarPie();
  pagina.opciones =
      q.EsperarVentana([](const RECT& v) { return TamanoEntre(v, 888, 960, 552, 640); }, PlazoDeEspera());
  ASSERT_TRUE(pagina.opciones) << "the administration window";
  const HWND pestanas = Quenvaro::HijoEn(pagina.opciones, 7, 4);
  ASSERT_TRUE(pestanas);
  pagina.demora = std::make_unique<NubeLocal::FallaArmada>(
      L"/7", L"\"tipo\":\"demora\",\"pausa\":20000,\"veces\":1,\"accion\":\"Textos_Listar\"");
  const LPARAM textos = MAKELPARAM(600, 18);
  PostMessageW(pestanas, WM_LBUTTONDOWN, MK_LBUTTON, textos);
  PostMessageW(pestanas, WM_LBUTTONUP, 0, textos);
  ASSERT_TRUE(EsperarOContar([&] { return pagina.demora->Veces() > 0; }, "the page waits"));
}

// The administration window reads the agency's texts slowly; meanwhile soporte switches to Pilar.
void CambiarDeUsuarioDuranteUnaPagina() {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  const LecturasDePilar lecturas;
  TextosLentos pagina;
  ASSERT_NO_FATAL_FAILURE(AbrirTextosLentos(q, pagina));
  ASSERT_TRUE(CambiarAPilar(q));
  MuestraLosModulosDePilarTrasLaLectura(q, *pagina.demora, lecturas);
  EXPECT_TRUE(EsperarOContar([&] { return !IsWindow(pagina.opciones); }, "the old agency's window closes"));
  SigueSinCuadros(q);
}

// The administration window reads the agency's texts slowly; meanwhile the user closes the
// window. Its read ends with it, and the failure it then meets shows no box for a closed window.
void CerrarUnaPaginaDuranteSuLectura() {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  TextosLentos pagina;
  ASSERT_NO_FATAL_FAILURE(AbrirTextosLentos(q, pagina));
  const HWND opciones = pagina.opciones;
  const NubeLocal::FallaArmada& demora = *pagina.demora;

  PostMessageW(opciones, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(EsperarOContar(
      [&] { return Traza(q).find(L"Su ventana se cerró; la espera termina") != std::wstring::npos; },
      "the read's end with its window"));
  EXPECT_EQ(demora.Cumplidas(), 0u) << "the read ended with its window, before the slow answer";
  EXPECT_TRUE(EsperarOContar(
      [&] {
        const std::wstring t = Traza(q);
        return t.find(L"No se muestra: su ventana se cerró") != std::wstring::npos &&
               t.find(L"No se pudieron cargar los textos") != std::wstring::npos;
      },
      "the failure's box held back"))
      << "the failure's box is not shown; " << Estrecho(Traza(q));
  EXPECT_FALSE(IsWindow(opciones));
  SigueSinCuadros(q);
  EXPECT_TRUE(q.EsperarTarjeta(0)) << "the dock answers";
  PruebaVentanas::GuardarMapa(PruebaVentanas::CapturaDeLaPantalla(
                                  {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
                              L"durante_la_espera_pagina_cerrada");
}

// A module the user has not installed yet, whose archive comes slowly; the channel pushes its
// update order, and the user picks "Actualizar Permisos" during the download.
void ActualizarPermisosDuranteUnaActualizacion() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"upda");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = NubeLocal::IdsPropios(2);
  NubeLocal::PublicarModPruebaPara(id, 1, idUsuario);
  NubeLocal::FallaArmada archivo(NubeLocal::RutaArchivoModPrueba(id, 1),
                                 L"\"tipo\":\"lento\",\"archivo\":\"modprueba/v1/ModPrueba.exe.7z\",\"pieza\":16384,\"pausa\":1000");
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarCanal(PlazoDeEspera()));
  CanalLocal::Empujar(L"", L"\"tipo\":\"texto\",\"texto\":\"{\\\"Tipo\\\":\\\"upda\\\",\\\"id\\\":0}\"");
  ASSERT_TRUE(EsperarOContar([&] { return archivo.Veces() > 0; }, "the module's download began"));
  q.ActualizarPermisos();

  const std::wstring cmd = L"RECIBIDO CMD|ModPrueba|0|" + std::to_wstring(idUsuario) + L"|7|2|0";
  EXPECT_TRUE(EsperarEnLog(q.Carpeta(), cmd, PlazoDeEspera()))
      << "the module installed and opened; " << Estrecho(Traza(q));
  EXPECT_TRUE(EsperarOContar([&] { return Veces(Traza(q), L"{\"Tipo\":\"pong\"}") >= 2; },
                             "the reload's channel connected"));
  SigueSinCuadros(q);
  EXPECT_TRUE(q.EsperarTarjeta(0)) << "the dock answers";
}

// The dock's hover card of soporte's first module, clicked while the switch to Pilar reads her
// modules slowly: nothing opens (the module's catalogue is never asked for), the switch's words
// are shown, and the switch ends with Pilar's session.
void PulsarLaTarjetaDuranteUnCambioDeUsuario() {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  // "Declaraciones", soporte's module, answers as the update host does, and counts its asks.
  NubeLocal::FallaArmada catalogo(L"/20/l", L"\"tipo\":\"demora\",\"pausa\":0");
  NubeLocal::FallaArmada demora(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":15000,\"veces\":1,"
                                         L"\"accion\":\"Modulos_Usuario_TB\",\"p0\":\"82\"");
  ASSERT_TRUE(CambiarAPilar(q));
  ASSERT_TRUE(EsperarOContar([&] { return demora.Veces() > 0; }, "the switch reads Pilar's modules"));
  // The pointer goes to the logo and back to the item, whose card it showed before.
  PostMessageW(q.Dock(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
  const HWND tarjeta = q.EsperarTarjeta(0);
  ASSERT_TRUE(tarjeta);
  Quenvaro::ClicEnMedio(tarjeta);
  const HWND aviso = EsperarCuadro(q, L"Cambiar Usuario");
  ASSERT_TRUE(aviso) << "the card opens nothing for a session half switched; " << Estrecho(Traza(q));
  EXPECT_EQ(TextoDeCuadro(aviso), L"Se está cambiando de usuario. Espere a que termine e intente nuevamente.");
  PostMessageW(aviso, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(EsperarOContar([&] { return demora.Cumplidas() > 0; }, "the slow reading ended"));
  EXPECT_TRUE(EsperarOContar(
      [&] { return MuestraColor(q.Dock(), kColorAdministracion) && !MuestraColor(q.Dock(), kColorOperacion); },
      "the dock shows the new user's items"));
  EXPECT_EQ(catalogo.Veces(), 0u) << "no module of the old list was checked";
  SigueSinCuadros(q);
}

// The users page of soporte's administration window, read from the screen: its grid (the id
// column shown, for internal staff) in rows of 24 pixels, each row's "Expira" cell with the date
// picker's button at its right edge, and its "Activo" box.
constexpr POINT kGrillaUsuarios{6, 56};
constexpr POINT kBuscarUsuario{10, 14};
constexpr COLORREF kTextoGrilla = RGB(30, 30, 30);
constexpr POINT kSinFecha{50, 330};

int ArribaDeFila(long fila) { return 24 * static_cast<int>(fila); }

// A row shows its "Activo" box, ticked or not.
bool HayFilaDeUsuario(HWND grilla, long fila) {
  const RECT casilla{799, ArribaDeFila(fila) + 3, 817, ArribaDeFila(fila) + 21};
  const MapaBits mapa = PruebaVentanas::CapturaDeLaPantalla(grilla);
  return PruebaVentanas::MuestraColorEn(mapa, casilla, RGB(11, 83, 148)) ||
         PruebaVentanas::MuestraColorEn(mapa, casilla, RGB(120, 120, 120));
}

bool MuestraFecha(HWND grilla, long fila) {
  return PruebaVentanas::MuestraColorEn(PruebaVentanas::CapturaDeLaPantalla(grilla),
                                        RECT{682, ArribaDeFila(fila) + 2, 768, ArribaDeFila(fila) + 22}, kTextoGrilla);
}

// The users page, its list searched for the words of Busqueda, which only the first Filas rows
// then hold: the grid.
HWND UsuariosDe(HWND opciones, const std::pair<int, int>& pestana, const std::wstring& busqueda, long filas) {
  VistaOpciones::ElegirPestana(opciones, pestana);
  HWND grilla = nullptr, caja = nullptr;
  if (!EsperarOContar([&] {
        grilla = VistaOpciones::ControlDePagina(opciones, kGrillaUsuarios);
        caja = VistaOpciones::ControlDePagina(opciones, kBuscarUsuario);
        return grilla && caja && HayFilaDeUsuario(grilla, filas + 1);
      }, "the users page with its list"))
    return nullptr;
  for (wchar_t c : busqueda) PostMessageW(caja, WM_CHAR, c, 1);
  if (!EsperarOContar([&] { return HayFilaDeUsuario(grilla, filas) && !HayFilaDeUsuario(grilla, filas + 1); },
                      "the users searched for alone in the grid"))
    return nullptr;
  return grilla;
}

// The date picker of a row's "Expira", opened with the cell's button; nullptr when it did not show.
HWND AbrirCalendario(const Quenvaro& q, HWND grilla, long fila) {
  const LPARAM boton = MAKELPARAM(779, ArribaDeFila(fila) + 12);
  PostMessageW(grilla, WM_LBUTTONDOWN, MK_LBUTTON, boton);
  PostMessageW(grilla, WM_LBUTTONUP, 0, boton);
  return q.EsperarTitulo(L"Calendario", PlazoDeEspera());
}

// "Sin fecha" in a row's date picker.
bool QuitarLaFecha(const Quenvaro& q, HWND grilla, long fila) {
  const HWND calendario = AbrirCalendario(q, grilla, fila);
  const HWND dias = calendario ? Quenvaro::HijoEn(calendario, 0, 0) : nullptr;
  if (!dias) return false;
  const LPARAM sinFecha = MAKELPARAM(kSinFecha.x, kSinFecha.y);
  PostMessageW(dias, WM_LBUTTONDOWN, MK_LBUTTON, sinFecha);
  PostMessageW(dias, WM_LBUTTONUP, 0, sinFecha);
  return EsperarOContar([&] { return !IsWindowVisible(calendario); }, "the date picker closed");
}

// "Usuarios", two users with an expiry date. Soporte clears the first one's and the gateway
// refuses it: the user is told, and the cell shows the date the gateway keeps. Then the gateway
// holds the same change 6 s and stores it, and meanwhile soporte opens the second user's date:
// the date cleared is shown on the first user's row, the second user's stays.
void QuitarFechasDuranteOtraEdicion() {
  Quenvaro q;
  const std::wstring base = NombreUnico(L"fecha");
  const std::wstring id = std::to_wstring(NubeLocal::CrearUsuario(base + L"a", L"clave123", L"2031-05-20"));
  NubeLocal::CrearUsuario(base + L"b", L"clave123", L"2031-05-21");
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  std::vector<std::pair<int, int>> pestanas;
  const HWND opciones = AbrirOpciones(q, pestanas);
  ASSERT_TRUE(opciones && pestanas.size() == 6u) << "the administration window, with every tab";
  const HWND grilla = UsuariosDe(opciones, pestanas[1], base, 2);
  ASSERT_TRUE(grilla) << "the two users' rows on the users page";
  ASSERT_TRUE(MuestraFecha(grilla, 1) && MuestraFecha(grilla, 2)) << "the stored dates";
  {
    NubeLocal::FallaArmada rechazo(L"/qnv", L"\"tipo\":\"estado\",\"estado\":500,\"accion\":\"VigenciaUPD\",\"p0\":\"" +
                                                id + L"\"");
    ASSERT_TRUE(QuitarLaFecha(q, grilla, 1));
    const HWND cuadro = EsperarCuadro(q, L"Error al guardar");
    ASSERT_TRUE(cuadro) << "the refusal is told; " << Estrecho(Traza(q));
    EXPECT_EQ(TextoDeCuadro(cuadro), L"No se pudo guardar la fecha de expiración de " + base + L"a. Intente nuevamente.");
    EXPECT_EQ(rechazo.Veces(), 1u);
    PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(EsperarOContar([&] { return !IsWindow(cuadro); }, "the box closed"));
  }
  EXPECT_TRUE(MuestraFecha(grilla, 1)) << "the cell shows the stored date";
  PruebaVentanas::GuardarCaptura(opciones, L"durante_la_espera_fecha_rechazada");

  NubeLocal::FallaArmada demora(L"/qnv", L"\"tipo\":\"demora\",\"pausa\":6000,\"veces\":1,\"accion\":\"VigenciaUPD\",\"p0\":\"" +
                                             id + L"\"");
  ASSERT_TRUE(QuitarLaFecha(q, grilla, 1));
  ASSERT_TRUE(EsperarOContar([&] { return demora.Veces() > 0; }, "the date waits on the gateway"));
  ASSERT_TRUE(AbrirCalendario(q, grilla, 2)) << "the second user's date picker";
  ASSERT_EQ(demora.Cumplidas(), 0u) << "the picker opened while the first date waited";
  EXPECT_TRUE(EsperarOContar([&] { return !MuestraFecha(grilla, 1) && MuestraFecha(grilla, 2); },
                             "the first user's date cleared, the second user's kept"));
  PruebaVentanas::GuardarCaptura(opciones, L"durante_la_espera_fecha_durante_otra");
  SigueSinCuadros(q);
}

// --- an install that fails, told with its cause ---------------------------------------------

// The program folder lies on a disk with 412 KB free, and the user opens a module that is not
// installed yet: the box says that the disk has no room for it, not that the module is unfinished.
void AbrirUnModuloConElDiscoLleno() {
  NubeLocal::DiscoPequeno disco;
  Quenvaro q(disco.Ruta());
  const std::wstring usuario = NombreUnico(L"disco");
  const long idUsuario = NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = NubeLocal::IdsPropios(2);
  NubeLocal::PublicarModPruebaPara(id, 1, idUsuario);
  q.Preparar(usuario, L"clave123");
  ASSERT_LT(disco.Llenar(412 * 1024), 416 * 1024) << "the disk is full";
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarTarjeta(0)) << "the dock loaded its items";
  q.Pulsar(0);

  const HWND cuadro = EsperarCuadro(q, L"Error al abrir");
  ASSERT_TRUE(cuadro) << Estrecho(Traza(q));
  const std::wstring texto = TextoDeCuadro(cuadro);
  EXPECT_EQ(texto.rfind(L"No se pudo instalar el modulo: no hay espacio suficiente en el disco de \"" + q.Carpeta() +
                            L"\": se necesitan ",
                        0),
            0u)
      << Estrecho(texto);
  EXPECT_NE(texto.find(L" KB libres."), std::wstring::npos) << "the room left, about 400 KB; " << Estrecho(texto);
  PruebaVentanas::GuardarCaptura(cuadro, L"durante_la_espera_disco_lleno");
  PostMessageW(cuadro, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(EsperarOContar([&] { return !IsWindow(cuadro); }, "the box answered"));
  // The pointer leaves the item for the logo and comes back: its card shows once the opening has
  // ended, after any box it would show next.
  PostMessageW(q.Dock(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
  EXPECT_TRUE(q.EsperarTarjeta(0)) << "the dock answers";
  SigueSinCuadros(q);
}

const Caso kCasos[] = {
    {"CloseTheSignInDuringAComponentDownload", &CerrarElInicioDuranteLaDescarga},
    {"TypeThePasswordDuringTheSignIn", &TeclearLaClaveDuranteElInicio},
    {"ReloadThePermissionsDuringAPushedUpdate", &ActualizarPermisosDuranteUnaActualizacion},
    {"SwitchUserDuringTheModulesReload", &CambiarDeUsuarioDuranteLaRecarga},
    {"SwitchUserDuringAnAdministrationPage", &CambiarDeUsuarioDuranteUnaPagina},
    {"CloseAnAdministrationPageDuringItsRead", &CerrarUnaPaginaDuranteSuLectura},
    // No road acts on a session half switched.
    {"ClickTheHoverCardDuringAUserSwitch", &PulsarLaTarjetaDuranteUnCambioDeUsuario},
    // Every change says how it ended.
    {"ClearValidityDatesARefusedOneAndOneSavedDuringAnotherEdit", &QuitarFechasDuranteOtraEdicion},
    // An install that fails, told with its cause.
    {"OpenAModuleOnAFullDisk", &AbrirUnModuloConElDiscoLleno},
};

class DuranteLaEspera : public testing::TestWithParam<Caso> {};

TEST_P(DuranteLaEspera, TheProgramEndsWhereTheUserLeftIt) { GetParam().hacer(); }

INSTANTIATE_TEST_SUITE_P(Casos, DuranteLaEspera, testing::ValuesIn(kCasos), NombreDeCaso);

}  // namespace
