/*
 * Checks Collection against the library's rules: items by 1-based position or by key, keys matched
 * without regard to case, width or kana type, inserts before or after an existing item, removals,
 * and the error numbers for bad keys and positions. Orden reads the items through iteration so
 * that order can be compared as one string. The last test keeps a vector of expected key and value
 * pairs and replays each insert and removal on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Collection.h"
#include "ErrorEsperado.h"
#include "Texto.h"

namespace {

// Joins the items in iteration order, so a collection holding "a", "b" and "c" reads as "abc".
std::wstring Orden(const Collection& c) {
  std::wstring r;
  for (const Variant& v : c) r += CStr(v);
  return r;
}

// A whole number and a Double both index by position, a string by key; the call operator does the
// same lookup as Item.
TEST(Collection, ItemsByPositionFromOneAndByKeyWithoutCase) {
  Collection c;
  c.Add(L"a", L"Nombre");
  c.Add(L"b");
  c.Add(L"c", L"Peña");
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(CStr(c.Item(1)), L"a");
  EXPECT_EQ(CStr(c.Item(Variant(2.0))), L"b");
  EXPECT_EQ(CStr(c.Item(L"NOMBRE")), L"a");
  EXPECT_EQ(CStr(c.Item(L"PEÑA")), L"c");
  EXPECT_EQ(CStr(c(Variant(L"nombre"))), L"a");
}

// Full-width and half-width letters, and hiragana and katakana, count as the same key, so adding
// "Abc" after "ABC" fails with 457, as a repeated key does.
TEST(Collection, KeysIgnoreWidthAndKanaType) {
  Collection c;
  c.Add(1, L"ABC");
  c.Add(2, L"カナ");
  EXPECT_EQ(CLng(c.Item(L"ａｂｃ")), 1);
  EXPECT_EQ(CLng(c.Item(L"かな")), 2);
  EXPECT_EQ(CLng(c.Item(L"ｶﾅ")), 2);
  EXPECT_EQ(NumeroDeError([&] { c.Add(3, L"Abc"); }), 457);
}

// Each case must fail without changing the collection, so the count is still 1 at the end: 5 for
// an unknown key, 9 for a position outside 1..Count or a before-position of 7, 13 for a Null
// index.
TEST(Collection, ErrorsOfTheLibrary) {
  Collection c;
  c.Add(1, L"uno");
  struct Caso {
    std::function<void()> accion;
    long numero;
  } casos[] = {
      {[&] { c.Item(L"dos"); }, 5},
      {[&] { c.Item(0); }, 9},
      {[&] { c.Item(2); }, 9},
      {[&] { c.Add(2, L"UNO"); }, 457},
      {[&] { c.Remove(L"dos"); }, 5},
      {[&] { c.Remove(5); }, 9},
      {[&] { c.Item(Variant(Null)); }, 13},
      {[&] { c.Add(2, L"dos", 7); }, 9},
  };
  for (const auto& caso : casos) EXPECT_EQ(NumeroDeError(caso.accion), caso.numero);
  EXPECT_EQ(c.Count(), 1);
}

// Before is a position (1 puts "a" first), and After may be a key matched without case, so "c"
// lands after the item keyed "kb"; removing an item frees its key for a later Add.
TEST(Collection, BeforeAfterAndRemove) {
  Collection c;
  c.Add(L"b", L"kb");
  c.Add(L"d");
  c.Add(L"a", std::nullopt, 1);
  c.Add(L"c", std::nullopt, Variant(), L"KB");
  EXPECT_EQ(Orden(c), L"abcd");
  c.Remove(L"kb");
  EXPECT_EQ(Orden(c), L"acd");
  c.Remove(1);
  EXPECT_EQ(Orden(c), L"cd");
  c.Add(L"b", L"kb");
  EXPECT_EQ(CStr(c.Item(L"KB")), L"b");
}

// Removing every third of 100 keys must leave the rest resolvable; the insert at position 1 then
// shifts positions but not key lookups, so "K1" still gives 1.
TEST(Collection, ManyKeysStayReachableAfterRemovals) {
  Collection c;
  for (int i = 0; i < 100; ++i) c.Add(i, L"K" + std::to_wstring(i));
  for (int i = 0; i < 100; i += 3) c.Remove(L"k" + std::to_wstring(i));
  for (int i = 0; i < 100; ++i) {
    if (i % 3 == 0) {
      EXPECT_FALSE(c.ContieneClave(L"k" + std::to_wstring(i)));
    } else {
      EXPECT_EQ(CLng(c.Item(L"k" + std::to_wstring(i))), i);
    }
  }
  c.Add(L"x", L"nueva", 1);
  EXPECT_EQ(CStr(c.Item(1)), L"x");
  EXPECT_EQ(CLng(c.Item(L"K1")), 1);
  EXPECT_EQ(CStr(c.Item(L"NUEVA")), L"x");
}

// Entries put before or after others and removed from the middle move the ones behind them:
// every key still finds its own value, whether keys are searched in order or through the index
// (a key beyond printable ASCII, or 12 entries and more).
TEST(Collection, KeysFindTheirValuesAfterInsertsAndRemovalsInTheMiddle) {
  // Sizes 3 and 20, crossed with an ASCII or a non-ASCII first key, cover both the ordered search
  // and the index.
  for (int tamano : {3, 20}) {
    for (const std::wstring primera : {L"k0", L"Peña0"}) {
      SCOPED_TRACE(testing::PrintToString(primera) + " y " + std::to_string(tamano) + " entradas");
      Collection c;
      std::vector<std::pair<std::wstring, std::wstring>> esperadas;  // key ("" for none), value
      // Matches keys exactly as the model stores them, so it is asked for "k1" although the
      // collection was given "K1".
      const auto posicion = [&](const std::wstring& clave) {
        return std::find_if(esperadas.begin(), esperadas.end(), [&](const auto& e) { return e.first == clave; });
      };
      for (int i = 0; i < tamano; ++i) {
        const std::wstring clave = i == 0 ? primera : L"k" + std::to_wstring(i);
        c.Add(L"v" + clave, clave);
        esperadas.emplace_back(clave, L"v" + clave);
      }
      // Each change is mirrored on the model at the same place: before position 1, a keyless entry
      // before position 2, after "k1", then "k1" and the first item ("antes") are removed.
      c.Add(L"antes", L"Antes", 1);
      esperadas.emplace(esperadas.begin(), L"Antes", L"antes");
      c.Add(L"sin clave", std::nullopt, 2);
      esperadas.emplace(esperadas.begin() + 1, L"", L"sin clave");
      c.Add(L"después", L"Después", Variant(), L"K1");
      esperadas.emplace(posicion(L"k1") + 1, L"Después", L"después");
      c.Remove(L"K1");
      esperadas.erase(posicion(L"k1"));
      c.Remove(1);
      esperadas.erase(esperadas.begin());

      // Every position is checked against the model, and each keyed entry is also looked up by its
      // upper-cased key.
      ASSERT_EQ(c.Count(), static_cast<long>(esperadas.size()));
      for (size_t i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(CStr(c.Item(static_cast<long>(i + 1))), esperadas[i].second);
        if (!esperadas[i].first.empty()) {
          EXPECT_EQ(CStr(c.Item(UCase(esperadas[i].first))), esperadas[i].second);
        }
      }
      // Removed keys must stay absent even though later entries moved into their positions.
      EXPECT_FALSE(c.ContieneClave(L"K1"));
      EXPECT_FALSE(c.ContieneClave(L"antes"));
    }
  }
}

}  // namespace
