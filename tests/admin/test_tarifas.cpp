// The "Tarifas" page and its editor against the local cloud. Each test takes an agency of its
// own, whose tariffs start as the cloud's template, in this order: "Agenciamiento" 350000 COP,
// "Transporte interno" "1250,5" " usd ", "Bodegaje" "12.5" GBP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApoyoOpciones.h"
#include "ApoyoPaginas.h"
#include "frmTarifa.h"
#include "pagTarifas.h"

using namespace PruebaVentanas;

namespace {

// Each test opens the options window on page 5 for an agency of its own, and TearDown closes that
// window after every test, whether it passed or failed.
class TarifasTest : public ::testing::Test {
 protected:
  void TearDown() override { CerrarOpciones(); }

  // The path is stored before the page opens, so the faults armed with ArmarFalla and the bodies
  // read with CuerposEnviados address the path the page talked to. For example, agency 1821 gives
  // "/1821".
  pagTarifas& Abrir(int16_t agencia) {
    ruta_ = L"/" + std::to_wstring(agencia);
    return static_cast<pagTarifas&>(AbrirPagina(agencia, 5));
  }

  std::wstring ruta_;
};

// Collects the currency combo's items in index order, so a test compares both which codes are
// listed and where each one sits.
std::vector<std::wstring> Monedas(const frmTarifa& t) {
  std::vector<std::wstring> r;
  for (long i = 0; i < t.cboMoneda.Cantidad(); ++i) r.push_back(t.cboMoneda.ItemTexto(i));
  return r;
}

}  // namespace

TEST_F(TarifasTest, ListsAmountsAsNumbersWithEitherDecimalMark) {
  pagTarifas& p = Abrir(1821);
  // The header plus the three template tariffs.
  ASSERT_EQ(p.grlTarifa.Rows(), 4);
  EXPECT_EQ(p.grlTarifa.TextMatrix(1, 1), L"Agenciamiento");
  EXPECT_EQ(p.grlTarifa.ValueMatrix(1, 2), 350000);
  // "1250,5" with a comma and "12.5" with a point both come out as numbers in the value matrix.
  EXPECT_EQ(p.grlTarifa.ValueMatrix(2, 2), 1250.5);
  EXPECT_EQ(p.grlTarifa.ValueMatrix(3, 2), 12.5);
  // The shown text uses a point for thousands and a comma for decimals, whatever mark the stored
  // value used.
  EXPECT_EQ(p.grlTarifa.TextoMostrado(2, 2), L"1.250,5");
  EXPECT_EQ(p.grlTarifa.TextoMostrado(3, 2), L"12,5");
  // The loop starts at row 0, so column 4 must hold a picture on the header row as well as on each
  // tariff row.
  for (long r = 0; r < 4; ++r) EXPECT_TRUE(p.grlTarifa.CellPicture(r, 4)) << r;  // the header too
  // Opening the page sends exactly one listing request, with the agency as its only parameter.
  EXPECT_EQ(Contar(CuerposEnviados(ruta_), "{\"q\":\"Tarifa_Listar\",\"p\":[1821]}"), 1);
  GuardarCaptura(Instancia<frmOptions>().hWnd(), L"opciones_tarifas_lista");
}

TEST_F(TarifasTest, TheEditorShowsTheAmountFromTheNumberAndTheCurrencyByItsCode) {
  pagTarifas& p = Abrir(1822);
  struct Caso {
    long fila;
    std::wstring valor;
    std::wstring moneda;
    std::vector<std::wstring> monedas;
  } casos[] = {
      {1, L"350000", L"COP", {L"COP", L"USD", L"EUR"}},
      {2, L"1250,5", L"USD", {L"COP", L"USD", L"EUR"}},  // " usd " as stored
      {3, L"12,5", L"GBP", {L"COP", L"USD", L"EUR", L"GBP"}},
  };
  for (const Caso& c : casos) {
    frmTarifa& t = Instancia<frmTarifa>();
    AlMostrarse(t, [&] {
      EXPECT_EQ(t.ID(), p.grlTarifa.ValueMatrix(c.fila, 0));
      EXPECT_EQ(t.txtValor.Text(), c.valor);
      EXPECT_EQ(t.Moneda(), c.moneda);
      EXPECT_EQ(Monedas(t), c.monedas);
      EXPECT_FALSE(t.btnSave.Enabled());  // nothing stores a tariff
      if (c.fila == 2) GuardarCaptura(t.hWnd(), L"frmTarifa");
      Clic(t.btnCancel);
    });
    DobleClic(p.grlTarifa, c.fila, 1);
    // Cancelling unloads the editor, and this is checked for every row.
    EXPECT_FALSE(InstanciaExiste<frmTarifa>()) << c.fila;
  }
}

