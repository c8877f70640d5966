// The administration pages of each user of the demo agency (README's user table) through the
// built Quenvaro.exe: sign in, open the window from the dock's bottom strip (or, for an expired
// password, from the forced change), visit every tab and tell the page it shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ApoyoOpciones.h"
#include "ApoyoPaginas.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "VistaOpciones.h"

using namespace PruebaVentanas;

namespace {

constexpr DWORD kEspera = 30000;
constexpr const wchar_t* kTitulo = VistaOpciones::kTitulo;
constexpr POINT kAgregarUsuario{12, 510};

enum class Camino { Dock, CambioObligatorio };

// A page: its name in screenshots, a control only it has (its top-left corner on the page) and
// the request its visit sends, with the path it goes on.
struct Pagina {
  const wchar_t* nombre;
  POINT control;
  std::wstring ruta;
  std::string pedido;
};

const Pagina kPaginasOpciones[6] = {
    {L"clave", {102, 37}, L"", ""},                                           // the e-mail box; loads nothing
    {L"usuarios", {10, 14}, L"/qnv", "\"q\":\"Usuario_Listar\""},              // the search box
    {L"permisos", {10, 14}, L"/qnv", "\"q\":\"Usuario_Permisos_ListarTB\""},   // the same search box
    {L"grupos", {318, 14}, L"/qnv", "\"q\":\"Empresa_Grupo_Listar\""},         // the members' grid
    {L"textos", {431, 44}, L"/7", "\"q\":\"Textos_Listar\""},                  // the texts' grid
    {L"tarifas", {568, 22}, L"/7", "\"q\":\"Tarifa_Listar\""},                 // "Agregar Tarifa"
};

int Pedidos(long pagina) {
  const Pagina& p = kPaginasOpciones[pagina];
  return p.pedido.empty() ? 0 : Contar(CuerposEnviados(p.ruta), p.pedido);
}

// Whether the window shows page `pagina`: its control is on the page box shown, the frame's
// "Agregar" stands only under the users page (whose controls the permissions page repeats).
bool Muestra(HWND opciones, long pagina) {
  if (!VistaOpciones::ControlDePagina(opciones, kPaginasOpciones[pagina].control)) return false;
  if (pagina == 1 || pagina == 2)
    return (Quenvaro::HijoEn(opciones, kAgregarUsuario.x, kAgregarUsuario.y) != nullptr) == (pagina == 1);
  return true;
}

// The administration window of the signed-in user, opened the user's way: the forced change
// after the sign-in's message, or the dock's bottom strip (the dock shows once it takes clicks).
HWND AbrirOpciones(Quenvaro& q, Camino camino) {
  if (camino == Camino::CambioObligatorio) {
    if (!q.Entrar()) return nullptr;
    if (!q.Responder(IDOK, kEspera)) return nullptr;  // "Por seguridad debe cambiar la contraseña"
    return q.EsperarTitulo(kTitulo, kEspera);
  }
  if (!q.IniciarSesion()) return nullptr;
  q.PulsarPie();
  return q.EsperarTitulo(kTitulo, kEspera);
}

struct UsuarioDemo {
  const wchar_t* usuario;
  const wchar_t* clave;
  Camino camino;
  std::vector<long> paginas;  // the page of each tab, in the strip's order
};

// Signs in as the user, opens the administration window the user's way, checks that the strip
// has one tab per expected page and that each tab shows its page; screenshots of every page.
void RevisarPaginas(const UsuarioDemo& u) {
  Quenvaro q;
  q.Preparar(u.usuario, u.clave);
  ASSERT_TRUE(q.Iniciar());
  const HWND opciones = AbrirOpciones(q, u.camino);
  ASSERT_TRUE(opciones) << "the administration window showed";
  ASSERT_TRUE(BombearHasta([&] { return Muestra(opciones, 0); }, kEspera)) << "it opens on the password page";
  std::vector<std::pair<int, int>> pestanas;
  ASSERT_TRUE(VistaOpciones::EsperarEnSuSitio(opciones, kEspera, pestanas)) << "the window shows in its place";
  const std::wstring captura = std::wstring(L"paginas_demo_") + u.usuario + L"_";
  GuardarCaptura(opciones, captura + kPaginasOpciones[0].nombre);
  ASSERT_EQ(pestanas.size(), u.paginas.size()) << "tabs in the strip";
  for (size_t i = 1; i < pestanas.size(); ++i) {
    const long pagina = u.paginas[i];
    const int antes = Pedidos(pagina);
    VistaOpciones::ElegirPestana(opciones, pestanas[i]);
    EXPECT_TRUE(BombearHasta([&] { return Pedidos(pagina) > antes && Muestra(opciones, pagina); }, kEspera))
        << "tab " << i << " shows page " << pagina;
    GuardarCaptura(opciones, captura + kPaginasOpciones[pagina].nombre);
  }
}

}  // namespace

TEST(PaginasDemo, EachDemoUserSeesThePagesTheReadmeNames) {
  const UsuarioDemo usuarios[] = {
      {L"soporte", L"soporte123", Camino::Dock, {0, 1, 2, 3, 4, 5}},  // internal staff
      {L"ana", L"ana123", Camino::Dock, {0, 1, 2, 3, 4, 5}},          // "Admin"
      {L"lucia", L"lucia123", Camino::Dock, {0, 1, 2, 3, 4, 5}},      // "Lider"
      {L"marta", L"marta123", Camino::Dock, {0, 4, 5}},               // "User"
      {L"nuevo", L"nuevo123", Camino::Dock, {0, 4, 5}},               // "User" without modules
      {L"luis", L"luis123", Camino::CambioObligatorio, {0}},
      {L"camila", L"80716", Camino::CambioObligatorio, {0}},
  };
  for (const UsuarioDemo& u : usuarios) {
    SCOPED_TRACE(testing::Message() << "user " << u.usuario);
    RevisarPaginas(u);
  }
}
