// The dock's built-in administration items end to end: the built Quenvaro.exe, signed in as
// internal user "soporte" (id 3, agency 7), driven from this process. "Ayuda" opens the web
// portal; " Cambiar Usuario" switches to "Pilar Soto" (id 82) of agency 9.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ApoyoOpciones.h"
#include "ApoyoPaginas.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "Texto.h"
#include "VistaOpciones.h"

using namespace PruebaVentanas;

namespace {

constexpr DWORD kEspera = 30000;
// The tools of an internal user: "Pagina DIAN", "Calculadora", " Cambiar Usuario", "Ayuda".
constexpr int kHerramientas = 4;
constexpr int kCambiarUsuario = 2;
constexpr int kAyuda = 3;

bool TamanoEntre(const RECT& r, int anchoMin, int anchoMax, int altoMin, int altoMax) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  return w >= anchoMin && w <= anchoMax && h >= altoMin && h <= altoMax;
}

// Clicks a dock tool until a window of the program that satisfies `es` shows (the dock loads its
// items after it appears); a click whose window does not show within 2 s is only a try.
HWND AbrirDesdeElDock(Quenvaro& q, int herramienta, const std::function<bool(const RECT&)>& es) {
  HWND ventana = nullptr;
  EsperarOContar([&] {
    q.PulsarHerramienta(herramienta, kHerramientas);
    ventana = q.EsperarVentana(es, 2000);
    return ventana != nullptr;
  }, "the window of the dock's tool", kEspera);
  return ventana;
}

// The users and modules the gateway was asked for, which tell a failed switch apart.
std::string ListasLeidas() {
  std::string lista;
  for (const std::string& c : CuerposEnviados(L"/qnv"))
    if (c.find("Usuario_Listar_QNV") != std::string::npos || c.find("Modulos_Usuario_TB") != std::string::npos)
      lista += c + "\n";
  return lista;
}

BOOL CALLBACK BuscarAbrir(HWND h, LPARAM p) {
  wchar_t texto[64]{};
  GetWindowTextW(h, texto, 64);
  if (IsWindowVisible(h) && IsWindowEnabled(h) && std::wstring(texto) == L"Abrir en el navegador")
    *reinterpret_cast<bool*>(p) = true;
  return TRUE;
}

// The portal's "Abrir en el navegador" is enabled once it holds the address it opened: under
// Wine the window shows that address in place of the page.
bool MuestraLaDireccion(HWND portal) {
  bool lista = false;
  EnumChildWindows(portal, &BuscarAbrir, reinterpret_cast<LPARAM>(&lista));
  return lista;
}

struct Caja {
  HWND ventana = nullptr;
  std::wstring texto;
};

BOOL CALLBACK JuntarTexto(HWND h, LPARAM p) {
  wchar_t clase[32]{}, texto[512]{};
  GetClassNameW(h, clase, 32);
  GetWindowTextW(h, texto, 512);
  if (std::wstring(clase) == L"Static") *reinterpret_cast<std::wstring*>(p) += texto;
  return TRUE;
}

// The program's message boxes now on the screen, with their texts.
std::vector<Caja> Cajas(DWORD pid) {
  std::vector<Caja> cajas;
  for (HWND v = GetTopWindow(nullptr); v; v = GetWindow(v, GW_HWNDNEXT)) {
    DWORD p = 0;
    GetWindowThreadProcessId(v, &p);
    wchar_t clase[16]{};
    GetClassNameW(v, clase, 16);
    if (p != pid || !IsWindowVisible(v) || std::wstring(clase) != L"#32770") continue;
    Caja c{v, L""};
    EnumChildWindows(v, &JuntarTexto, reinterpret_cast<LPARAM>(&c.texto));
    cajas.push_back(c);
  }
  return cajas;
}

// The tabs of soporte's administration window that these tests pick, in the strip's order.
constexpr size_t kPestanaPermisos = 2;
constexpr size_t kPestanaTarifas = 5;

