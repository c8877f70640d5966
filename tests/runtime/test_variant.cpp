/*
 * Checks Variant and the conversion and date functions built on it: Empty, Null and Nothing stay
 * distinct, each kind reports its VarType and TypeName, arrays copy by value, text uses the comma
 * as decimal mark and the dot for thousands, rounding sends halves to even, and failures raise the
 * library's error numbers.
 */
#include <gtest/gtest.h>

#include "Collection.h"
#include "ErrorEsperado.h"
#include "Variant.h"

namespace {

TEST(Variant, KeepsEmptyNullAndNothingApart) {
  Variant vacio, nulo(Null), nada = Variant::Nothing();
  EXPECT_EQ(VarType(vacio), vbEmpty);
  EXPECT_EQ(VarType(nulo), vbNull);
  EXPECT_EQ(VarType(nada), vbObject);
  EXPECT_TRUE(IsEmpty(vacio));
  EXPECT_FALSE(IsEmpty(nulo));
  EXPECT_TRUE(IsObject(nada));
  EXPECT_EQ(TypeName(nada), L"Nothing");
  // Empty converts to an empty string, but CStr of Null raises 94.
  EXPECT_EQ(CStr(vacio), L"");
  EXPECT_EQ(NumeroDeError([&] { CStr(nulo); }), 94);
}

// NumeroLargo keeps a number as a String; arrays report vbArray combined with the element type,
// named as Variant() or Byte().
TEST(Variant, TypesOfItsKinds) {
  struct Caso {
    Variant valor;
    VbVarType tipo;
    const wchar_t* nombre;
  } casos[] = {
      {Variant(int16_t{1}), vbInteger, L"Integer"},
      {Variant(1), vbLong, L"Long"},
      {Variant(1LL), vbLongLong, L"LongLong"},
      {Variant(1.0f), vbSingle, L"Single"},
      {Variant(1.0), vbDouble, L"Double"},
      {Variant(Fecha{1}), vbDate, L"Date"},
      {Variant(L"x"), vbString, L"String"},
      {Variant::NumeroLargo(L"12345678901234567"), vbString, L"String"},
      {Variant(true), vbBoolean, L"Boolean"},
      {Variant(std::make_shared<Collection>()), vbObject, L"Collection"},
      {Variant(Arreglo()), static_cast<VbVarType>(vbArray | vbVariant), L"Variant()"},
      {Variant(Bytes{1, 2}), static_cast<VbVarType>(vbArray | vbByte), L"Byte()"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(VarType(c.valor), c.tipo) << c.nombre;
    EXPECT_EQ(TypeName(c.valor), c.nombre);
  }
}

// An empty array has UBound - LBound + 1 = -1 - 0 + 1 = 0 elements, so index 0 raises 9; UBound of
// a non-array raises 13.
TEST(Variant, EmptyArrayHasBoundsZeroToMinusOne) {
  Variant a = Arreglo();
  EXPECT_TRUE(IsArray(a));
  EXPECT_EQ(LBound(a), 0);
  EXPECT_EQ(UBound(a), -1);
  EXPECT_EQ(NumeroDeError([&] { (void)(*a.ComoArreglo())(0); }), 9);
  EXPECT_EQ(NumeroDeError([] { UBound(Variant(1)); }), 13);
  EXPECT_EQ(UBound(Variant(Bytes{1, 2, 3})), 2);
}

TEST(Variant, ArraysAreCopiedAsValues) {
  Variant a = Arreglo({Variant(1), Variant(2)});
  // Writing 9 into b's first element leaves a's first element at 1, so the copy holds its own
  // elements.
  Variant b = a;
  (*b.ComoArreglo())(0) = Variant(9);
  EXPECT_EQ(CLng((*a.ComoArreglo())(0)), 1);
  EXPECT_EQ(CLng((*b.ComoArreglo())(0)), 9);
}

TEST(Variant, ConvertsTextInTheColombianLocale) {
  // The dot is read as the thousands separator and the comma as the decimal mark: "1.234,5" is
  // 1234.5, and "1.234" as a Long is 1234.
  EXPECT_DOUBLE_EQ(CDbl(L"1.234,5"), 1234.5);
  EXPECT_EQ(CStr(1234.5), L"1234,5");
  EXPECT_EQ(CStr(0.1), L"0,1");
  // CStr keeps at most 15 significant digits, so 1/3 becomes "0,333333333333333".
  EXPECT_EQ(CStr(1.0 / 3.0), L"0,333333333333333");
  EXPECT_EQ(CStr(true), L"True");
  EXPECT_EQ(CLng(L"1.234"), 1234);
  EXPECT_TRUE(IsNumeric(L"1.234,5"));
  // Empty counts as numeric and Null does not.
  EXPECT_TRUE(IsNumeric(Variant()));
  EXPECT_FALSE(IsNumeric(L"abc"));
  EXPECT_FALSE(IsNumeric(Variant(Null)));
}

TEST(Variant, RoundsHalvesToEven) {
  struct Caso {
    double valor;
    long entero;
  } casos[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.51, 3}};
  for (const auto& c : casos) {
    EXPECT_EQ(CLng(c.valor), c.entero) << c.valor;
    EXPECT_EQ(CInt(c.valor), c.entero) << c.valor;
    EXPECT_DOUBLE_EQ(Round(c.valor), static_cast<double>(c.entero)) << c.valor;
  }
  // Text is read with the comma as decimal before rounding, so "2,5" also gives 2; Round(1.125, 2)
  // follows the same rule and gives 1.12.
  EXPECT_EQ(CLng(L"2,5"), 2);
  EXPECT_DOUBLE_EQ(Round(1.125, 2), 1.12);
}

TEST(Variant, ConversionErrorsCarryTheLibraryNumbers) {
  // 13 is a type mismatch, also for an empty string and an object; 6 is a value beyond the
  // target's range (40000 for CInt, 3e10 for CLng); 94 is Null.
  struct Caso {
    std::function<void()> accion;
    long numero;
  } casos[] = {
      {[] { CLng(L"abc"); }, 13},
      {[] { CDbl(L""); }, 13},
      {[] { CInt(40000); }, 6},
      {[] { CLng(3e10); }, 6},
      {[] { CLng(Variant(Null)); }, 94},
      {[] { CLng(std::make_shared<Collection>()); }, 13},
      {[] { CDate(L"no es fecha"); }, 13},
  };
  for (const auto& c : casos) EXPECT_EQ(NumeroDeError(c.accion), c.numero);
}

TEST(Variant, ReadsDatesDayFirst) {
  // Dates are read day first, so "2/10/2024" is 2 October 2024.
  Fecha f = CDate(L"2/10/2024");
  EXPECT_EQ(Year(f), 2024);
  EXPECT_EQ(Month(f), 10);
  EXPECT_EQ(Day(f), 2);
  EXPECT_TRUE(IsDate(L"2/10/2024"));
  EXPECT_DOUBLE_EQ(DateSerial(2024, 10, 2).valor, f.valor);
  Fecha g = CDate(L"5/03/2024 14:07:09");
  EXPECT_EQ(Hour(g), 14);
  EXPECT_EQ(Minute(g), 7);
  EXPECT_EQ(Second(g), 9);
}

TEST(Variant, DateSerialAndParts) {
  // Serial 0 is 30 December 1899; a month of 13 carries into the next year, and day 0 falls back
  // to the previous month's last day, 29 February in 2024.
  EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 30).valor, 0);
  EXPECT_DOUBLE_EQ(DateSerial(2024, 3, 5).valor, 45356);
  EXPECT_DOUBLE_EQ(DateSerial(2024, 13, 1).valor, DateSerial(2025, 1, 1).valor);
  EXPECT_DOUBLE_EQ(DateSerial(2024, 3, 0).valor, DateSerial(2024, 2, 29).valor);
  // 86399.6 seconds into 5 March rounds to the next whole second, midnight of 6 March, so Day
  // gives 6 and Hour 0 rather than 23.
  Fecha casiMedianoche{45356 + (86399.6 / 86400.0)};
  EXPECT_EQ(Day(casiMedianoche), 6);
  EXPECT_EQ(Hour(casiMedianoche), 0);
}

