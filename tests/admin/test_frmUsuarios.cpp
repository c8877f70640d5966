// The agency and user switch against the local cloud, with the real dock: internal user
// "soporte" (agency 7) takes the identity of "Marcela Ruiz" (id 80, agency 8).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApoyoOpciones.h"
#include "ApoyoPaginas.h"
#include "FormasRespuesta.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "Forms.h"
#include "HostsNube.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"
#include "VentanasInternas.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "Texto.h"
#include "cInternet.h"
#include "frmLanzador.h"
#include "frmUsuarios.h"
#include "frmWEB.h"
#include "modInicio.h"

using namespace PruebaVentanas;

namespace {

// Every test calls this first, because a switch leaves the globals on the new user (80, agency 8).
// It points the gateway and channel settings at the local cloud and restores the support user: id
// 3, agency 7, admin, internal. It also builds two new clients, the cloud one on route "qnv" and
// the agency one on route "7", so no route changed by an earlier test carries over.
void SesionDeSoporte() {
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kCanal.clave, L"canal.quenvaro.test");
  IdUsuario = 3;
  IdEmpresa = 7;
  NombreEmpresa = L"Agencia Demo S.A.S.";
  NombreUsuario = L"Soporte Quenvaro";
  EsAdmin = 1;
  TipoUsuario = 1;
  UsuarioInterno = true;
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(NubeLocal::kPasarela, L"qnv");
  ClienteEmpresa = std::make_shared<cInternet>();
  ClienteEmpresa->Iniciar(NubeLocal::kPasarela, L"7");
}

// Collects the item texts in index order; an empty combo gives an empty vector.
std::vector<std::wstring> TextosDelCombo(const cCombo& c) {
  std::vector<std::wstring> r;
  for (long i = 0; i < c.Cantidad(); ++i) r.push_back(c.ItemTexto(i));
  return r;
}

// A running work module's window: keeps the texts the dock sends it.
class ModuloAbierto {
 public:
  // The window is message-only (HWND_MESSAGE), so it is never shown but can still receive
  // WM_COPYDATA from the dock. Registering the class again for a later instance fails, but the
  // class is still registered, so creation still works.
  ModuloAbierto() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Procedimiento;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ModuloAbiertoPrueba";
    RegisterClassW(&wc);
    ventana = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // The back-pointer is stored only after creation, so messages sent during CreateWindowW find
    // no object and fall through to DefWindowProcW.
    SetWindowLongPtrW(ventana, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ModuloAbierto() { DestroyWindow(ventana); }

  HWND ventana;
  std::vector<std::wstring> recibidos;

 private:
  // On WM_COPYDATA it keeps the payload as a string without its terminating null. For example,
  // "CLOSING|" sent with its terminator is 18 bytes, which gives 18 / 2 - 1 = 8 characters.
  // Returning 1 reports the message as handled.
  static LRESULT CALLBACK Procedimiento(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* yo = reinterpret_cast<ModuloAbierto*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_COPYDATA && yo) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      yo->recibidos.emplace_back(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t) - 1);
      return 1;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }
};

// Linear search over the dock's items; returns the first index with that destination, or -1 when
// none has it.
int16_t ItemConDestino(const std::wstring& destino) {
  for (int16_t i = 0; i < NumItems(); ++i)
    if (Items[i].Destino == destino) return i;
  return -1;
}

// True if any dock item carries exactly this text.
bool DockMuestra(const std::wstring& texto) {
  for (const RegItem& it : Items)
    if (it.Texto == texto) return true;
  return false;
}

}  // namespace