void ElegirPestana(HWND opciones, const std::pair<int, int>& pestana) {
  const HWND tira = Quenvaro::HijoEn(opciones, VistaOpciones::kTira.x, VistaOpciones::kTira.y);
  const LPARAM p = MAKELPARAM((pestana.first + pestana.second) / 2, VistaOpciones::kFilaCuerpo);
  PostMessageW(tira, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(tira, WM_LBUTTONUP, 0, p);
}

// A click on the first box ("Alertas") of the permissions grid's second and third rows: one of
// them is another user's than soporte's own, which the page never lets change.
void PulsarCasillas(HWND grilla) {
  for (const int y : {24 + 24 + 12, 24 + 48 + 12}) {
    const LPARAM p = MAKELPARAM(60 + 148 + 30, y);
    PostMessageW(grilla, WM_MOUSEMOVE, 0, p);
    PostMessageW(grilla, WM_LBUTTONDOWN, MK_LBUTTON, p);
    PostMessageW(grilla, WM_LBUTTONUP, 0, p);
  }
}

// soporte signs in through the built program, whose tools block shows open.
void EntrarComoSoporte(Quenvaro& q) {
  SaveSetting(L"Quenvaro", L"Tools", L"Estado", L"False");
  q.Preparar(L"soporte", L"soporte123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
}

}  // namespace

// The texts list answering with an error page: the user who entered the tab is told in
// Spanish, no run-time error box follows, and the window stays and goes on working.
TEST(QuenvaroAdministracion, ABadListReplyIsToldAndTheWindowStays) {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));

  HWND opciones = nullptr;
  EsperarOContar([&] {
    RECT r;
    GetClientRect(q.Dock(), &r);
    const LPARAM pie = MAKELPARAM(r.right / 2, r.bottom - 10);
    PostMessageW(q.Dock(), WM_LBUTTONDOWN, MK_LBUTTON, pie);
    PostMessageW(q.Dock(), WM_LBUTTONUP, 0, pie);
    opciones = q.EsperarVentana([](const RECT& v) { return TamanoEntre(v, 888, 960, 552, 640); }, 2000);
    return opciones != nullptr;
  }, "the administration window from the dock's bottom strip", kEspera);
  ASSERT_TRUE(opciones) << "the administration window";
  const HWND pestanas = Quenvaro::HijoEn(opciones, 7, 4);
  ASSERT_TRUE(pestanas);

  NubeLocal::ArmarFalla(L"/7", L"\"tipo\":\"sin-marca\",\"accion\":\"Textos_Listar\"");
  const LPARAM textos = MAKELPARAM(600, 18), tarifas = MAKELPARAM(715, 18);
  PostMessageW(pestanas, WM_LBUTTONDOWN, MK_LBUTTON, textos);
  PostMessageW(pestanas, WM_LBUTTONUP, 0, textos);
  std::vector<Caja> cajas;
  EXPECT_TRUE(BombearHasta([&] { return !(cajas = Cajas(q.Pid())).empty(); }, kEspera)) << "a message";
  NubeLocal::QuitarFalla(L"/7");
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].texto.find(L"No se pudieron cargar los textos"), std::wstring::npos) << TextoAUtf8(cajas[0].texto);
  GuardarCaptura(cajas[0].ventana, L"quenvaro_admin_textos_html");
  ASSERT_TRUE(q.Responder(IDOK, kEspera));
  ASSERT_TRUE(BombearHasta([&] { return Cajas(q.Pid()).empty(); }, kEspera));

  // The window goes on: the tariffs tab loads its list, and still no box is shown.
  const int antes = Contar(CuerposEnviados(L"/7"), "\"q\":\"Tarifa_Listar\"");
  PostMessageW(pestanas, WM_LBUTTONDOWN, MK_LBUTTON, tarifas);
  PostMessageW(pestanas, WM_LBUTTONUP, 0, tarifas);
  EXPECT_TRUE(BombearHasta([&] { return Contar(CuerposEnviados(L"/7"), "\"q\":\"Tarifa_Listar\"") > antes; }, kEspera));
  EXPECT_TRUE(IsWindow(opciones) && IsWindowVisible(opciones));
  EXPECT_TRUE(Cajas(q.Pid()).empty());
  GuardarCaptura(opciones, L"quenvaro_admin_tras_falla");
}

