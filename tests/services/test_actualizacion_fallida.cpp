// The memory of a failed update: only the version that failed, only on the day it failed.
#include <windows.h>

#include <gtest/gtest.h>

#include "ActualizacionFallida.h"
#include "Fecha.h"

namespace {

// A catalogue of this process's own: the cases run side by side in one prefix, and no program of
// the run reads what they record. Process ids are multiples of four, so the next id is no
// other case's either.
const int32_t kCatalogo = 900000000 + static_cast<int32_t>(GetCurrentProcessId() % 1000000);

class Olvidada {
 public:
  Olvidada() { Olvidar(); }
  ~Olvidada() { Olvidar(); }

 private:
  static void Olvidar() {
    OlvidarActualizacionFallida(kCatalogo);
    OlvidarEntregaAlInstalador(kCatalogo);
  }
};

struct Pregunta {
  const char* caso;
  int32_t version;
  const wchar_t* dia;  // empty: today
  bool recordada;  // whether the memory holds for the question
};

class Recordada : public testing::TestWithParam<Pregunta> {};

TEST_P(Recordada, HoldsForThatVersionOnThatDayOnly) {
  Olvidada limpia;
  RecordarActualizacionFallida(kCatalogo, 31);
  EXPECT_EQ(ActualizacionFallida(kCatalogo, GetParam().version, GetParam().dia), GetParam().recordada);
}

INSTANTIATE_TEST_SUITE_P(Casos, Recordada,
                         testing::Values(Pregunta{"la_misma_hoy", 31, L"", true},
                                         Pregunta{"otra_version", 32, L"", false},
                                         Pregunta{"una_version_anterior", 30, L"", false},
                                         Pregunta{"otro_dia", 31, L"20000101", false}),
                         [](const testing::TestParamInfo<Pregunta>& i) { return std::string(i.param.caso); });

TEST(ActualizacionFallida, NothingRecordedAndForgottenHoldNothing) {
  Olvidada limpia;
  EXPECT_FALSE(ActualizacionFallida(kCatalogo, 31));
  RecordarActualizacionFallida(kCatalogo, 31);
  ASSERT_TRUE(ActualizacionFallida(kCatalogo, 31, DiaDeHoy()));
  EXPECT_FALSE(ActualizacionFallida(kCatalogo + 1, 31)) << "another catalogue's";
  OlvidarActualizacionFallida(kCatalogo);
  EXPECT_FALSE(ActualizacionFallida(kCatalogo, 31));
}

// The launcher's hand-over is remembered beside the failure, the same way: for that version on
// that day only.
class Entregada : public testing::TestWithParam<Pregunta> {};

TEST_P(Entregada, HoldsForThatVersionOnThatDayOnly) {
  Olvidada limpia;
  RecordarEntregaAlInstalador(kCatalogo, 31);
  EXPECT_EQ(EntregadoAlInstalador(kCatalogo, GetParam().version, GetParam().dia), GetParam().recordada);
  EXPECT_FALSE(ActualizacionFallida(kCatalogo, 31)) << "a hand-over is no failure";
}

INSTANTIATE_TEST_SUITE_P(Casos, Entregada,
                         testing::Values(Pregunta{"la_misma_hoy", 31, L"", true},
                                         Pregunta{"otra_version", 32, L"", false},
                                         Pregunta{"otro_dia", 31, L"20000101", false}),
                         [](const testing::TestParamInfo<Pregunta>& i) { return std::string(i.param.caso); });

// The launcher's box ends the hand-over and keeps its failure; a full update forgets the failure
// only: the installer's word does not end a hand-over.
TEST(ActualizacionFallida, TheLaunchersBoxEndsTheHandOverAndASuccessForgetsTheFailureOnly) {
  Olvidada limpia;
  RecordarEntregaAlInstalador(kCatalogo, 31);
  RecordarActualizacionFallida(kCatalogo, 31);
  OlvidarEntregaAlInstalador(kCatalogo);
  EXPECT_FALSE(EntregadoAlInstalador(kCatalogo, 31));
  EXPECT_TRUE(ActualizacionFallida(kCatalogo, 31));
  RecordarEntregaAlInstalador(kCatalogo, 31);
  OlvidarActualizacionFallida(kCatalogo);
  EXPECT_TRUE(EntregadoAlInstalador(kCatalogo, 31));
  EXPECT_FALSE(ActualizacionFallida(kCatalogo, 31));
}

// The launcher runs at a version: a hand-over to it or to an older one came back; one to a
// newer version did not.
struct EnVersion {
  const char* caso;
  int32_t actual;  // the version the launcher runs at
  bool olvidada;
};

class EntregaCumplida : public testing::TestWithParam<EnVersion> {};

TEST_P(EntregaCumplida, IsForgottenAtThatVersionOrAbove) {
  Olvidada limpia;
  RecordarEntregaAlInstalador(kCatalogo, 31);
  RecordarActualizacionFallida(kCatalogo, 31);
  OlvidarEntregaCumplida(kCatalogo, GetParam().actual);
  EXPECT_EQ(EntregadoAlInstalador(kCatalogo, 31), !GetParam().olvidada);
  EXPECT_TRUE(ActualizacionFallida(kCatalogo, 31)) << "the failure is another memory";
}

INSTANTIATE_TEST_SUITE_P(Casos, EntregaCumplida,
                         testing::Values(EnVersion{"la_misma", 31, true}, EnVersion{"una_mas_nueva", 32, true},
                                         EnVersion{"una_anterior", 30, false}),
                         [](const testing::TestParamInfo<EnVersion>& i) { return std::string(i.param.caso); });

// The launcher's switch, as the installer writes it and as a command line may carry it.
struct Linea {
  const char* caso;
  const wchar_t* argumentos;
  bool pide;
};

class SwitchSinActualizar : public testing::TestWithParam<Linea> {};

TEST_P(SwitchSinActualizar, IsAWordOfItsOwnInAnyLetterCase) {
  EXPECT_EQ(PideSinActualizar(GetParam().argumentos), GetParam().pide);
}

INSTANTIATE_TEST_SUITE_P(Casos, SwitchSinActualizar,
                         testing::Values(Linea{"como_lo_escribe_el_instalador", kSinActualizar, true},
                                         Linea{"otras_mayusculas", L"/SinActualizar", true},
                                         Linea{"entre_blancos_y_tabuladores", L"  x\t/sinactualizar  y ", true},
                                         Linea{"sin_argumentos", L"", false},
                                         Linea{"pegado_a_otra_palabra", L"/sinactualizarx", false},
                                         Linea{"sin_barra", L"sinactualizar", false},
                                         Linea{"partido", L"/sin actualizar", false},
                                         Linea{"entre_comillas", L"\"/sinactualizar\"", false}),
                         [](const testing::TestParamInfo<Linea>& i) { return std::string(i.param.caso); });

}  // namespace
