// The pinned environment every test relies on: a prefix of the build's own bitness (32-bit,
// or 64-bit where the machine runs no 32-bit programs), Bogota time, the users' locale and the
// program folder with its libraries.
#include <windows.h>

#include <gtest/gtest.h>

#include "App.h"

#ifdef _WIN64
constexpr WORD kArquitectura = PROCESSOR_ARCHITECTURE_AMD64;
#else
constexpr WORD kArquitectura = PROCESSOR_ARCHITECTURE_INTEL;
#endif

TEST(Harness, RunsOnAPrefixOfTheBuildsOwnBitness) {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, kArquitectura);
  BOOL emulado = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &emulado));
  EXPECT_FALSE(emulado) << "a 32-bit program on a 64-bit prefix";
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
