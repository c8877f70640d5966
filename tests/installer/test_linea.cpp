// The installer's command line and its progress value.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Apoyo.h"
#include "Actualizacion.h"
#include "modInstalador.h"

namespace {

// One command line and the two flags that LeerLineaDeComandos is expected to return for it.
struct Linea {
  std::wstring texto;
  bool desinstalar;
  bool silencioso;
};

// gtest uses this to name a failing parameter, and the quotes make an empty text and edge spaces
// visible.
void PrintTo(const Linea& linea, std::ostream* os) { *os << '"' << Estrecho(linea.texto) << '"'; }

class LineasDeComandos : public testing::TestWithParam<Linea> {};

TEST_P(LineasDeComandos, ChooseTheRoad) {
  const LineaDeComandos linea = LeerLineaDeComandos(GetParam().texto);
  EXPECT_EQ(linea.desinstalar, GetParam().desinstalar) << Estrecho(GetParam().texto);
  EXPECT_EQ(linea.silencioso, GetParam().silencioso) << Estrecho(GetParam().texto);
}

// Read together, the cases expect this: spaces (U+0020 only) are dropped and case is ignored. Then
// "/uninstall" counts only at the start, and silent means "/silent" appears anywhere or "/s" ends
// the text. For example, "/Si lent /x" becomes "/silent/x", which is silent, while "/s /x" is not.
INSTANTIATE_TEST_SUITE_P(Casos, LineasDeComandos,
                         testing::Values(Linea{L"", false, false}, Linea{L"/S", false, true},
                                         Linea{L"/s", false, true}, Linea{L"/ S", false, true},
                                         Linea{L"  /S  ", false, true}, Linea{L"/SILENT", false, true},
                                         Linea{L"/Si lent /x", false, true},
                                         Linea{L"/x/silentemente", false, true},  // anywhere, also inside a word
                                         Linea{L"/x /carpeta c:\\datos /s", false, true},
                                         Linea{L"/s /x", false, false},  // "/s" only at the end
                                         Linea{L"/S\t", false, false},   // only U+0020 is removed
                                         Linea{L"/uninstall", true, false}, Linea{L"/uninstall /S", true, true},
                                         Linea{L"/UnInstall/s", true, true}, Linea{L"/ uninstall", true, false},
                                         Linea{L"/uninstallar lo que sea", true, false},
                                         Linea{L"/x /uninstall", false, false}));

// A step indice of total, the current step's percentage, and the expected bar value.
struct Progreso {
  int16_t indice;
  int16_t total;
  double porcentaje;
  int16_t valor;
};

void PrintTo(const Progreso& p, std::ostream* os) {
  *os << p.indice << " of " << p.total << " at " << p.porcentaje << "%";
}

class ValoresDeProgreso : public testing::TestWithParam<Progreso> {};

TEST_P(ValoresDeProgreso, StayBetweenZeroAndOneHundred) {
  EXPECT_EQ(ValorDeProgreso(GetParam().indice, GetParam().total, GetParam().porcentaje), GetParam().valor);
}

// The cases fit ((indice - 1) + porcentaje / 100) / total * 100, rounded half to even and clamped
// to 0..100, with a negative percentage counted as 0 and a total of 0 giving 0. For example, {1,
// 4, 50} gives 0.5 / 4 = 12.5, which rounds to 12, and {1, 1, 250} gives 250, which is clamped to
// 100.
INSTANTIATE_TEST_SUITE_P(Casos, ValoresDeProgreso,
                         testing::Values(Progreso{1, 3, 0, 0}, Progreso{2, 3, 0, 33}, Progreso{3, 3, 0, 67},
                                         Progreso{3, 3, 100, 100}, Progreso{1, 2, 50, 25},
                                         Progreso{1, 4, 50, 12},  // 12.5 rounds to even
                                         Progreso{2, 3, -1, 33},  // a download without a length
                                         Progreso{1, 1, -1, 0}, Progreso{1, 1, 250, 100}, Progreso{1, 0, 50, 0}));

}  // namespace
