// Window tests get the run's virtual display, and its fonts draw what a Windows user sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gdi.h"

TEST(HarnessGui, WindowsOpenOnTheRunsDisplay) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  HWND ventana = CreateWindowExW(0, L"STATIC", L"prueba", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(ventana, nullptr);
  EXPECT_TRUE(IsWindowVisible(ventana));
  DestroyWindow(ventana);
}

namespace {

constexpr int kLado = 48;

// The pixels of `texto` drawn black on white in "Segoe UI Emoji", as the dock draws its glyphs.
std::vector<uint32_t> PintarEnEmoji(const std::wstring& texto) {
  unsigned char* bits = nullptr;
  MapaBits mapa(CrearMapaBits32(kLado, kLado, &bits));
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<uint32_t> pixeles;
  {
    Seleccion sm(dc, mapa.get());
    ObjetoFuente fuente(CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI Emoji"));
    Seleccion sf(dc, fuente.get());
    RECT caja{0, 0, kLado, kLado};
    RellenarRect(dc, caja, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, texto.c_str(), -1, &caja, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    const auto* p = reinterpret_cast<const uint32_t*>(bits);
    pixeles.assign(p, p + kLado * kLado);
  }
  DeleteDC(dc);
  return pixeles;
}

}  // namespace

// Each glyph must differ from what the font draws for a character it surely lacks (the last
// private-use one): the same picture means the glyph is missing too.
TEST(HarnessGui, EmojiFontDrawsTheDocksGlyphs) {
  const std::vector<uint32_t> ausente = PintarEnEmoji(L"\U0010FFFD");
  const struct {
    const wchar_t* glifo;
    const char* que;
  } casos[] = {
      {L"\U0001F30E", "a work module"}, {L"\U0001F50D", "the customs portal"}, {L"\U0001F522", "the calculator"},
      {L"\U0001F465", "change user"},   {L"\u2754", "help"},                   {L"\u2699", "the settings"},
  };
  for (const auto& c : casos) {
    EXPECT_NE(PintarEnEmoji(c.glifo), ausente) << "the glyph of " << c.que << " is missing";
  }
}
