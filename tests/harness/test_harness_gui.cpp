// Window tests get the run's virtual display, and its fonts draw what a Windows user sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <usp10.h>

#include <string>

#include "CarpetaTemporal.h"
#include "EsperaFallida.h"
#include "Gdi.h"
#include "Proceso.h"
#include "Traza.h"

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

// The glyph "Segoe UI Emoji" gives `texto`, shaped by Uniscribe as the dock draws it; the font's
// missing-glyph mark when it has none.
struct Forma {
  WORD glifo = 0;
  WORD ausente = 0;
};

Forma FormaEnEmoji(const std::wstring& texto) {
  HDC dc = CreateCompatibleDC(nullptr);
  Forma forma;
  {
    ObjetoFuente fuente(CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI Emoji"));
    Seleccion sf(dc, fuente.get());
    SCRIPT_CACHE cache = nullptr;
    SCRIPT_FONTPROPERTIES propiedades{};
    propiedades.cBytes = sizeof(propiedades);
    SCRIPT_ITEM items[4]{};
    int nItems = 0;
    WORD glifos[4]{};
    WORD grupos[4]{};
    SCRIPT_VISATTR atributos[4]{};
    int nGlifos = 0;
    const int largo = static_cast<int>(texto.size());
    if (SUCCEEDED(ScriptGetFontProperties(dc, &cache, &propiedades)) &&
        SUCCEEDED(ScriptItemize(texto.c_str(), largo, 3, nullptr, nullptr, items, &nItems)) &&
        SUCCEEDED(ScriptShape(dc, &cache, texto.c_str(), largo, 4, &items[0].a, glifos, grupos, atributos, &nGlifos)) &&
        nGlifos == 1) {
      forma = {glifos[0], propiedades.wgDefault};
    }
    ScriptFreeCache(&cache);
  }
  DeleteDC(dc);
  return forma;
}

}  // namespace

// The dock, its pop-up and its footer draw these glyphs in "Segoe UI Emoji", which Wine lacks:
// the run's prefix must give that name a font that has them.
TEST(HarnessGui, EmojiFontHasTheDocksGlyphs) {
  const struct {
    const wchar_t* glifo;
    const char* que;
  } casos[] = {
      {L"\U0001F30E", "a work module"}, {L"\U0001F50D", "the customs portal"}, {L"\U0001F522", "the calculator"},
      {L"\U0001F465", "change user"},   {L"\u2754", "help"},                   {L"\u2699", "the settings"},
  };
  for (const auto& c : casos) {
    const Forma f = FormaEnEmoji(c.glifo);
    EXPECT_NE(f.glifo, 0) << "no glyph shaped for " << c.que;
    EXPECT_NE(f.glifo, f.ausente) << "the glyph of " << c.que << " is missing";
  }
}

// Run by tests/harness/probar-espera-fallida through wine-run: a wait for a window that never
// comes, while a program the case started shows a window of its own and has traced a line.
constexpr wchar_t kVentanaDeLaCopia[] = L"ventana de la copia";

TEST(EsperaFallida, DISABLED_VentanaQueNoLlega) {
  wchar_t programa[MAX_PATH];
  GetModuleFileNameW(nullptr, programa, MAX_PATH);
  CarpetaTemporal carpeta;
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", (carpeta / L"traza.txt").c_str());
  ProgramaIniciado copia(L"\"" + std::wstring(programa) +
                             L"\" --gtest_also_run_disabled_tests --gtest_filter=EsperaFallida.DISABLED_VentanaYTraza",
                         carpeta.Ruta());
  ASSERT_TRUE(copia.EsperarVentana(L"Static", kVentanaDeLaCopia, 60000)) << "the copy's window";
  EXPECT_TRUE(copia.EsperarVentana(L"Static", L"nunca", 2000)) << "a window that never comes";
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", nullptr);
}

// Run by tests/harness/probar-espera-fallida: a retry loop, as the drivers click and wait a little
// for the window, whose first try misses and whose second makes the window show; the case passes.
TEST(EsperaFallida, DISABLED_ReintentoQueAcierta) {
  constexpr wchar_t kTitulo[] = L"ventana del segundo intento";
  HWND ventana = nullptr;
  int intentos = 0;
  EXPECT_TRUE(EsperarOContar([&] {
    if (++intentos == 2) {
      ventana = CreateWindowExW(0, L"Static", kTitulo, WS_POPUP | WS_VISIBLE, 40, 40, 300, 60, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    return EsperarOContar([&] { return FindWindowW(L"Static", kTitulo) != nullptr; }, "the window of a try", 500);
  }, "the window of the second try"));
  EXPECT_EQ(intentos, 2);
  if (ventana) DestroyWindow(ventana);
}

// The copy: traces a line, shows its window and waits until it is ended.
TEST(EsperaFallida, DISABLED_VentanaYTraza) {
  Traza({L"la copia", L"traza esta línea antes de su ventana"});
  CreateWindowExW(0, L"Static", kVentanaDeLaCopia, WS_POPUP | WS_VISIBLE, 40, 40, 300, 60, nullptr, nullptr,
                  GetModuleHandleW(nullptr), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}