TEST(Variant, FormatUsesTheLocale) {
  const Fecha f{DateSerial(2024, 3, 5).valor + TimeSerial(14, 7, 9).valor};
  // In the pattern, "mm" is the month and "nn" the minutes; CStr of a date with no time gives the
  // day-first form without a leading zero.
  EXPECT_EQ(Format(f, L"yyyy-mm-dd hh:nn:ss"), L"2024-03-05 14:07:09");
  EXPECT_EQ(CStr(DateSerial(2024, 10, 2)), L"2/10/2024");
  EXPECT_EQ(Format(1234.5, L"0.00"), L"1234,50");
  // Number patterns use the comma as decimal and the dot for grouping; Null formats as an empty
  // string whatever the pattern.
  EXPECT_EQ(Format(1234.5, L"#,##0.00"), L"1.234,50");
  EXPECT_EQ(Format(DateSerial(2024, 3, 5), L"yyyy-mm-dd"), L"2024-03-05");
  EXPECT_EQ(Format(Variant(Null)), L"");
  EXPECT_EQ(Format(Variant(Null), L"0.00"), L"");
}

// Val reads as far as a number goes, ignoring blanks and taking only the dot as decimal: "1,5"
// stops at 1, "1 2 3" gives 123 and "1e" gives 1; "&HFFFF" gives -1, as a 16-bit signed value
// would, while "&HFF" gives 255.
TEST(Variant, ValReadsTheLeadingNumber) {
  struct Caso {
    const wchar_t* texto;
    double valor;
  } casos[] = {
      {L"  12.5abc", 12.5}, {L"1,5", 1}, {L"1 2 3", 123}, {L"-0.25", -0.25}, {L"1.5E3", 1500},
      {L"1e", 1},          {L"abc", 0}, {L"", 0},        {L"&HFF", 255},    {L"&HFFFF", -1},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(Val(c.texto), c.valor) << c.texto;
}

}  // namespace
