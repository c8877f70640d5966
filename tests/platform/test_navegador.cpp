// The browser layer as Wine gives it: the system's WebBrowser control is created and raises
// its navigation events, but without a document engine (no mshtml, no Gecko) it shows no
// page, so the layer shows the address and the shell button in its place.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "Forms.h"
#include "Navegador.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"

using namespace PruebaVentanas;

namespace {

// The class id goes to the Navegador. Passing a name that does not exist lets a test watch the
// layer without a control.
class frmNavegacion : public Form {
 public:
  explicit frmNavegacion(std::wstring clase = L"Shell.Explorer.2")
      : Form({.nombre = L"frmNavegacion", .caption = L"Navegador", .ancho = 420, .alto = 300}),
        Navegador1(this, {.nombre = L"Navegador1", .x = 7, .y = 4, .ancho = 400, .alto = 286}, std::move(clase)) {}
  // Unloading here removes the windows when a test's form leaves scope, even if an assertion ended
  // the test early.
  ~frmNavegacion() override { Unload(); }

  Navegador Navegador1;
};

// What the control raised, in order, as short texts.
struct Eventos {
  explicit Eventos(Navegador& n) : nav(n) {
    // The connections are kept in c for as long as this object lives.
    c.emplace_back(n.Listo.Conectar([this] { ++listos; }));
    c.emplace_back(n.BeforeNavigate2.Conectar(
        [this](IDispatch* pDisp, const std::wstring& url, long, const std::wstring& marco, bool& cancel) {
          vistos.push_back(L"BeforeNavigate2 " + url + (nav.EsPrincipal(pDisp) ? L" principal" : L" marco") +
                           (marco.empty() ? L"" : L" " + marco));
          // cancelar is read at each event, so a test can refuse one navigation and allow the
          // next.
          cancel = cancelar;
        }));
    c.emplace_back(n.NewWindow2.Conectar([this](bool&) { vistos.push_back(L"NewWindow2"); }));
    c.emplace_back(n.DownloadBegin.Conectar([this] { vistos.push_back(L"DownloadBegin"); }));
    c.emplace_back(n.DownloadComplete.Conectar([this] { vistos.push_back(L"DownloadComplete"); }));
    c.emplace_back(n.FileDownload.Conectar([this](bool, bool&) { vistos.push_back(L"FileDownload"); }));
  }
  bool Visto(const std::wstring& e) const {
    for (auto& v : vistos)
      if (v == e) return true;
    return false;
  }

