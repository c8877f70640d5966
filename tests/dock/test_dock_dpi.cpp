// The dock's sizes at the display's DPI: the prefix's LogPixels is set before a program that
// loads the dock starts (the system reads it once per process).
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "App.h"
#include "CarpetaTemporal.h"
#include "Proceso.h"

namespace {

constexpr wchar_t kEscritorio[] = L"Control Panel\\Desktop";

void FijarLogPixels(DWORD dpi) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEscritorio, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(k, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));
  RegCloseKey(k);
}

struct Caso {
  int dpi;
  std::vector<int> tamanos;  // width, then the metrics in MetricasDock's order
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.dpi << " DPI"; }

class TamanosDock : public ::testing::TestWithParam<Caso> {
 protected:
  void TearDown() override { FijarLogPixels(96); }
};

TEST_P(TamanosDock, SeEscalanALosPuntosPorPulgada) {
  const Caso& caso = GetParam();
  FijarLogPixels(caso.dpi);
  CarpetaTemporal carpeta;
  const std::wstring archivo = carpeta / L"tamanos.txt";
  ASSERT_EQ(EjecutarYEsperar(L"\"" + App::Path() + L"\\DockDpi.exe\" \"" + archivo + L"\"", carpeta.Ruta()), 0);
  const std::vector<char> bytes = LeerArchivo(archivo);
  std::istringstream entrada(std::string(bytes.begin(), bytes.end()));
  int dpi = 0;
  entrada >> dpi;
  ASSERT_EQ(dpi, caso.dpi);
  std::vector<int> tamanos(9);
  for (int& t : tamanos) entrada >> t;
  EXPECT_EQ(tamanos, caso.tamanos);
  int ancho = 0;
  entrada >> ancho;
  EXPECT_EQ(ancho, caso.tamanos[0]) << "the window takes the dock's width";
}

// Halves go to the even neighbour: 22.5 -> 22, 52.5 -> 52, 12.5 -> 12, 4.5 -> 4.
INSTANTIATE_TEST_SUITE_P(Casos, TamanosDock,
                         ::testing::Values(Caso{96, {48, 18, 22, 44, 3, 42, 44, 10, 6}},
                                           Caso{120, {60, 22, 28, 55, 4, 52, 55, 12, 8}},
                                           Caso{144, {72, 27, 33, 66, 4, 63, 66, 15, 9}}),
                         [](const auto& i) { return "Dpi" + std::to_string(i.param.dpi); });

}  // namespace
