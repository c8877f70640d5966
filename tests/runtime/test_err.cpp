/*
 * Checks that an error raised without a description takes the library's text for its number, and
 * that an unhandled error shows a message and then runs the registered close step.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Err.h"
#include "MsgBox.h"

namespace {

// Counts the runs of the close step set in the second test.
int cierres = 0;

TEST(Err, RaiseTakesTheLibraryTextWhenNoneIsGiven) {
  try {
    Err::Raise(Err::kTiposNoCoinciden, L"Prueba");
    FAIL();
  } catch (const ErrorVB& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Source(), L"Prueba");
    EXPECT_EQ(e.Description(), L"Type mismatch");
  }
}

TEST(ErrorNoControlado, ShowsTheMessageThenRunsTheCloseStep) {
  std::vector<MensajeMostrado> mostrados;
  GuionMsgBox anterior = EstablecerGuionMsgBox([&](const MensajeMostrado& m) {
    mostrados.push_back(m);
    return vbOK;
  });
  ErrorNoControlado::EstablecerCierre([] { ++cierres; });
  ErrorNoControlado::Reportar(ErrorVB(10001, L"JSONConverter", L"Error parsing JSON"));
  // The message script and the close step are restored before the checks, so a failing assertion
  // cannot leave them set for later tests.
  EstablecerGuionMsgBox(std::move(anterior));
  ErrorNoControlado::EstablecerCierre(nullptr);

  ASSERT_EQ(mostrados.size(), 1u);
  EXPECT_EQ(mostrados[0].texto, L"Run-time error '10001': Error parsing JSON");
  // Only the icon bits of the button flags are compared.
  EXPECT_EQ(mostrados[0].botones & 0xF0, vbExclamation);
  EXPECT_EQ(cierres, 1);
}

}  // namespace
