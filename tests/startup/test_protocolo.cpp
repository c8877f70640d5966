// The work-module protocol with real windows in two processes: the test module ModPrueba.exe
// sends what it is ordered to a stand-in dock window, whose messages go through the dock's
// protocol handler.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "DockPrueba.h"
#include "ModuloDock.h"
#include "ModuloDockProtocolo.h"
#include "Proceso.h"
#include "PruebaVentanas.h"
#include "Veces.h"
#include "modApps.h"
#include "modAppsModulo.h"
#include "modInicio.h"

namespace {

constexpr DWORD kEspera = 20000;

// A started copy of the test module (or another program), ended when it goes.
std::unique_ptr<ProgramaIniciado> IniciarModulo(const std::wstring& ruta, const std::wstring& argumentos) {
  return std::make_unique<ProgramaIniciado>(L"\"" + ruta + L"\" " + argumentos, ruta.substr(0, ruta.find_last_of(L'\\')));
}

class Protocolo : public testing::Test {
 protected:
  void SetUp() override {
    InicializarDock();
    IdUsuario = 31;
    IdEmpresa = 7;
    TipoUsuario = 2;
    EsAdmin = -1;
    CopyFileW((App::Path() + L"\\ModPrueba1.exe").c_str(), (carpeta_ / L"ModPrueba.exe").c_str(), FALSE);
    dock_ = std::make_unique<DockPrueba>(1, carpeta_.Ruta());
    modulo_ = IniciarModulo(carpeta_ / L"ModPrueba.exe", dock_->ArgumentosDock());
    dock_->procesos = {modulo_->Id()};
    ASSERT_TRUE(dock_->EsperarListo(kEspera));
  }

  // The module sends texto; returns once the dock has handled it (a marker sent after it arrived).
  void Enviar(const std::string& texto) {
    const std::wstring marca = L"NOTIFY|" + std::to_wstring(++marcas_);
    EscribirArchivo(carpeta_ / L"ModPrueba.tmp", texto + "\r\n" + Estrecho(marca) + "\r\n");
    MoveFileW((carpeta_ / L"ModPrueba.tmp").c_str(), (carpeta_ / L"ModPrueba.ordenes").c_str());
    PruebaVentanas::BombearHasta([&] { return !dock_->recibidos.empty() && dock_->recibidos.back() == marca; }, kEspera);
    ASSERT_EQ(dock_->recibidos.back(), marca);
  }

  CarpetaTemporal carpeta_;
  std::unique_ptr<DockPrueba> dock_;
  std::unique_ptr<ProgramaIniciado> modulo_;
  int marcas_ = 0;
};

TEST_F(Protocolo, ReadyIsAnsweredWithTheSession) {
  EXPECT_TRUE(EsperarEnLog(carpeta_.Ruta(), L"RECIBIDO CMD|ModPrueba|0|31|7|2|-1", kEspera)) << Estrecho(LogModPrueba(carpeta_.Ruta()));
  EXPECT_GT(dock_->redibujados, 0);
}

struct Caso {
  const char* caso;
  std::string mensaje;
  int16_t insignia;
  std::wstring estado;
  int32_t ultimoEstado;
  std::vector<int16_t> progresos;
  std::vector<std::wstring> destinos;
};

// Before each message: badge 7, status "antes", last state 1, no progress, nothing opened.
const Caso kCasos[] = {
    {"BadgeNumber", "BADGE|12", 12, L"antes", 1, {}, {}},
    {"BadgeLeadingDigits", "BADGE|12abc", 12, L"antes", 1, {}, {}},
    {"BadgeEmpty", "BADGE|", 0, L"antes", 1, {}, {}},
    {"BadgeNoArgument", "BADGE", 7, L"antes", 1, {}, {}},
    {"BadgeBlanksAndHex", "BADGE| &H1 0 ", 16, L"antes", 1, {}, {}},
    {"BadgeHalfToEven", "BADGE|2.5", 2, L"antes", 1, {}, {}},
    {"BadgeAbove16Bits", "BADGE|99999", 32767, L"antes", 1, {}, {}},
    {"BadgeBelow16Bits", "BADGE|-99999", -32768, L"antes", 1, {}, {}},
    {"BadgeBeyondADouble", "BADGE|1e400", 7, L"antes", 1, {}, {}},
    {"VerbCaseAndBlanks", " badge |3|ignored", 3, L"antes", 1, {}, {}},
    {"Status", "STATUS|Listo para trabajar", 7, L"Listo para trabajar", 1, {}, {}},
    {"StatusEmpty", "STATUS|", 7, L"", 1, {}, {}},
    {"StatusNoArgument", "STATUS", 7, L"antes", 1, {}, {}},
    {"Progress", "PROGRESS|50", 7, L"antes", 1, {50}, {}},
    {"ProgressAbove16Bits", "PROGRESS|150000", 7, L"antes", 1, {32767}, {}},
    {"LastState", "LASTSTATE|2", 7, L"antes", 2, {}, {}},
    {"LastStateAbove32Bits", "LASTSTATE|1e12", 7, L"antes", 2147483647, {}, {}},
    {"Open", "OPEN|C:\\informes\\factura.pdf", 7, L"antes", 1, {}, {L"C:\\informes\\factura.pdf"}},
    {"Open99", "99|https://portal.quenvaro.test/", 7, L"antes", 1, {}, {L"https://portal.quenvaro.test/"}},
    {"OpenNoTarget", "OPEN", 7, L"antes", 1, {}, {}},
    {"Notify", "NOTIFY|hola", 7, L"antes", 1, {}, {}},
    {"UnknownVerb", "FOO|1", 7, L"antes", 1, {}, {}},
    {"SenderZeroBadge", "@anonimo BADGE|5", 7, L"antes", 1, {}, {}},
    {"SenderZeroOpen", "@anonimo OPEN|calc.exe", 7, L"antes", 1, {}, {}},
};

TEST_F(Protocolo, VerbsFromTheModule) {
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.caso);
    dock_->insignia = 7;
    dock_->estado = L"antes";
    dock_->ultimoEstado = 1;
    dock_->progresos.clear();
    dock_->destinos.clear();