// A profile level outside the role list: the administration window does not open, one Spanish
// message says why, and the program and its dock stay; once the profile reads, the window opens.
TEST(QuenvaroAdministracion, AProfileLevelOutsideTheRolesKeepsTheWindowClosedAndTheDock) {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));

  NubeLocal::ArmarFalla(L"/qnv", L"\"tipo\":\"tabla\",\"columnas\":[\"Admin\",\"Correo\",\"Pass\",\"Expira\"],"
                                 L"\"filas\":[[\"40000\",\"\",\"\",\"\"]],\"accion\":\"Perfil\",\"p0\":\"3\"");
  // The sign-in has ended, so the dock has loaded its items: one click, one request, one box.
  q.PulsarPie();
  std::vector<Caja> cajas;
  const bool aviso = BombearHasta([&] { return !(cajas = Cajas(q.Pid())).empty(); }, kEspera);
  NubeLocal::QuitarFalla(L"/qnv");
  ASSERT_TRUE(aviso) << "a message";
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].texto.find(L"Run-time error"), std::wstring::npos) << TextoAUtf8(cajas[0].texto);
  EXPECT_NE(cajas[0].texto.find(L"nivel de perfil no válido"), std::wstring::npos) << TextoAUtf8(cajas[0].texto);
  GuardarCaptura(cajas[0].ventana, L"quenvaro_admin_perfil_no_valido");
  ASSERT_TRUE(q.Responder(IDOK, kEspera));
  ASSERT_TRUE(BombearHasta([&] { return Cajas(q.Pid()).empty(); }, kEspera));
  EXPECT_FALSE(q.Termino(0)) << "the program goes on";
  EXPECT_TRUE(IsWindowVisible(q.Dock()));

  // The same click with the profile as stored opens the window.
  q.PulsarPie();
  EXPECT_TRUE(q.EsperarVentana([](const RECT& v) { return TamanoEntre(v, 888, 960, 552, 640); }, kEspera))
      << "the administration window";
  GuardarCaptura(q.Dock(), L"quenvaro_admin_dock_tras_perfil");
}