  Navegador& nav;
  std::vector<ConexionConAmbito> c;
  std::vector<std::wstring> vistos;
  int listos = 0;
  bool cancelar = false;
};

int Solicitudes(const std::wstring& ruta) {
  const std::wstring r = NubeLocal::Registro(ruta);
  int n = 0;
  // Counts each "metodo" key in the local server's record for the path, one per request. The
  // search restarts at p + 1 so the same match is never counted twice.
  for (size_t p = r.find(L"\"metodo\""); p != std::wstring::npos; p = r.find(L"\"metodo\"", p + 1)) ++n;
  return n;
}

std::wstring TextoDe(HWND h) {
  // One extra character leaves room for the NUL. The resize then keeps only the characters
  // GetWindowTextW really copied.
  std::wstring t(GetWindowTextLengthW(h) + 1, L'\0');
  t.resize(GetWindowTextW(h, t.data(), static_cast<int>(t.size())));
  return t;
}

std::wstring UrlDeArchivo(std::wstring ruta) {
  for (auto& ch : ruta)
    if (ch == L'\\') ch = L'/';
  return L"file:///" + ruta;
}

// A form whose control is in place and has raised Listo.
struct FormaLista {
  // f is declared before e, so the Navegador that e watches already exists. e also connects before
  // Show, so no Listo is missed. listo stays false when Listo does not come within the wait, and
  // each test asserts it.
  explicit FormaLista(std::wstring clase = L"Shell.Explorer.2") : f(std::move(clase)), e(f.Navegador1) {
    f.Show();
    listo = BombearHasta([&] { return e.listos > 0; });
  }
  frmNavegacion f;
  Eventos e;
  bool listo;
};

std::wstring UrlDePrueba(const std::wstring& ruta) { return std::wstring(L"https://") + NubeLocal::kActualizaciones + ruta; }

// Maps the window's screen rectangle, seen as two points, into its parent's client coordinates.
RECT RectEnPadre(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

TEST(Navegador, IsCreatedInPlaceAndReadyOnce) {
  frmNavegacion f;
  Eventos e(f.Navegador1);
  f.Show();
  ASSERT_TRUE(BombearHasta([&] { return e.listos > 0; }));
  EXPECT_FALSE(f.Navegador1.MuestraRespaldo());
  EXPECT_NE(GetWindow(f.Navegador1.hWnd(), GW_CHILD), nullptr);  // the control's own window
  EXPECT_EQ(f.Navegador1.LocationURL(), L"");

  // A navigation after Listo must not raise Listo again. This is checked once the navigation has
  // finished.
  f.Navegador1.Navigate(L"about:blank");
  ASSERT_TRUE(BombearHasta([&] { return e.Visto(L"DownloadComplete"); }));
  EXPECT_EQ(e.listos, 1);
}

TEST(Navegador, TopLevelNavigationRaisesItsEventsThenShowsTheAddress) {
  const std::wstring ruta = L"/pruebas/bytes/1801", url = UrlDePrueba(ruta);
  FormaLista l;
  ASSERT_TRUE(l.listo);
  auto& f = l.f;
  auto& e = l.e;

  f.Navegador1.Navigate(url);
  // The page comes from the local server, so the wait is longer than the default.
  ASSERT_TRUE(BombearHasta([&] { return f.Navegador1.MuestraRespaldo(); }, 15000));

  const std::vector<std::wstring> esperados{L"BeforeNavigate2 " + url + L" principal", L"DownloadBegin",
                                            L"DownloadComplete"};
  EXPECT_EQ(e.vistos, esperados);  // Wine raises neither NewWindow2 nor FileDownload
  // Exactly one request for this path reached the local server.
  EXPECT_EQ(Solicitudes(ruta), 1);
  EXPECT_EQ(f.Navegador1.LocationURL(), url);
  EXPECT_EQ(TextoDe(f.Navegador1.TextoDireccion()), url);
  EXPECT_TRUE(IsWindowVisible(f.Navegador1.BotonAbrir()));
  EXPECT_TRUE(IsWindowEnabled(f.Navegador1.BotonAbrir()));
  EXPECT_EQ(TextoDe(f.Navegador1.BotonAbrir()), L"Abrir en el navegador");
  GuardarCaptura(f.hWnd(), L"navegador_sin_motor");
}

TEST(Navegador, CancelInBeforeNavigate2StopsTheNavigation) {
  const std::wstring ruta = L"/pruebas/bytes/1802", url = UrlDePrueba(ruta);
  FormaLista l;
  ASSERT_TRUE(l.listo);
  auto& f = l.f;
  auto& e = l.e;

  e.cancelar = true;
  f.Navegador1.Navigate(url);
  // Waits for the cancelled navigation's event before allowing the next one.
  ASSERT_TRUE(BombearHasta([&] { return !e.vistos.empty(); }));
  // A second, allowed navigation ends after the cancelled one would have.
  e.cancelar = false;
  f.Navegador1.Navigate(L"about:blank");
  ASSERT_TRUE(BombearHasta([&] { return e.Visto(L"DownloadComplete"); }));

  const std::vector<std::wstring> esperados{L"BeforeNavigate2 " + url + L" principal",
                                            L"BeforeNavigate2 about:blank principal", L"DownloadBegin",
                                            L"DownloadComplete"};
  EXPECT_EQ(e.vistos, esperados);
  // The cancelled address never reached the server.
  EXPECT_EQ(Solicitudes(ruta), 0);
  EXPECT_EQ(f.Navegador1.LocationURL(), L"about:blank");
  // about:blank completes without the address fallback.
  EXPECT_FALSE(f.Navegador1.MuestraRespaldo());
}

TEST(Navegador, FramesNeverNavigateWithoutADocumentEngine) {
  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"marco.html", "<p>marco</p>");
  EscribirArchivo(carpeta / L"pagina.html", "<html><body><iframe name=\"m\" src=\"marco.html\"></iframe></body></html>");
  FormaLista l;
  ASSERT_TRUE(l.listo);
  auto& f = l.f;
  auto& e = l.e;

  f.Navegador1.Navigate(UrlDeArchivo(carpeta / L"pagina.html"));
  ASSERT_TRUE(BombearHasta([&] { return f.Navegador1.MuestraRespaldo(); }, 15000));

  // Wine hands file addresses to BeforeNavigate2 as paths; only the top-level page comes.
  const std::vector<std::wstring> esperados{L"BeforeNavigate2 " + (carpeta / L"pagina.html") + L" principal",
                                            L"DownloadBegin", L"DownloadComplete"};
  EXPECT_EQ(e.vistos, esperados);
}

TEST(Navegador, TellsItsOwnBrowserFromAnother) {
  frmNavegacion f1, f2;
  IDispatch* de1 = nullptr;
  IDispatch* de2 = nullptr;
  auto c1 = f1.Navegador1.BeforeNavigate2.Conectar(
      [&](IDispatch* p, const std::wstring&, long, const std::wstring&, bool& cancel) { de1 = p, cancel = true; });
  auto c2 = f2.Navegador1.BeforeNavigate2.Conectar(
      [&](IDispatch* p, const std::wstring&, long, const std::wstring&, bool& cancel) { de2 = p, cancel = true; });
  f1.Show();
  f2.Show();
  f1.Navegador1.Navigate(L"about:blank");
  f2.Navegador1.Navigate(L"about:blank");
  ASSERT_TRUE(BombearHasta([&] { return de1 && de2; }));

  EXPECT_TRUE(f1.Navegador1.EsPrincipal(de1));
  EXPECT_TRUE(f2.Navegador1.EsPrincipal(de2));
  EXPECT_FALSE(f1.Navegador1.EsPrincipal(de2));
  EXPECT_FALSE(f2.Navegador1.EsPrincipal(de1));
  EXPECT_FALSE(f1.Navegador1.EsPrincipal(nullptr));
}

TEST(Navegador, FollowsTheFourEdgesOfItsForm) {
  frmNavegacion f;
  f.Show();
  const HWND control = GetWindow(f.Navegador1.hWnd(), GW_CHILD);
  ASSERT_NE(control, nullptr);
  RECT cliente{};
  GetClientRect(f.hWnd(), &cliente);
  // The right and bottom margins are measured before the resize, so they can be compared after
  // growing and shrinking.
  const int derecha = cliente.right - (f.Navegador1.Left() + f.Navegador1.Width());
  const int abajo = cliente.bottom - (f.Navegador1.Top() + f.Navegador1.Height());

  f.Move(f.Left(), f.Top(), f.Width() + 150, f.Height() + 90);
  GetClientRect(f.hWnd(), &cliente);

  EXPECT_EQ(f.Navegador1.Left(), 7);
  EXPECT_EQ(f.Navegador1.Top(), 4);
  EXPECT_EQ(cliente.right - (f.Navegador1.Left() + f.Navegador1.Width()), derecha);
  EXPECT_EQ(cliente.bottom - (f.Navegador1.Top() + f.Navegador1.Height()), abajo);
  EXPECT_EQ(RectEnPadre(f.Navegador1.hWnd()).right, f.Navegador1.Left() + f.Navegador1.Width());
  RECT r = RectEnPadre(control);
  // The control's own child window is resized along with the Navegador.
  EXPECT_EQ(r.right - r.left, f.Navegador1.Width());  // the control's own window too
  EXPECT_EQ(r.bottom - r.top, f.Navegador1.Height());

  f.Move(f.Left(), f.Top(), f.Width() - 200, f.Height() - 120);
  GetClientRect(f.hWnd(), &cliente);
  EXPECT_EQ(cliente.right - (f.Navegador1.Left() + f.Navegador1.Width()), derecha);
  EXPECT_EQ(cliente.bottom - (f.Navegador1.Top() + f.Navegador1.Height()), abajo);
}

TEST(Navegador, WithoutTheControlShowsTheAddressAndOpensItWithTheShell) {
  // A URL scheme of this test, whose handler writes the address it was given into a file.
  CarpetaTemporal carpeta;
  const std::wstring salida = carpeta / L"abierto.txt";
  const std::wstring comando = L"cmd.exe /c echo %1>\"" + salida + L"\"";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\quenvaro-prueba", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // An empty "URL Protocol" value marks the key as a URL scheme. Its size, sizeof(wchar_t), is
  // just the terminating NUL.
  RegSetValueExW(k, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
  RegSetKeyValueW(k, L"shell\\open\\command", nullptr, REG_SZ, comando.c_str(),
                  static_cast<DWORD>((comando.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);

  // With this class id the control cannot be created. The fallback shows at once, and Listo is
  // still raised once.
  frmNavegacion f(L"Quenvaro.NoExiste");
  Eventos e(f.Navegador1);
  f.Show();
  EXPECT_TRUE(f.Navegador1.MuestraRespaldo());
  EXPECT_FALSE(IsWindowEnabled(f.Navegador1.BotonAbrir()));  // nothing to open yet
  ASSERT_TRUE(BombearHasta([&] { return e.listos > 0; }));

  // Without a control, Navigate only sets the address text and LocationURL. Both are read back
  // without pumping.
  f.Navegador1.Navigate(L"quenvaro-prueba:hola");
  EXPECT_EQ(TextoDe(f.Navegador1.TextoDireccion()), L"quenvaro-prueba:hola");
  EXPECT_EQ(f.Navegador1.LocationURL(), L"quenvaro-prueba:hola");
  GuardarCaptura(f.hWnd(), L"navegador_sin_control");
  SendMessageW(f.Navegador1.BotonAbrir(), BM_CLICK, 0, 0);

  // The shell runs the handler in another process, so the wait lasts until the file exists and has
  // content.
  ASSERT_TRUE(BombearHasta([&] { return ExisteRuta(salida) && !LeerArchivo(salida).empty(); }, 20000));
  const std::vector<char> texto = LeerArchivo(salida);
  // "quenvaro-prueba:hola" is 20 characters. Only those are compared, leaving out the line break
  // that echo adds.
  EXPECT_EQ(std::string(texto.begin(), texto.end()).substr(0, 20), "quenvaro-prueba:hola");
  EXPECT_TRUE(e.vistos.empty());  // no control, no events
  EXPECT_EQ(e.listos, 1);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\quenvaro-prueba");
}
