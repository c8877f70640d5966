/*
 * Checks settings stored under a test application name: section and key match without case, an
 * empty saved value is returned instead of the default, and deleting a section that is already
 * gone raises error 5.
 */
#include <gtest/gtest.h>

#include "Err.h"
#include "Settings.h"

namespace {

TEST(Settings, StoresTextsPerSection) {
  const std::wstring app = L"QuenvaroPruebas";
  EXPECT_EQ(GetSetting(app, L"Monitor", L"Numero", L"0"), L"0");
  SaveSetting(app, L"Monitor", L"Numero", L"2");
  EXPECT_EQ(GetSetting(app, L"monitor", L"NUMERO", L"0"), L"2");
  SaveSetting(app, L"Monitor", L"Numero", L"");
  EXPECT_EQ(GetSetting(app, L"Monitor", L"Numero", L"0"), L"");
  DeleteSetting(app, L"Monitor", L"Numero");
  EXPECT_EQ(GetSetting(app, L"Monitor", L"Numero", L"0"), L"0");
  SaveSetting(app, L"Tools", L"Estado", L"1");
  DeleteSetting(app, L"Tools");
  EXPECT_EQ(GetSetting(app, L"Tools", L"Estado", L"x"), L"x");
  try {
    DeleteSetting(app, L"Tools");
    FAIL();
  } catch (const ErrorVB& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

}  // namespace
