// Amounts typed with either decimal mark read the same under a locale with the decimal comma
// (Spanish, Colombia: the test prefix's own) and one with the decimal point (English, US).
#include <gtest/gtest.h>

#include <windows.h>

#include "modOpciones.h"

TEST(TextoANumeroTest, CualquierMarcaDecimalEnEsCoYEnUs) {
  constexpr LCID kEsCo = 0x240A, kEnUs = 0x0409;
  EXPECT_EQ(SeparadorDecimal(), L",");
  EXPECT_EQ(SeparadorDecimal(kEsCo), L",");
  EXPECT_EQ(SeparadorDecimal(kEnUs), L".");
  struct Caso {
    const wchar_t* texto;
    double valor;
  } casos[] = {
      {L"12.5", 12.5}, {L"12,5", 12.5}, {L" 7 ", 7},  {L"-0,25", -0.25},
      {L"1.234,5", 0}, {L"1,234.5", 0}, {L"   ", 0}, {L"doce", 0},
  };
  for (LCID locale : {kEsCo, kEnUs}) {
    for (const Caso& c : casos) EXPECT_EQ(TextoANumero(c.texto, locale), c.valor) << locale << " " << c.texto;
  }
  EXPECT_EQ(TextoANumero(L"12.5"), 12.5);
}