TEST(QuenvaroAdministracion, TheDocksPortalAndSwitchItems) {
  Quenvaro q;
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPortal.clave, NubeLocal::kPortal);
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));

  // "Ayuda": the portal window, which under Wine shows the address it opened.
  HWND portal = AbrirDesdeElDock(q, kAyuda, [](const RECT& r) { return TamanoEntre(r, 730, 790, 540, 620); });
  ASSERT_TRUE(portal);
  ASSERT_TRUE(BombearHasta([] { return !NubeLocal::VisitasDelPortal(3).empty(); }, kEspera));
  const std::vector<std::pair<std::wstring, std::wstring>> claves{
      {L"usuario", L"3"}, {L"empresa", L"7"}, {L"nombre", L"Soporte Quenvaro"}};
  EXPECT_EQ(NubeLocal::VisitasDelPortal(3)[0], claves);
  EXPECT_TRUE(BombearHasta([&] { return MuestraLaDireccion(portal); }, kEspera)) << "the portal's address";
  GuardarCaptura(portal, L"quenvaro_portal");
  PostMessageW(portal, WM_CLOSE, 0, 0);

  // " Cambiar Usuario": the third agency, its first user, "Aceptar".
  HWND cambio = AbrirDesdeElDock(q, kCambiarUsuario, [](const RECT& r) { return TamanoEntre(r, 349, 380, 190, 250); });
  ASSERT_TRUE(cambio);
  GuardarCaptura(cambio, L"quenvaro_cambiar_usuario");
  const HWND picAgencia = Quenvaro::HijoEn(cambio, 20, 35), picUsuario = Quenvaro::HijoEn(cambio, 20, 93),
             btnLogin = Quenvaro::HijoEn(cambio, 183, 137);
  ASSERT_TRUE(picAgencia && picUsuario && btnLogin);
  PostMessageW(picAgencia, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(picAgencia, WM_KEYDOWN, VK_DOWN, 0);
  // Until the agency's users are in the box, a user cannot be chosen and "Aceptar" does nothing.
  // Keys typed while the box is read come through afterwards, and clicks do not: each round ends
  // on the first user however many rounds' keys arrive together.
  EXPECT_TRUE(BombearHasta([&] {
    PostMessageW(picUsuario, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(picUsuario, WM_KEYDOWN, VK_UP, 0);
    Quenvaro::ClicEnMedio(btnLogin);
    return BombearHasta([&] { return !IsWindow(cambio); }, 1000);
  }, kEspera));
  EXPECT_TRUE(BombearHasta([] { return Contar(CuerposEnviados(L"/qnv"), "\"q\":\"Modulos_Usuario_TB\",\"p\":[82]") > 0; },
                           kEspera))
      << "the dock reloaded the modules of the new user; the lists it read:\n" << ListasLeidas();
  // Pilar's one group, "Administración", in place of the Operación of "soporte".
  EXPECT_TRUE(BombearHasta(
      [&] { return MuestraColor(q.Dock(), RGB(0x2D, 0xA4, 0x4E)) && !MuestraColor(q.Dock(), RGB(0x1F, 0x6F, 0xEB)); },
      kEspera))
      << "the dock shows the new user's items";
  GuardarCaptura(q.Dock(), L"quenvaro_dock_cambiado");
}

// The permissions list cut inside its last row, with the cut length announced: the page says it
// could not read the list and shows no row, so no user's permissions can be saved from it (an
// "Aplicaciones" value cut short would revoke modules). Once the list reads whole, the same
// clicks save.
TEST(QuenvaroAdministracion, APermissionsListCutShortIsToldAndNothingCanBeSavedFromIt) {
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntrarComoSoporte(q));
  q.PulsarPie();
  const HWND opciones = q.EsperarTitulo(VistaOpciones::kTitulo, kEspera);
  ASSERT_TRUE(opciones) << "the administration window";
  std::vector<std::pair<int, int>> pestanas;
  ASSERT_TRUE(VistaOpciones::EsperarEnSuSitio(opciones, kEspera, pestanas)) << "the window shows in its place";
  ASSERT_EQ(pestanas.size(), 6u);

  const int corte = NubeLocal::ArmarFalla(
      L"/qnv", L"\"tipo\":\"cortada\",\"forma\":\"largo-cortado\",\"accion\":\"Usuario_Permisos_ListarTB\"");
  ElegirPestana(opciones, pestanas[kPestanaPermisos]);
  std::vector<Caja> cajas;
  ASSERT_TRUE(BombearHasta([&] { return !(cajas = Cajas(q.Pid())).empty(); }, kEspera)) << "a message";
  EXPECT_GT(NubeLocal::VecesServida(corte), 0u);
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].texto.find(L"No se pudieron cargar los permisos"), std::wstring::npos) << TextoAUtf8(cajas[0].texto);
  GuardarCaptura(cajas[0].ventana, L"quenvaro_admin_permisos_cortados");
  ASSERT_TRUE(q.Responder(IDOK, kEspera));
  ASSERT_TRUE(BombearHasta([&] { return Cajas(q.Pid()).empty(); }, kEspera));
  const HWND pagina = Quenvaro::HijoEn(opciones, VistaOpciones::kPaginas.x, VistaOpciones::kPaginas.y);
  const HWND grilla = pagina ? Quenvaro::HijoEn(pagina, 6, 56) : nullptr;
  ASSERT_TRUE(grilla) << "the permissions grid";
  GuardarCaptura(opciones, L"quenvaro_admin_permisos_sin_filas");

  // A save is answered by the cloud as done, without touching its data (this fault takes the
  // list's place on the path). The clicks have run once the tariffs' list is asked for.
  const int guardado = NubeLocal::ArmarFalla(L"/qnv", L"\"tipo\":\"tabla\",\"columnas\":[\"Res\"],"
                                                      L"\"filas\":[[\"OK\"]],\"accion\":\"Usuario_Permisos_UPD_TB\"");
  PulsarCasillas(grilla);
  const int tarifas = Contar(CuerposEnviados(L"/7"), "\"q\":\"Tarifa_Listar\"");
  ElegirPestana(opciones, pestanas[kPestanaTarifas]);
  ASSERT_TRUE(BombearHasta([&] { return Contar(CuerposEnviados(L"/7"), "\"q\":\"Tarifa_Listar\"") > tarifas; }, kEspera));
  EXPECT_EQ(NubeLocal::VecesServida(guardado), 0u) << "a row was saved from the cut list";

  // The whole list: the same clicks save.
  ElegirPestana(opciones, pestanas[kPestanaPermisos]);
  EXPECT_TRUE(BombearHasta([&] {
    PulsarCasillas(grilla);
    return BombearHasta([&] { return NubeLocal::VecesServida(guardado) > 0; }, 2000);
  }, kEspera)) << "the clicks reach a box of the whole list";
  GuardarCaptura(opciones, L"quenvaro_admin_permisos_enteros");
  NubeLocal::QuitarFalla(L"/qnv");
}