    Enviar(caso.mensaje);

    EXPECT_EQ(dock_->insignia, caso.insignia);
    EXPECT_EQ(dock_->estado, caso.estado);
    EXPECT_EQ(dock_->ultimoEstado, caso.ultimoEstado);
    EXPECT_EQ(dock_->progresos, caso.progresos);
    EXPECT_EQ(dock_->destinos, caso.destinos);
    EXPECT_TRUE(dock_->listo);
  }
}

TEST_F(Protocolo, ClosingForgetsTheModule) {
  dock_->insignia = 4;
  Enviar("CLOSING|");
  EXPECT_FALSE(dock_->listo);
  EXPECT_EQ(dock_->hWnd, nullptr);
  EXPECT_EQ(dock_->insignia, 0);

  Enviar("READY");
  EXPECT_FALSE(dock_->listo) << "a READY without a key from a window no entry holds is not answered";
  Enviar("READY|qnvmodprueba");
  EXPECT_TRUE(dock_->listo) << "the key is compared without regard to case";
}

// Another program (outside the program folder, or in it under another name), not started for
// the module, claims the module's key and sends verbs: nothing changes and nothing is opened.
TEST_F(Protocolo, SenderThatIsNoModuleChangesNothing) {
  CarpetaTemporal fuera;
  CopyFileW((App::Path() + L"\\ModPrueba1.exe").c_str(), (fuera / L"Ajeno.exe").c_str(), FALSE);
  CopyFileW((App::Path() + L"\\ModPrueba1.exe").c_str(), (carpeta_ / L"Otro.exe").c_str(), FALSE);
  const HWND modulo = dock_->hWnd;
  dock_->insignia = 7;
  const std::wstring ordenes = L" /enviar=READY|QNVModPrueba /enviar=BADGE|9 /enviar=OPEN|calc.exe /enviar=NOTIFY|fin";

  {
    const auto ajeno = IniciarModulo(fuera / L"Ajeno.exe", dock_->ArgumentosDock() + ordenes);
    PruebaVentanas::BombearHasta([&] { return dock_->recibidos.back() == L"NOTIFY|fin"; }, kEspera);
  }
  EXPECT_EQ(dock_->hWnd, modulo);
  EXPECT_EQ(dock_->insignia, 7);
  EXPECT_TRUE(dock_->destinos.empty()) << "a program outside the program folder opens nothing";

  dock_->recibidos.push_back(L"");
  {
    const auto otro = IniciarModulo(carpeta_ / L"Otro.exe", dock_->ArgumentosDock() + ordenes);
    PruebaVentanas::BombearHasta([&] { return dock_->recibidos.back() == L"NOTIFY|fin"; }, kEspera);
  }
  EXPECT_EQ(dock_->hWnd, modulo) << "the key's READY from another program file is refused";
  EXPECT_EQ(dock_->insignia, 7);
  EXPECT_TRUE(dock_->destinos.empty()) << "a program of the program folder that the dock did not start opens nothing";
}

