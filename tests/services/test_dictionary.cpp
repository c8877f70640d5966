/*
 * Tests a case-insensitive keyed store whose Keys() keep the order of storing. Storing an existing
 * key under any spelling drops the old entry and appends it at the end with the new spelling.
 * Reading a missing key raises error 5, and values can be Empty, Null or shared objects.
 */
#include <gtest/gtest.h>

#include "Dictionary.h"
#include "Err.h"

namespace {

// Appends ';' after every key, so an empty dictionary gives "" and the whole order is checked in
// one comparison.
std::wstring Claves(const Dictionary& d) {
  std::wstring r;
  for (const auto& k : d.Keys()) r += k + L";";
  return r;
}

TEST(Dictionary, KeysIgnoreCaseAndAStoreMovesTheKeyToTheEnd) {
  Dictionary d;
  d.Item(L"Nombre", 1);
  d.Item(L"Otro", 5);
  d.Item(L"NOMBRE", 2);
  // "NOMBRE" replaces "Nombre", so it moves after "Otro" and keeps the last spelling.
  EXPECT_EQ(Claves(d), L"Otro;NOMBRE;");
  EXPECT_EQ(CLng(d.Item(L"nombre")), 2);

  Dictionary e;
  e.Item(L"a", 1);
  e.Item(L"b", 2);
  e.Item(L"c", 3);
  e.Item(L"a", 4);
  EXPECT_EQ(Claves(e), L"b;c;a;");
  std::wstring valores;
  // Iteration yields values in key order: b=2, c=3, a=4 gives "234".
  for (const Variant& v : e) valores += CStr(v);
  EXPECT_EQ(valores, L"234");
}

TEST(Dictionary, FindsKeysWrittenInAnotherCase) {
  Dictionary d;
  d.Item(L"TamBytes", 1024);
  EXPECT_EQ(CLng(d[L"tambytes"]), 1024);
}

TEST(Dictionary, NewDictionaryIsEmptyAndMissingKeysRaiseFive) {
  Dictionary d;
  EXPECT_TRUE(d.Keys().empty());
  try {
    d.Item(L"x");
    FAIL();
  } catch (const ErrorVB& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  d.Item(L"x", 1);
  d.Inicializar();
  EXPECT_TRUE(d.Keys().empty());
}

TEST(Dictionary, HoldsAnyValueIncludingObjects) {
  auto hijo = std::make_shared<Dictionary>();
  hijo->Item(L"k", L"v");
  Dictionary d;
  d.Item(L"vacio", Variant());
  d.Item(L"nulo", Null);
  d.Item(L"hijo", hijo);
  EXPECT_TRUE(IsEmpty(d[L"vacio"]));
  EXPECT_TRUE(IsNull(d[L"nulo"]));
  EXPECT_EQ(CStr(d[L"HIJO"].Como<Dictionary>()->Item(L"K")), L"v");
  EXPECT_EQ(TypeName(d[L"hijo"]), L"Dictionary");
}

TEST(Dictionary, ManyKeysKeepTheirOrderAfterReplacements) {
  Dictionary d;
  for (int i = 0; i < 50; ++i) d.Item(L"k" + std::to_wstring(i), i);
  // "K10" replaces "k10" and moves it to index 48. "k0" then moves to 49, which leaves "k1" first.
  d.Item(L"K10", 100);
  d.Item(L"k0", 0);
  const auto claves = d.Keys();
  ASSERT_EQ(claves.size(), 50u);
  EXPECT_EQ(claves[0], L"k1");
  EXPECT_EQ(claves[48], L"K10");
  EXPECT_EQ(claves[49], L"k0");
  EXPECT_EQ(CLng(d[L"k10"]), 100);
  EXPECT_EQ(CLng(d[L"k49"]), 49);
}

}  // namespace
