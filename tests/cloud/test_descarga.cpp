#include <gtest/gtest.h>

#include "cInternet.h"

TEST(Humo, Pasarela) {
  cInternet c;
  c.Iniciar(L"pasarela.quenvaro.test", L"/qnv");
  long estado = 0;
  DWORD t0 = GetTickCount();
  std::wstring r = c.EnviarPost(L"/qnv", L"{\"q\":\"Login\",\"p\":[\"ana\",\"ana123\"]}", estado);
  DWORD t1 = GetTickCount();
  wprintf(L"estado %ld en %lu ms: %ls\n", estado, t1 - t0, r.c_str());
  EXPECT_EQ(estado, 200);
}