// A second copy of the module's own program, which the dock did not start, claims the key and
// sends a badge: the module keeps its window and its badge, and the copy gets no session.
TEST_F(Protocolo, CopyOfTheModulesProgramNotStartedForItChangesNothing) {
  const HWND modulo = dock_->hWnd;
  dock_->insignia = 7;
  {
    const auto copia =
        IniciarModulo(carpeta_ / L"ModPrueba.exe", dock_->ArgumentosDock() + L" /enviar=BADGE|9 /enviar=NOTIFY|fin");
    PruebaVentanas::BombearHasta([&] { return dock_->recibidos.back() == L"NOTIFY|fin"; }, kEspera);
    ASSERT_EQ(dock_->recibidos.back(), L"NOTIFY|fin");
  }
  EXPECT_EQ(dock_->hWnd, modulo) << "the copy's READY is refused";
  EXPECT_EQ(dock_->insignia, 7);
  EXPECT_EQ(Veces(LogModPrueba(carpeta_.Ruta()), L"RECIBIDO CMD|"), 1u) << "only the module got the session";
}

TEST_F(Protocolo, DeadModuleWindowIsForgotten) {
  dock_->insignia = 3;
  modulo_.reset();
  const int antes = dock_->redibujados;

  RevisarVentanasModulos(*dock_);

  EXPECT_FALSE(dock_->listo);
  EXPECT_EQ(dock_->insignia, 0);
  EXPECT_EQ(dock_->redibujados, antes + 1);
}

TEST_F(Protocolo, ShutDownPostsTheNoticeThenSendsClosing) {
  AvisarCierreDock(*dock_);
  AvisarCierreModulos(*dock_);

  // The closing module tells the dock with a message the dock must take.
  PruebaVentanas::BombearHasta([&] { return modulo_->Termino(0); }, kEspera);
  ASSERT_TRUE(modulo_->Termino(0));
  const std::wstring log = LogModPrueba(carpeta_.Ruta());
  const size_t aviso = log.find(L"DOCKCLOSING\r\n");
  const size_t cierre = log.find(L"RECIBIDO CLOSING|\r\n");
  ASSERT_NE(aviso, std::wstring::npos) << Estrecho(log);
  ASSERT_NE(cierre, std::wstring::npos) << Estrecho(log);
  EXPECT_LT(aviso, cierre);
}

TEST_F(Protocolo, CleanUpEndsAModuleThatStays) {
  Enviar("@terco");

  BroadcastClose(*dock_, 1);

  EXPECT_TRUE(modulo_->Termino(5000));
  EXPECT_FALSE(dock_->listo);
}

TEST(ProtocoloSinModulo, CleanUpNeverEndsTheDocksOwnProcess) {
  CarpetaTemporal carpeta;
  DockPrueba dock(1, carpeta.Ruta());
  dock.Anunciar(0, dock.Ventana());  // a module entry that names the dock's own window

  BroadcastClose(dock, 1);

  EXPECT_FALSE(dock.listo) << "the entry is cleared; this process still runs";
}

// Another program names the dock's own window as the sender of OPEN. This process's program
// lies in the dock's program folder here, so only the sender's process tells it apart.
TEST(ProtocoloSinModulo, OpenNamingTheDocksOwnWindowOpensNothing) {
  TrazaCapturada traza;
  DockPrueba dock(1, App::Path());
  const std::wstring ventana = std::to_wstring(reinterpret_cast<UINT_PTR>(dock.Ventana()));
  const auto remitente =
      IniciarModulo(App::Path() + L"\\Remitente.exe", ventana + L" copia " + ventana + L" OPEN|calc.exe");
  ASSERT_TRUE(PruebaVentanas::BombearHasta([&] { return remitente->Termino(0); }, kEspera));
  EXPECT_EQ(remitente->Salida(), 0u) << "the dock took the message";
  EXPECT_NE(traza.Texto().find(L"OPEN de un remitente ajeno — calc.exe"), std::wstring::npos)
      << Estrecho(traza.Texto());
  EXPECT_TRUE(dock.destinos.empty());
}

TEST(ProtocoloSinModulo, ReplyTextRemovesQNVCaseSensitively) {
  IdUsuario = 3;
  IdEmpresa = 12;
  TipoUsuario = 1;
  EsAdmin = 0;
  EXPECT_EQ(TextoCMD(L"QNVxyz"), L"CMD|xyz|0|3|12|1|0");
  EXPECT_EQ(TextoCMD(L"qnvxyz"), L"CMD|qnvxyz|0|3|12|1|0");
}

TEST(ProtocoloSinModulo, ShortRecordsAreIgnored) {
  CarpetaTemporal carpeta;
  DockPrueba dock(1, carpeta.Ruta());
  wchar_t texto[] = L"BADGE|5";
  for (DWORD bytes : {0u, 1u}) {
    COPYDATASTRUCT cds{1, bytes, texto};
    ProcesarMensajeModulo(dock, dock.Ventana(), cds);
  }
  COPYDATASTRUCT sinDatos{1, 16, nullptr};
  ProcesarMensajeModulo(dock, dock.Ventana(), sinDatos);
  EXPECT_EQ(dock.insignia, 0);
  EXPECT_EQ(dock.redibujados, 0);
}

}  // namespace
