// Window tests get the run's virtual display.
#include <windows.h>

#include <gtest/gtest.h>

TEST(HarnessGui, WindowsOpenOnTheRunsDisplay) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  HWND ventana = CreateWindowExW(0, L"STATIC", L"prueba", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(ventana, nullptr);
  EXPECT_TRUE(IsWindowVisible(ventana));
  DestroyWindow(ventana);
}