TEST(frmUsuarios, SwitchesToAUserOfAnotherAgency) {
  SesionDeSoporte();
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Show();
  // Loads agency 7's modules, so the later absence of "Declaraciones" shows that the dock was
  // reloaded for the new agency.
  dock.CargarModulos();
  ASSERT_TRUE(DockMuestra(L"Declaraciones"));
  ASSERT_GT(NumModulos(), 0);
  ModuloAbierto modulo;
  // Poses as a running module: the switch's closing notice goes to this window and is checked at
  // the end.
  Modulos[0].hWnd = modulo.ventana;
  Modulos[0].Listo = true;
  const std::wstring cache = App::Path() + L"\\cache";
  CreateDirectoryW(cache.c_str(), nullptr);
  // A file in the cache folder, so the test can check that the switch removes the whole folder.
  EscribirArchivo(cache + L"\\modulo.7z", "x");

  frmUsuarios& f = Instancia<frmUsuarios>();
  f.Show();
  // The signed-in agency, first in the list, is chosen and its users are loaded at once.
  const std::vector<std::wstring> agencias = TextosDelCombo(f.cboAgencia);
  ASSERT_GE(agencias.size(), 3u);  // the cloud's agencies by id: 7, 8, 9, then other tests' own
  EXPECT_EQ(std::vector<std::wstring>(agencias.begin(), agencias.begin() + 3),
            (std::vector<std::wstring>{L"Agencia Demo S.A.S.", L"Aduanas del Pacífico Ltda.", L"Agencia Norte S.A."}));
  EXPECT_EQ(f.cboAgencia.Indice(), 0);
  ASSERT_GT(f.cboUsuario.Cantidad(), 0);
  EXPECT_EQ(f.cboUsuario.ItemTexto(0), L"Soporte Quenvaro: 3");
  EXPECT_EQ(f.cboUsuario.Indice(), -1);
  EXPECT_EQ(f.AgenciaCargada, 7);
  GuardarCaptura(f.hWnd(), L"frmUsuarios");

  const std::string listar8 = "{\"q\":\"Usuario_Listar_QNV\",\"p\":[8]}";
  // Counts the agency-8 user-list requests already sent, so that changing the agency must add
  // exactly one.
  const int antes = Contar(CuerposEnviados(L"/qnv"), listar8);
  f.cboAgencia.Indice(1);
  EXPECT_EQ(TextosDelCombo(f.cboUsuario), (std::vector<std::wstring>{L"Marcela Ruiz: 80", L"Jorge Díaz: 81"}));
  EXPECT_EQ(Contar(CuerposEnviados(L"/qnv"), listar8), antes + 1);

  // "Aceptar" without a chosen user does nothing.
  Clic(f.btnLogin);
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(IdUsuario, 3);

  f.cboUsuario.Indice(0);
  Clic(f.btnLogin);

  // After a chosen user, the window is gone and the globals name Marcela Ruiz of agency 8.
  EXPECT_FALSE(InstanciaExiste<frmUsuarios>() && Instancia<frmUsuarios>().Loaded());
  EXPECT_EQ(IdUsuario, 80);
  EXPECT_EQ(IdEmpresa, 8);
  EXPECT_EQ(NombreEmpresa, L"Aduanas del Pacífico Ltda.");
  EXPECT_EQ(NombreUsuario, L"Marcela Ruiz");
  EXPECT_EQ(TipoUsuario, 1);  // the rest keep what the sign-in set
  EXPECT_EQ(EsAdmin, 1);
  EXPECT_TRUE(UsuarioInterno);
  // The agency client now uses route "8", so later requests reach the new agency.
  EXPECT_EQ(ClienteEmpresa->Ruta(), L"8");
  EXPECT_TRUE(DockMuestra(L"Inventario"));
  EXPECT_FALSE(DockMuestra(L"Declaraciones"));
  EXPECT_FALSE(ExisteRuta(cache));
  // The running module got the closing notice exactly once.
  EXPECT_EQ(modulo.recibidos, std::vector<std::wstring>{L"CLOSING|"});
  // Unloaded so that the following tests start without a dock.
  dock.Unload();
}

TEST(frmUsuarios, CancelChangesNothing) {
  SesionDeSoporte();
  frmUsuarios& f = Instancia<frmUsuarios>();
  f.Show();
  // Index 2 is the third agency; its first user must be Pilar Soto, so Cancel is tested with a
  // real choice pending.
  f.cboAgencia.Indice(2);
  f.cboUsuario.Indice(0);
  ASSERT_EQ(f.cboUsuario.Texto(), L"Pilar Soto: 82");
  Clic(f.btnCancel);
  EXPECT_FALSE(InstanciaExiste<frmUsuarios>() && Instancia<frmUsuarios>().Loaded());
  EXPECT_EQ(IdUsuario, 3);
  EXPECT_EQ(IdEmpresa, 7);
  EXPECT_EQ(ClienteEmpresa->Ruta(), L"7");
}

TEST(frmUsuarios, WithoutTheAgencyListNothingCanBeChosen) {
  SesionDeSoporte();
  // The agency list fails only while the window loads; the fault is lifted right after Show so
  // that later requests succeed.
  NubeLocal::ArmarFalla(L"/dunek", L"\"tipo\":\"estado\",\"estado\":500");
  GuionMensajes guion;
  frmUsuarios& f = Instancia<frmUsuarios>();
  f.Show();
  NubeLocal::QuitarFalla(L"/dunek");
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudieron cargar las agencias. Intente nuevamente.");
  EXPECT_EQ(f.cboAgencia.Cantidad(), 0);
  EXPECT_EQ(f.cboUsuario.Cantidad(), 0);
  Clic(f.btnLogin);
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(IdUsuario, 3);
  // The window stays open after the failure, so the test closes it itself.
  f.Unload();
}

