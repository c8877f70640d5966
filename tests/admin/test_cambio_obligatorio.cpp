// The forced password change end to end: the built Quenvaro.exe, started from a program
// folder of its own against the local cloud, driven from this process through its windows.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "App.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "Collection.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "Settings.h"
#include "cInternet.h"
#include "modApps.h"

using namespace PruebaVentanas;

namespace {

constexpr DWORD kEspera = 30000;

struct Busqueda {
  DWORD pid;
  const std::wstring* titulo;
  const wchar_t* clase;
  HWND hallada;
};

BOOL CALLBACK BuscarVentana(HWND h, LPARAM p) {
  auto& b = *reinterpret_cast<Busqueda*>(p);
  DWORD dueno = 0;
  GetWindowThreadProcessId(h, &dueno);
  wchar_t texto[256]{}, clase[64]{};
  GetWindowTextW(h, texto, 256);
  GetClassNameW(h, clase, 64);
  if (dueno != b.pid || !IsWindowVisible(h) || *b.titulo != texto) return TRUE;
  if (b.clase && lstrcmpiW(b.clase, clase) != 0) return TRUE;
  b.hallada = h;
  return FALSE;
}

// A top-level window of the process with this caption (and class, when given), once it shows.
HWND EsperarVentana(DWORD pid, const std::wstring& titulo, const wchar_t* clase = nullptr) {
  Busqueda b{pid, &titulo, clase, nullptr};
  BombearHasta(
      [&] {
        b.hallada = nullptr;
        EnumWindows(&BuscarVentana, reinterpret_cast<LPARAM>(&b));
        return b.hallada != nullptr;
      },
      kEspera);
  return b.hallada;
}

// The visible descendants of a window with their rectangles in its client coordinates.
struct Hijo {
  HWND h;
  RECT r;
  std::wstring clase;
};

struct DatosHijos {
  HWND padre;
  std::vector<Hijo> hijos;
};

BOOL CALLBACK AgregarHijo(HWND h, LPARAM p) {
  auto& d = *reinterpret_cast<DatosHijos*>(p);
  if (!IsWindowVisible(h)) return TRUE;
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, d.padre, reinterpret_cast<POINT*>(&r), 2);
  wchar_t clase[64]{};
  GetClassNameW(h, clase, 64);
  d.hijos.push_back({h, r, clase});
  return TRUE;
}

std::vector<Hijo> Hijos(HWND padre) {
  DatosHijos d{padre, {}};
  EnumChildWindows(padre, &AgregarHijo, reinterpret_cast<LPARAM>(&d));
  return d.hijos;
}

// The text boxes of a window, top to bottom.
std::vector<HWND> Cajas(HWND ventana) {
  std::vector<Hijo> cajas;
  for (const Hijo& h : Hijos(ventana))
    if (lstrcmpiW(h.clase.c_str(), L"Edit") == 0) cajas.push_back(h);
  std::sort(cajas.begin(), cajas.end(), [](const Hijo& a, const Hijo& b) { return a.r.top < b.r.top; });
  std::vector<HWND> r;
  for (const Hijo& h : cajas) r.push_back(h.h);
  return r;
}

std::wstring Texto(HWND h) {
  wchar_t t[512]{};
  SendMessageW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(t));
  return t;
}

// The options window's text boxes (e-mail, old, new, confirmation, PDF, XML) once the old
// password is in its box.
std::vector<HWND> CajasLlenas(HWND opciones) {
  std::vector<HWND> cajas;
  BombearHasta([&] {
    cajas = Cajas(opciones);
    return cajas.size() == 6 && !Texto(cajas[1]).empty();
  }, kEspera);
  return cajas;
}

void PonerTexto(HWND h, const std::wstring& t) { SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str())); }

// Answers the message box of the program with this title and returns its text.
std::wstring Responder(DWORD pid, const std::wstring& titulo) {
  HWND caja = EsperarVentana(pid, titulo, L"#32770");
  if (!caja) return L"<sin mensaje>";
  std::wstring texto;
  for (const Hijo& h : Hijos(caja))
    if (lstrcmpiW(h.clase.c_str(), L"Static") == 0 && !Texto(h.h).empty()) texto = Texto(h.h);
  PostMessageW(caja, WM_COMMAND, IDOK, 0);
  return texto;
}

class CambioObligatorioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
                NubeLocal::kActualizaciones);
    for (const wchar_t* archivo : {L"Quenvaro.exe", L"base.dll", L"7zdec.dll", L"virtual.dll"})
      ASSERT_TRUE(CopyFileW((App::Path() + L"\\" + archivo).c_str(), (programa_ / archivo).c_str(), FALSE));
    // The launcher is current (app 1 of the cloud's catalogue), so the self-check lets it run.
    AbrirBaseConfig(programa_.Ruta());
    const std::wstring exe = programa_ / L"Quenvaro.exe";
    Quenvaro::RegistrarLanzador(programa_.Ruta());
    GuardarConfig(2, Variant(L"0"));
    BaseConfig->Cerrar();

    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring linea = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               programa_.Ruta().c_str(), &si, &proceso_));
    CloseHandle(proceso_.hThread);
  }
  void TearDown() override {
    // The dock is an application bar of the whole display: it leaves the shell's list before
    // its process is ended, so the next test's bar finds the edge free.
    if (HWND dock = BuscarDock()) {
      APPBARDATA abd{};
      abd.cbSize = sizeof abd;
      abd.hWnd = dock;
      SHAppBarMessage(ABM_REMOVE, &abd);
    }
    TerminateProcess(proceso_.hProcess, 0);
    WaitForSingleObject(proceso_.hProcess, 10000);
    CloseHandle(proceso_.hProcess);
  }
  DWORD Pid() const { return proceso_.dwProcessId; }
  HWND BuscarDock() const {
    const std::wstring sinTitulo;
    Busqueda b{Pid(), &sinTitulo, nullptr, nullptr};
    EnumWindows(&BuscarVentana, reinterpret_cast<LPARAM>(&b));
    return b.hallada;
  }

  // Types the user and password into the sign-in window and presses Enter.
  HWND Entrar(const std::wstring& usuario, const std::wstring& clave) {
    HWND login = EsperarVentana(Pid(), L"Iniciar sesión en Quenvaro");
    if (!login) return nullptr;
    const auto cajas = Cajas(login);
    if (cajas.size() < 2) return nullptr;
    PonerTexto(cajas[0], usuario);
    PonerTexto(cajas[1], clave);
    PostMessageW(cajas[1], WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(cajas[1], WM_KEYUP, VK_RETURN, 0xC0000001);
    return login;
  }

  CarpetaTemporal programa_;
  PROCESS_INFORMATION proceso_{};
};

TEST_F(CambioObligatorioTest, VencidoCambiaLaClaveYEntraConLaNueva) {
  ASSERT_TRUE(Entrar(L"vencido", L"Vencido#60"));
  EXPECT_EQ(Responder(Pid(), L"Cambio de contraseña obligatorio"), L"Por seguridad debe cambiar la contraseña");

  HWND opciones = EsperarVentana(Pid(), L"Configuracion de Quenvaro");
  ASSERT_TRUE(opciones);
  const auto cajas = CajasLlenas(opciones);
  ASSERT_EQ(cajas.size(), 6u);
  EXPECT_EQ(Texto(cajas[1]), L"Vencido#60");
  EXPECT_NE(SendMessageW(cajas[1], EM_GETPASSWORDCHAR, 0, 0), 0);
  PonerTexto(cajas[2], L"Nueva#Vencido60");
  PonerTexto(cajas[3], L"Nueva#Vencido60");
  GuardarCaptura(opciones, L"cambio_obligatorio_vencido");
  HWND cambiar = Quenvaro::HijoEn(opciones, 7 + 341, 40 + 248);
  ASSERT_TRUE(cambiar);
  Quenvaro::ClicEnMedio(cambiar);
  EXPECT_EQ(Responder(Pid(), L"Confirmación"), L"Los datos se actualizaron con exito");
  ASSERT_TRUE(BombearHasta([&] { return !IsWindow(opciones); }, kEspera));

  // The sign-in comes back; the new password opens the dock.
  HWND login = Entrar(L"vencido", L"Nueva#Vencido60");
  ASSERT_TRUE(login);
  EXPECT_TRUE(BombearHasta([&] { return !IsWindow(login); }, kEspera));
  EXPECT_TRUE(EsperarVentana(Pid(), L""));  // the dock has no caption

  cInternet c;
  c.Iniciar(NubeLocal::kPasarela, L"qnv");
  std::shared_ptr<Collection> filas;
  ASSERT_TRUE(c.Consultar(L"Login", filas, {L"vencido", L"Vencido#60"}));
  EXPECT_EQ(CStr(filas->Item(1L).Como<Collection>()->Item(L"Res")), L"NoPass");
}

TEST_F(CambioObligatorioTest, ClavePorDefectoSeMuestraEnClaro) {
  ASSERT_TRUE(Entrar(L"reiniciado", L"80716"));
  EXPECT_EQ(Responder(Pid(), L"Cambio de contraseña obligatorio"), L"Por seguridad debe cambiar la contraseña");
  HWND opciones = EsperarVentana(Pid(), L"Configuracion de Quenvaro");
  ASSERT_TRUE(opciones);
  const auto cajas = CajasLlenas(opciones);
  ASSERT_EQ(cajas.size(), 6u);
  EXPECT_EQ(Texto(cajas[1]), L"80716");
  EXPECT_EQ(SendMessageW(cajas[1], EM_GETPASSWORDCHAR, 0, 0), 0);
  GuardarCaptura(opciones, L"cambio_obligatorio_por_defecto");
  // Leaving without a change brings the sign-in back.
  HWND aceptar = Quenvaro::HijoEn(opciones, 737, 508);
  ASSERT_TRUE(aceptar);
  Quenvaro::ClicEnMedio(aceptar);
  EXPECT_TRUE(BombearHasta([&] { return !IsWindow(opciones); }, kEspera));
  EXPECT_TRUE(EsperarVentana(Pid(), L"Iniciar sesión en Quenvaro"));
}

}  // namespace
