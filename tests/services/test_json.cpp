/*
 * Checks a JSON reader and writer pair. LeerJson parses text into a Dictionary or Collection tree,
 * and EscribirJson writes any Variant back as text. The reader is lax about quotes, commas, word
 * case and trailing text. It reports errors as number 10001, with an excerpt and a caret marking
 * where it stopped. Numbers too long for a Double come back as long-number Strings. The writer
 * escapes everything outside printable ASCII, writes Empty and Nothing as no text, and leaves such
 * members out of objects.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Collection.h"
#include "Dictionary.h"
#include "Err.h"
#include "JSONConverter.h"

namespace {

using JSONConverter::EscribirJson;
using JSONConverter::LeerJson;

// Wraps the parsed root in a Variant so EscribirJson receives it as a value.
Variant Leer(const std::wstring& texto) { return Variant(LeerJson(texto)); }

// When the root is not an object the cast gives null, and the test records the input text.
std::shared_ptr<Dictionary> Objeto(const std::wstring& texto) {
  auto d = std::dynamic_pointer_cast<Dictionary>(LeerJson(texto));
  EXPECT_TRUE(d) << texto;
  return d;
}

std::shared_ptr<Collection> Lista(const std::wstring& texto) {
  auto c = std::dynamic_pointer_cast<Collection>(LeerJson(texto));
  EXPECT_TRUE(c) << texto;
  return c;
}

// Documents that read and write back unchanged.
TEST(JSONConverter, CanonicalDocumentsGoBothWays) {
  // Each document already has the writer's form: uppercase hex escapes, the "1E+20" exponent and
  // keys in stored order. Reading then writing must therefore give the same text. The 16- and
  // 17-digit numbers survive only because the reader keeps them as long-number text.
  const wchar_t* documentos[] = {
      L"{}",
      L"[]",
      L"{\"q\":\"Login\",\"p\":[\"ana\",15,true,false,null]}",
      L"[[1,2],{\"x\":[],\"y\":{}}]",
      L"{\"n\":-0.25,\"m\":1500,\"d\":3.5,\"e\":1E+20}",
      L"{\"id\":1234567890123456,\"id2\":12345678901234567,\"monto\":123456789012345.6}",
      L"[\"Pe\\u00F1a\",\"a\\\"b\\\\c/\",\"\\b\\f\\r\\t\\u0001\\u007F\\u20AC\"]",
  };
  for (const wchar_t* d : documentos) EXPECT_EQ(EscribirJson(Leer(d)), d);
}

// When texto is set, the value must be a long-number String with exactly that text; otherwise it
// is compared as a Double.
TEST(JSONConverter, NumbersByTheirLength) {
  struct Caso {
    const wchar_t* json;
    VbVarType tipo;
    double valor;
    const wchar_t* texto;
  } casos[] = {
      {L"[123456789012345]", vbDouble, 123456789012345.0, nullptr},
      {L"[1234567890123456]", vbString, 0, L"1234567890123456"},
      {L"[12345678901234567]", vbString, 0, L"12345678901234567"},
      {L"[1234567890123.45]", vbDouble, 1234567890123.45, nullptr},
      {L"[123456789012345.6]", vbString, 0, L"123456789012345.6"},
      {L"[1.5E3]", vbDouble, 1500, nullptr},
      {L"[1.5e-3]", vbDouble, 0.0015, nullptr},
      {L"[-0.25]", vbDouble, -0.25, nullptr},
      {L"[+7]", vbDouble, 7, nullptr},
      {L"[1-2]", vbDouble, 1, nullptr},
      {L"[-]", vbDouble, 0, nullptr},
      {L"[0012345678901234]", vbString, 0, L"0012345678901234"},
  };
  // The cases show that 15 digits stay a Double and 16 or more become text, with leading zeros
  // counted. A leading '+' is accepted. "1-2" reads as 1, and a bare "-" reads as 0.
  for (const auto& c : casos) {
    auto lista = Lista(c.json);
    const Variant& v = lista->Item(1);
    EXPECT_EQ(VarType(v), c.tipo) << c.json;
    if (c.texto) {
      EXPECT_TRUE(v.EsNumeroLargo()) << c.json;
      EXPECT_EQ(CStr(v), c.texto);
    } else {
      EXPECT_DOUBLE_EQ(CDbl(v), c.valor) << c.json;
    }
  }
}

TEST(JSONConverter, StringsAndTheirEscapes) {
  struct Caso {
    const wchar_t* json;
    std::wstring valor;
  } casos[] = {
      {L"[\"Pe\\u00F1a\"]", L"Peña"},
      {L"[\"Pe\\U00f1a\"]", L"Peña"},
      {L"[\"a\\nb\"]", L"a\r\nb"},
      {L"[\"a\\Nb\"]", L"a\r\nb"},
      {L"[\"a\nb\"]", L"ab"},
      {L"[\"a\tb\r\"]", L"ab"},
      {L"['it\\'s']", L"it's"},
      {L"['say \"hi\"']", L"say \"hi\""},
      {L"[\"\\/\\q\"]", L"/q"},
      {L"[\"\\u00g1x\"]", std::wstring(L"\0x", 2)},
      {L"[\"\\r\\t\\b\\f\"]", L"\r\t\b\f"},
  };
  for (const auto& c : casos) {
    auto lista = Lista(c.json);
    EXPECT_EQ(CStr(lista->Item(1)), c.valor) << c.json;
  }
}

// Single quotes, a missing comma between members, words in any case and text after the root are
// all accepted. "[1 2,3]" gives three items, and the leading comma in "[,1]" is skipped.
TEST(JSONConverter, LeniencesOfTheReader) {
  auto estandar = Objeto(L"{\"a\":1,\"b\":\"dos\"}");
  auto laxo = Objeto(L"{ 'a' : 1 'b':'dos' }");
  EXPECT_EQ(EscribirJson(laxo), EscribirJson(estandar));

  auto palabras = Lista(L"[TRUE, False ,NULL,nUlL]");
  EXPECT_EQ(CBool(palabras->Item(1)), true);
  EXPECT_EQ(VarType(palabras->Item(2)), vbBoolean);
  EXPECT_FALSE(CBool(palabras->Item(2)));
  EXPECT_TRUE(IsNull(palabras->Item(3)));
  EXPECT_TRUE(IsNull(palabras->Item(4)));

  EXPECT_EQ(CLng(Objeto(L"{\"a\":1}xyz")->Item(L"a")), 1);
  EXPECT_EQ(Lista(L"[1 2,3]")->Count(), 3);
  EXPECT_EQ(Lista(L"[,1]")->Count(), 1);

  auto repetida = Objeto(L"{\"a\":1,\"b\":2,\"A\":3}");
  // "A" replaces "a" case-insensitively, so it moves to the end with its own spelling, as
  // Dictionary.Item does.
  EXPECT_EQ(repetida->Keys(), (std::vector<std::wstring>{L"b", L"A"}));
  EXPECT_EQ(CLng(repetida->Item(L"a")), 3);
}

// The description is the header, an excerpt, a line of spaces ending in '^' under the stopping
// point, and what was expected, each separated by CR LF. The cases show CR, LF and tab removed
// from the excerpt, with at most ten characters kept before the caret. At the end of the input,
// the caret sits one past the last character.
TEST(JSONConverter, ReadingErrorsShowWhereReadingStopped) {
  struct Caso {
    std::wstring json;
    std::wstring extracto;
    int espacios;
    std::wstring espera;
  } casos[] = {
      {L"x", L"x", 0, L"Expecting '{' or '['"},
      {L"  ", L"  ", 2, L"Expecting '{' or '['"},
      {L"{a:1}", L"{a:1}", 1, L"Expecting '\"' or '''"},
      {L"{\"a\" 1}", L"{\"a\" 1}", 5, L"Expecting ':'"},
      {L"{\r\n\"a\"\t 1}", L"{\"a\" 1}", 5, L"Expecting ':'"},
      {L"[1,x]", L"[1,x]", 3, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"[1,]", L"[1,]", 3, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"{\"a\":1,}", L"{\"a\":1,}", 7, L"Expecting '\"' or '''"},
      {L"{\"clave\":\"valor\",\"otra\":x}", L"r\",\"otra\":x}", 10,
       L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"[1,2", L"[1,2", 4, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"[", L"[", 1, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"[\"abc", L"[\"abc", 5, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
      {L"{\"a\":1", L"{\"a\":1", 6, L"Expecting '\"' or '''"},
      {L"{\"a\":[{\"b\":", L"\"a\":[{\"b\":", 10, L"Expecting '\"' or '''"},
      {L"[1,,2]", L"[1,,2]", 3, L"Expecting 'STRING', 'NUMBER', null, true, false, '{', or '['"},
  };
  for (const auto& c : casos) {
    try {
      LeerJson(c.json);
      ADD_FAILURE() << "sin error: " << testing::PrintToString(c.json);
    } catch (const ErrorVB& e) {
      EXPECT_EQ(e.Number(), 10001);
      EXPECT_EQ(e.Source(), L"JSONConverter");
      EXPECT_EQ(e.Description(),
                L"Error parsing JSON:\r\n" + c.extracto + L"\r\n" + std::wstring(c.espacios, L' ') + L"^\r\n" + c.espera)
          << testing::PrintToString(c.json);
    }
  }
}

// 1e999 exceeds a Double and raises error 6, while 1e-999 silently reads as 0.
TEST(JSONConverter, ANumberBeyondADoubleIsAnOverflow) {
  try {
    LeerJson(L"[1e999,0]");
    FAIL();
  } catch (const ErrorVB& e) {
    EXPECT_EQ(e.Number(), 6);
  }
  EXPECT_DOUBLE_EQ(CDbl(Lista(L"[1e-999,0]")->Item(1)), 0);
}

// 512 levels are read and written back, while 513 levels fail with 10001. 200000 unclosed '[' and
// 100000 '{' also fail without a crash. Each "{\"a\":[" adds two levels, so 300 repetitions pass
// the limit and report it by name.
TEST(JSONConverter, DeepNestingIsAnErrorNotACrash) {
  const std::wstring hondo512 = std::wstring(512, L'[') + std::wstring(512, L']');
  EXPECT_EQ(EscribirJson(Leer(hondo512)), hondo512);

  for (const std::wstring& texto : {std::wstring(513, L'[') + std::wstring(513, L']'), std::wstring(200000, L'['),
                                    std::wstring(100000, L'{') + L"}"}) {
    try {
      LeerJson(texto);
      ADD_FAILURE();
    } catch (const ErrorVB& e) {
      EXPECT_EQ(e.Number(), 10001);
      EXPECT_EQ(e.Source(), L"JSONConverter");
    }
  }
  std::wstring anidado;
  for (int i = 0; i < 300; ++i) anidado += L"{\"a\":[";
  try {
    LeerJson(anidado);
    ADD_FAILURE();
  } catch (const ErrorVB& e) {
    EXPECT_EQ(e.Number(), 10001);
    EXPECT_NE(e.Description().find(L"Nesting deeper than 512 levels"), std::wstring::npos);
  }
}

// Plain Strings are always quoted, even when they look numeric. A long number goes out bare only
// when it is all digits with no leading zero. "0012345678901234" is quoted, so reading and writing
// it turns the number into a string.
TEST(JSONConverter, OnlyReaderLongNumbersAreWrittenBare) {
  struct Caso {
    Variant valor;
    const wchar_t* json;
  } casos[] = {
      {Variant(L"0012345678901234"), L"\"0012345678901234\""},
      {Variant(L"1234567890123456"), L"\"1234567890123456\""},
      {Variant(L"1.5E30000000000000"), L"\"1.5E30000000000000\""},
      {Variant::NumeroLargo(L"1234567890123456"), L"1234567890123456"},
      {Variant::NumeroLargo(L"0012345678901234"), L"\"0012345678901234\""},
      {Variant::NumeroLargo(L"1-2-3-4-5-6-7-8-9"), L"\"1-2-3-4-5-6-7-8-9\""},
  };
  for (const auto& c : casos) EXPECT_EQ(EscribirJson(c.valor), c.json);
  EXPECT_EQ(EscribirJson(Leer(L"{\"codigo\":0012345678901234}")), L"{\"codigo\":\"0012345678901234\"}");
}

// Empty and Nothing write as "" at the top level but as null inside arrays and collections.
// Doubles get 15 significant digits, as in "0.333333333333333". Dates go out as UTC ISO text, so
// 09:07:09 local becomes 14:07:09Z in the five-hour zones the UTC tests set. A two-dimensional
// array is written row by first index, and Bytes as numbers.
TEST(JSONConverter, WritesEveryKindOfValue) {
  auto vacia = std::make_shared<Collection>();
  auto lista = std::make_shared<Collection>();
  lista->Add(Variant());
  lista->Add(Variant::Nothing());
  lista->Add(Null);
  Arreglo dos = Arreglo::DosDimensiones(2, 2);
  dos(0, 0) = L"a";
  dos(0, 1) = L"b";
  dos(1, 0) = 1;
  dos(1, 1) = Variant();
  struct Caso {
    Variant valor;
    const wchar_t* json;
  } casos[] = {
      {Variant(), L""},
      {Variant::Nothing(), L""},
      {Null, L"null"},
      {true, L"true"},
      {int16_t{7}, L"7"},
      {15, L"15"},
      {-3, L"-3"},
      {9007199254740993LL, L"9007199254740993"},
      {uint8_t{200}, L"200"},
      {3.5, L"3.5"},
      {1.0 / 3.0, L"0.333333333333333"},
      {-1234567.125, L"-1234567.125"},
      {1e20, L"1E+20"},
      {0.1f, L"0.1"},
      {L"Peña", L"\"Pe\\u00F1a\""},
      {L"a\"b\\c/\b\f\n\r\t\x01\x7F", L"\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u007F\""},
      {Fecha{DateSerial(2024, 3, 5).valor + TimeSerial(9, 7, 9).valor}, L"\"2024-03-05T14:07:09.000Z\""},
      {Arreglo(), L"[]"},
      {Arreglo({Variant(1), Variant(L"x"), Variant()}), L"[1,\"x\",null]"},
      {dos, L"[[\"a\",\"b\"],[1,null]]"},
      {Bytes{1, 2}, L"[1,2]"},
      {Bytes{}, L"[]"},
      {vacia, L"[]"},
      {lista, L"[null,null,null]"},
  };
  for (const auto& c : casos) EXPECT_EQ(EscribirJson(c.valor), c.json) << c.json;
}

// The expected text is CStr's own output with any comma made a point. The writer must therefore
// match the locale's digits and exponent form while always using '.'.
TEST(JSONConverter, NumbersAreWrittenAsTheLocaleWritesThemWithAPoint) {
  const Variant numeros[] = {0.5,     -0.25,   1.0 / 3.0, 2.0 / 3.0,  1e15,      1e16,      123456789012345.6,
                             1e20,    1.5e-7,  5e-5,      0.0001,     0.00012345, 1e-300,   1.7976931348623157e308,
                             4.9e-324, -1234.5678, -0.0,  0.1f,       1.0f / 3.0f, 16777216.0f, 3.4e38f,
                             1e-10f,  -2.5f,   0.1 + 0.2, 1.005,      123.45,    -0.000123, 0.00009999,
                             99999999999999.99, 999999999999999.9, 999999999999999.4, 0.999999999999999,
                             0.9999999999999999, 2147483648.5, -4294967296.25, 1e-5, 0.1};
  for (const Variant& n : numeros) {
    std::wstring esperado = CStr(n);
    for (wchar_t& c : esperado)
      if (c == L',') c = L'.';
    EXPECT_EQ(EscribirJson(n), esperado);
  }
}

// Whole Doubles of up to 15 digits print without an exponent; 1e15, with 16 digits, becomes
// "1E+15". Integer types print their full range.
TEST(JSONConverter, WholeNumbersAtTheirLimits) {
  struct Caso {
    Variant valor;
    const wchar_t* json;
  } casos[] = {
      {int16_t{-32768}, L"-32768"},
      {int16_t{32767}, L"32767"},
      {uint8_t{0}, L"0"},
      {uint8_t{255}, L"255"},
      {INT32_MIN, L"-2147483648"},
      {INT32_MAX, L"2147483647"},
      {INT64_MIN, L"-9223372036854775808"},
      {INT64_MAX, L"9223372036854775807"},
      {2147483647.0, L"2147483647"},
      {2147483648.0, L"2147483648"},
      {-2147483648.0, L"-2147483648"},
      {-2147483649.0, L"-2147483649"},
      {4294967296.0, L"4294967296"},
      {999999999999999.0, L"999999999999999"},
      {-999999999999999.0, L"-999999999999999"},
      {1e15, L"1E+15"},
  };
  for (const auto& c : casos) EXPECT_EQ(EscribirJson(c.valor), c.json) << c.json;
}

TEST(JSONConverter, EveryCharacterOutsidePrintableAsciiIsEscaped) {
  struct Caso {
    std::wstring texto;
    const wchar_t* json;
  } casos[] = {
      {std::wstring(1, L'\0'), L"\"\\u0000\""},
      {L"\x1F \x7E", L"\"\\u001F ~\""},
      {L"\x80\xFF\x100", L"\"\\u0080\\u00FF\\u0100\""},
      {L"\xD83D\xDE00", L"\"\\uD83D\\uDE00\""},
      {L"\xDE00\xD83D", L"\"\\uDE00\\uD83D\""},
      {L"\xFFFF", L"\"\\uFFFF\""},
  };
  for (const auto& c : casos) EXPECT_EQ(EscribirJson(c.texto), c.json) << c.json;

  auto d = std::make_shared<Dictionary>();
  d->Item(L"cla\"ve\xF1", 1);
  EXPECT_EQ(EscribirJson(d), L"{\"cla\\\"ve\\u00F1\":1}");
}

// Long texts with escapes at every position, and long numbers, go out whole.
TEST(JSONConverter, LongTextsAreWrittenWhole) {
  std::wstring texto;
  std::wstring json = L"\"";
  for (int i = 0; i < 3000; ++i) {
    texto += L"ab\"c\x01\xF1" L"d";
    json += L"ab\\\"c\\u0001\\u00F1d";
  }
  json += L"\"";
  EXPECT_TRUE(EscribirJson(texto) == json);

  const std::wstring cifras(20000, L'7');
  EXPECT_TRUE(EscribirJson(Variant::NumeroLargo(cifras)) == cifras);
  auto lista = std::make_shared<Collection>();
  lista->Add(Variant::NumeroLargo(cifras));
  lista->Add(Variant::NumeroLargo(cifras));
  EXPECT_TRUE(EscribirJson(lista) == L"[" + cifras + L"," + cifras + L"]");
}

// A member left out is cut from the text written so far, wherever the text before it ends.
TEST(JSONConverter, MembersLeftOutAfterLongTexts) {
  // Every text length from 4000 to 4199 and from 12200 to 12399 is tried. The omitted members then
  // follow text that ends at each of those offsets.
  for (size_t largo : {4000u, 12200u}) {
    for (size_t n = largo; n < largo + 200; ++n) {
      auto d = std::make_shared<Dictionary>();
      const std::wstring texto(n, L'x');
      d->Item(L"t", texto);
      d->Item(L"vacio", Variant());
      d->Item(L"nada", Variant::Nothing());
      d->Item(L"n", 1);
      ASSERT_TRUE(EscribirJson(d) == L"{\"t\":\"" + texto + L"\",\"n\":1}") << n;
    }
  }
}

// Empty and Nothing members are dropped, while an empty array and Null are kept. A dictionary
// whose only member is dropped writes "{}" with no stray comma.
TEST(JSONConverter, DictionaryMembersThatWriteAsNothingAreLeftOut) {
  auto d = std::make_shared<Dictionary>();
  d->Item(L"vacio", Variant());
  d->Item(L"q", L"Login");
  d->Item(L"nada", Variant::Nothing());
  d->Item(L"p", Arreglo());
  d->Item(L"nulo", Null);
  EXPECT_EQ(EscribirJson(d), L"{\"q\":\"Login\",\"p\":[],\"nulo\":null}");
  auto solo = std::make_shared<Dictionary>();
  solo->Item(L"vacio", Variant());
  EXPECT_EQ(EscribirJson(solo), L"{}");
}

}  // namespace