// Both lists of the switch in every bad shape: no run-time error box, the window stays, the
// user is told (an empty list says nothing), no unreadable entry is offered, and "Aceptar"
// changes nobody.
TEST(frmUsuarios, BadRepliesOfBothListsInEveryShape) {
  // Each entry gives the route where one list is served, its action, the phrase the error message
  // must contain, and the columns plus one good row from which FormasRespuesta derives the bad
  // shapes.
  struct Lista {
    std::wstring ruta, accion, sobre;
    std::vector<std::wstring> columnas, fila;
  } listas[] = {
      {L"/dunek", L"Quenvaro_Agencias", L"las agencias", {L"ID_Cliente", L"Corto"}, {L"8", L"Aduanas"}},
      {L"/9621", L"Usuario_Listar_QNV", L"los usuarios de la agencia", {L"ID_Usuario", L"Nombre"}, {L"80", L"Marcela"}},
  };
  for (const Lista& l : listas) {
    for (const FormaRespuesta& forma : FormasRespuesta(l.columnas, l.fila)) {
      // Labels any failure with the action and the shape.
      SCOPED_TRACE(TextoAUtf8(l.accion) + " " + forma.nombre);
      SesionDeSoporte();
      // Re-points the cloud client to route 9621, where the fault for the users-list entry is
      // armed.
      ClienteNube->Iniciar(L"", L"9621");
      // The returned handle lets the test count how many times this fault was served.
      const int falla = NubeLocal::ArmarFalla(l.ruta, FallaDeAccion(forma, l.accion));
      GuionMensajes guion;
      frmUsuarios& f = Instancia<frmUsuarios>();
      f.Show();
      NubeLocal::QuitarFalla(l.ruta);
      // An empty list says nothing, as a list of the gateway's own would: the served fault shows it came.
      EXPECT_GT(NubeLocal::VecesServida(falla), 0u) << "the window got the list in this shape";
      EXPECT_TRUE(f.Loaded() && f.Visible());
      for (const MensajeMostrado& m : guion.Mostrados()) EXPECT_EQ(m.texto.find(L"Run-time error"), std::wstring::npos);
      // A shape without rows must show nothing; any other shape shows exactly one message naming
      // the list.
      if (forma.sinFilas) {
        EXPECT_TRUE(guion.Mostrados().empty());
      } else {
        ASSERT_EQ(guion.Mostrados().size(), 1u);
        EXPECT_NE(guion.Mostrados()[0].texto.find(l.sobre), std::wstring::npos);
      }
      // Picks the combo that this list fills. No item may contain the shape's bad id; the check is
      // skipped when the shape has none.
      const cCombo& combo = l.accion == L"Quenvaro_Agencias" ? f.cboAgencia : f.cboUsuario;
      for (long i = 0; i < combo.Cantidad() && !forma.idMalo.empty(); ++i)
        EXPECT_EQ(combo.ItemTexto(i).find(forma.idMalo), std::wstring::npos);
      // The click is only checked when no user is listed, so nobody can be chosen.
      if (f.cboUsuario.Cantidad() == 0) {
        Clic(f.btnLogin);
        EXPECT_EQ(IdUsuario, 3);
        EXPECT_EQ(IdEmpresa, 7);
      }
      if (forma.nombre == "id no numérico") GuardarCaptura(f.hWnd(), L"frmUsuarios_" + l.accion + L"_id_no_numerico");
      f.Unload();
    }
  }
}

// An open administration window holds the old agency's rows while its actions would reach the
// new agency: the switch closes it.
TEST(frmUsuarios, TheSwitchClosesTheAdministrationWindow) {
  SesionDeSoporte();
  frmOptions& opciones = Instancia<frmOptions>();
  opciones.Show();
  ASSERT_TRUE(opciones.Loaded());
  frmUsuarios& f = Instancia<frmUsuarios>();
  f.Show();
  f.cboAgencia.Indice(1);
  f.cboUsuario.Indice(0);
  ASSERT_EQ(f.cboUsuario.Texto(), L"Marcela Ruiz: 80");
  Clic(f.btnLogin);
  EXPECT_EQ(IdEmpresa, 8);
  // The switch unloads the open administration window.
  EXPECT_FALSE(InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded());
}

TEST(frmUsuarios, TheDocksBuiltInItemsOpenTheSwitchAndThePortal) {
  SesionDeSoporte();
  // Links the built-in windows before the dock loads, so the items with destinations "1" and "2"
  // can open them.
  EnlazarVentanasInternas();
  frmLanzador& dock = Instancia<frmLanzador>();
  dock.Show();
  dock.CargarModulos();
  const int16_t cambiar = ItemConDestino(L"1"), ayuda = ItemConDestino(L"2");
  ASSERT_GE(cambiar, 0);
  ASSERT_GE(ayuda, 0);

  AbrirItem(cambiar, dock.hWnd());
  ASSERT_TRUE(InstanciaExiste<frmUsuarios>());
  EXPECT_TRUE(Instancia<frmUsuarios>().Visible());
  AbrirItem(ayuda, dock.hWnd());
  ASSERT_TRUE(InstanciaExiste<frmWEB>());
  EXPECT_TRUE(Instancia<frmWEB>().Visible());
  // Both stand right of the dock.
  RECT r{};
  GetWindowRect(Instancia<frmUsuarios>().hWnd(), &r);
  // Each window's left edge lies at or beyond the dock's width, so it does not cover the dock.
  EXPECT_GE(r.left, dock.AnchoDock());
  GetWindowRect(Instancia<frmWEB>().hWnd(), &r);
  EXPECT_GE(r.left, dock.AnchoDock());
  Instancia<frmWEB>().Unload();
  Instancia<frmUsuarios>().Unload();
  dock.Unload();
}
