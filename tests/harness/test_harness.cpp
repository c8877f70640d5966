// The pinned environment every test relies on: a 32-bit prefix, Bogota time,
// the users' locale and the program folder with its libraries.
#include <windows.h>

#include <gtest/gtest.h>

#include "App.h"

TEST(Harness, RunsAsA32BitProcessOnA32BitPrefix) {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  EXPECT_EQ(sizeof(void*), 4u);
}

TEST(Harness, TimeZoneIsBogotaWithoutDaylightSaving) {
  TIME_ZONE_INFORMATION tz{};
  DWORD kind = GetTimeZoneInformation(&tz);
  EXPECT_EQ(tz.Bias, 300);
  EXPECT_NE(kind, static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
}

TEST(Harness, UserLocaleIsSpanishColombiaWithItsCodePage) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x240Au);
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(Harness, ProgramFolderHoldsTheLibraries) {
  for (const wchar_t* name : {L"base.dll", L"7zdec.dll"}) {
    std::wstring path = App::Path() + L"\\" + name;
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "missing beside the test";
  }
  EXPECT_EQ(App::EXEName(), L"test_harness");
}