TEST_F(TarifasTest, ANewTariffStartsEmptyInPesos) {
  pagTarifas& p = Abrir(1823);
  frmTarifa& t = Instancia<frmTarifa>();
  bool visto = false;
  AlMostrarse(t, [&] {
    // The handler unloads the editor itself, so that Clic returns and the captured state can be
    // checked afterwards.
    visto = t.ID() == 0 && t.txtNombre.Text().empty() && t.Moneda() == L"COP" && t.txtValor.Text() == L"0";
    t.Unload();
  });
  Clic(p.btnADDTar);
  EXPECT_TRUE(visto);
}

TEST_F(TarifasTest, SeleccionarMonedaTrimsAndUpperCasesOrAddsTheCode) {
  frmTarifa& t = Instancia<frmTarifa>();
  // The editor is loaded on its own, without the page, to test SeleccionarMoneda directly.
  t.Load();
  EXPECT_EQ(t.Moneda(), L"");  // none chosen at load
  t.SeleccionarMoneda(L"\u3000eur ");
  EXPECT_EQ(t.Moneda(), L"EUR");
  // An empty code leaves the current choice in place.
  t.SeleccionarMoneda(L"");
  EXPECT_EQ(t.Moneda(), L"EUR");
  // A code that is not listed is appended after the existing ones and then selected.
  t.SeleccionarMoneda(L"mxn");
  EXPECT_EQ(t.Moneda(), L"MXN");
  EXPECT_EQ(Monedas(t), (std::vector<std::wstring>{L"COP", L"USD", L"EUR", L"MXN"}));
  t.txtNombre.Text(L"Flete");
  Clic(t.btnClear);
  EXPECT_EQ(t.txtNombre.Text(), L"");
  t.Unload();
}

TEST_F(TarifasTest, DeletingSendsStoredRowsAndDropsUnstoredOnes) {
  const std::wstring ruta = L"/1824";
  // The reply uses "~" between fields and "|*" between rows: a tariff with id 0 ("Sin guardar")
  // and one with id 7 ("Flete"). The fault is removed right after the page opens, so the deletion
  // reaches the ordinary gateway.
  NubeLocal::ArmarFalla(ruta, Cuerpo(L"\\\"ID_Tarifa~Nombre~Valor~Moneda<|>0~Sin guardar~5~COP|*7~Flete~90~USD\\\""));
  pagTarifas& p = Abrir(1824);
  NubeLocal::QuitarFalla(ruta);
  // The header plus the two served rows.
  ASSERT_EQ(p.grlTarifa.Rows(), 3);
  p.grlTarifa.RowSelected(1, true);
  p.grlTarifa.RowSelected(2, true);
  {
    GuionMensajes guion({vbNo});
    Clic(p.btnDELTar);
    ASSERT_EQ(guion.Mostrados().size(), 1u);
    EXPECT_EQ(guion.Mostrados()[0].texto, L"Realmente desea eliminar (2) Tarifas");
  }
  // Answering No removes no row.
  EXPECT_EQ(p.grlTarifa.Rows(), 3);
  {
    GuionMensajes guion({vbYes});
    Clic(p.btnDELTar);
    // With Yes, only the question shows; no failure message follows.
    EXPECT_EQ(guion.Mostrados().size(), 1u);
  }
  EXPECT_EQ(p.grlTarifa.Rows(), 1);
  const auto enviados = CuerposEnviados(ruta);
  EXPECT_EQ(Contar(enviados, "Tarifas_DEL"), 1);
  // Only the stored row, id 7, is sent, after the agency. The id-0 row is dropped from the grid
  // without any request.
  EXPECT_EQ(Contar(enviados, "{\"q\":\"Tarifas_DEL\",\"p\":[1824,7]}"), 1);
}

TEST_F(TarifasTest, AFailedListLeavesTheHeaderRowOnly) {
  pagTarifas& p = Abrir(1825);
  ASSERT_EQ(p.grlTarifa.Rows(), 4);
  // A status-500 reply makes the reload done by Llenar fail.
  NubeLocal::ArmarFalla(ruta_, L"\"tipo\":\"estado\",\"estado\":500");
  GuionMensajes guion;
  p.Llenar();
  NubeLocal::QuitarFalla(ruta_);
  // The rows listed before the reload are cleared, not kept.
  EXPECT_EQ(p.grlTarifa.Rows(), 1);
  ASSERT_EQ(guion.Mostrados().size(), 1u);
  EXPECT_EQ(guion.Mostrados()[0].texto, L"No se pudieron cargar las tarifas. Intente nuevamente.");
}
