/*
 * Checks the text helpers against the library's rules: Split and Join, 1-based positions, Replace,
 * Trim, case changes and comparisons, and UTF-8 conversion both ways.
 */
#include <gtest/gtest.h>

#include "Err.h"
#include "Texto.h"

namespace {

TEST(Texto, SplitAsTheLibrary) {
  // An empty string splits into no parts, a trailing delimiter gives a trailing empty part, and an
  // empty delimiter returns the whole string as one part.
  EXPECT_TRUE(Split(L"", L"~").empty());
  EXPECT_EQ(Split(L"a~b~~c", L"~"), (std::vector<std::wstring>{L"a", L"b", L"", L"c"}));
  EXPECT_EQ(Split(L"a|*b|*", L"|*"), (std::vector<std::wstring>{L"a", L"b", L""}));
  EXPECT_EQ(Split(L"abc", L""), (std::vector<std::wstring>{L"abc"}));
  EXPECT_EQ(Join({L"a", L"b"}, L","), L"a,b");
}

TEST(Texto, PositionsFromOne) {
  EXPECT_EQ(InStr(L"abcabc", L"c"), 3);
  EXPECT_EQ(InStr(4, L"abcabc", L"c"), 6);
  // Binary comparison is the default, so "C" is not found in "abc" unless vbTextCompare is given;
  // an empty search in an empty string also gives 0.
  EXPECT_EQ(InStr(L"abc", L"C"), 0);
  EXPECT_EQ(InStr(1, L"abc", L"C", vbTextCompare), 3);
  EXPECT_EQ(InStr(L"abc", L"x"), 0);
  EXPECT_EQ(InStr(L"", L""), 0);
  EXPECT_EQ(InStrRev(L"a\\b\\c", L"\\"), 4);
  EXPECT_EQ(Mid(L"abcdef", 2, 3), L"bcd");
  EXPECT_EQ(Mid(L"abcdef", 5), L"ef");
  EXPECT_EQ(Mid(L"abc", 9), L"");
  EXPECT_EQ(Left(L"abc", 5), L"abc");
  EXPECT_EQ(Right(L"abc", 2), L"bc");
  EXPECT_EQ(Len(L"Peña"), 4);
  // A start of 0 raises an error instead of being clamped.
  EXPECT_THROW(Mid(L"abc", 0), ErrorVB);
  EXPECT_THROW(InStr(0, L"abc", L"a"), ErrorVB);
}

TEST(Texto, ReplaceTrimAndCase) {
  // Replace scans left to right without overlap: "aaa" becomes "ba", not "bb".
  EXPECT_EQ(Replace(L"aaa", L"aa", L"b"), L"ba");
  EXPECT_EQ(Replace(L"a\\\\n", L"\\n", L"X"), L"a\\X");
  // Only spaces are trimmed, so the tab before the trailing spaces stays.
  EXPECT_EQ(Trim(L"  a b \t "), L"a b \t");
  EXPECT_EQ(LCase(L"PEÑA Á"), L"peña á");
  EXPECT_EQ(UCase(L"peña"), L"PEÑA");
  EXPECT_TRUE(IgualesSinMayusculas(L"Nombre", L"NOMBRE"));
  EXPECT_TRUE(IgualesSinMayusculas(L"ＡＢＣ", L"abc"));
  EXPECT_FALSE(IgualesSinMayusculas(L"Nombre", L"Nombres"));
  // With binary comparison "a" sorts after "B" (1); with text comparison, before it (-1).
  EXPECT_EQ(StrComp(L"a", L"B", vbTextCompare), -1);
  EXPECT_EQ(StrComp(L"a", L"B"), 1);
}

TEST(Texto, Utf8BothWays) {
  const std::string utf8 = "Pe\xC3\xB1" "a \xE2\x80\x94 \xF0\x9F\x98\x80";
  const std::wstring texto = L"Peña — \U0001F600";
  EXPECT_EQ(Utf8ATexto(utf8), texto);
  EXPECT_EQ(TextoAUtf8(texto), utf8);
  // A byte that is not valid UTF-8 becomes U+FFFD instead of failing.
  EXPECT_EQ(Utf8ATexto("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(TextoAUtf8(L""), "");
}

}  // namespace
