// The launcher self-check on a catalogue of three entries, served on the launcher's own
// catalogue path "/1/l" (this program runs alone: every sign-in reads that path).
#include <windows.h>

#include <gtest/gtest.h>

#include "Apoyo.h"
#include "NubeLocal.h"
#include "PruebaLogin.h"
#include "frmLanzador.h"
#include "frmLogin.h"
#include "modInicio.h"

namespace {

class Catalogo : public PruebaLogin::Entorno {
 protected:
  void TearDown() override {
    NubeLocal::QuitarFalla(L"/1/l");
    PruebaLogin::CerrarDock();
    PruebaLogin::Entorno::TearDown();
  }
};

TEST_F(Catalogo, ShowsTheBarAfterEachEntryAndTracesAComponentThatIsMissing) {
  // 1 and 2 are current; 4 is a component to register that is neither installed nor installable.
  PruebaLogin::RegistrarApp(2, L"Quenvaro.exe", 1);
  NubeLocal::ArmarFalla(L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"Tres\",\"c\":[{\"i\":1,\"v\":1},{\"i\":2,\"v\":1},{\"i\":4,\"v\":1,\"r\":1}],\"e\":1}")");
  TrazaCapturada traza;
  frmLogin& f = Instancia<frmLogin>();
  f.Show();
  f.txtUsuario.Text(L"ana");
  f.txtPass.Text(L"ana123");
  f.btnLogin.DoClick();

  ASSERT_TRUE(Instancia<frmLanzador>().Visible());
  const std::wstring t = traza.Texto();
  const size_t a = t.find(L"RevisarAPP — Entrada 1 de 3 —  33%");
  const size_t b = t.find(L"RevisarAPP — Entrada 2 de 3 —  67%");
  const size_t falta = t.find(L"RevisarAPP — Archivo vacío — no se puede registrar ID=4");
  const size_t c = t.find(L"RevisarAPP — Entrada 3 de 3 —  100%");
  ASSERT_NE(a, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(b, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(falta, std::wstring::npos) << Estrecho(t);
  ASSERT_NE(c, std::wstring::npos) << Estrecho(t);
  EXPECT_TRUE(a < b && b < falta && falta < c);
  EXPECT_EQ(TotalElementos, 3);
}

}  // namespace
