// Built-in items and the targets they name: internal windows by number, the three
// variables, programs found on the system's folders, and their icons.
#include <windows.h>

#include <gtest/gtest.h>

#include "ApoyoDock.h"
#include "Gdi.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"

namespace {

// Reads up to MAX_PATH × 4 characters; an unset variable gives a count of 0 and so an empty
// string.
std::wstring Entorno(const wchar_t* nombre) {
  wchar_t valor[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(nombre, valor, MAX_PATH * 4);
  return std::wstring(valor, n);
}

class Abrir : public ::testing::Test {
 protected:
  void SetUp() override { ApoyoDock::GrabarEnlaces(llamadas_); }
  // Clears the recording links and reloads the built-in items, which the tests replace.
  void TearDown() override {
    EnlacesDock::Actuales() = {};
    CargarHerramientas();
  }
  ApoyoDock::Llamadas llamadas_;
};

TEST_F(Abrir, LosNumerosAbrenLasVentanasInternas) {
  CargarHerramientas();
  AgregarItemFijo(kItemNormal, L"", L"Siete", L"7", L"");
  AgregarItemFijo(kItemSeparador, L"", L"", L"2", L"");
  AgregarItemFijo(kItemNormal, L"", L" Cambiar Usuario", L"1", L"");
  AgregarItemFijo(kItemNormal, L"", L"Ayuda", L"2", L"");
  // Items 0 to 3 are "7", a separator, "1" and "2", while −1 and 4 lie outside the list. Only "1"
  // and "2" reach AbrirVentanaInterna.
  for (int16_t i : {0, 1, 2, 3, -1, 4}) AbrirItem(i, nullptr);
  EXPECT_EQ(llamadas_.ventanaInterna, (std::vector<int>{1, 2})) << "7 opens nothing; a separator never opens";
}

// Only %APPDATA%, %USERPROFILE% and %TEMP% in upper case expand, each time they appear. Lower case
// or other names stay as written.
TEST_F(Abrir, SoloTresVariablesEscritasEnMayusculas) {
  const std::wstring appdata = Entorno(L"APPDATA");
  ASSERT_FALSE(appdata.empty());
  EXPECT_EQ(ExpandirVariables(L"%APPDATA%\\x.txt"), appdata + L"\\x.txt");
  EXPECT_EQ(ExpandirVariables(L"%appdata%\\x.txt"), L"%appdata%\\x.txt");
  EXPECT_EQ(ExpandirVariables(L"%USERPROFILE%;%TEMP%;%TEMP%"),
            Entorno(L"USERPROFILE") + L";" + Entorno(L"TEMP") + L";" + Entorno(L"TEMP"));
  EXPECT_EQ(ExpandirVariables(L"%SystemRoot%\\x"), L"%SystemRoot%\\x");
}

TEST_F(Abrir, LosProgramasSeBuscanEnLasCarpetasDelSistema) {
  const std::wstring notepad = ResolverEjecutable(L"notepad.exe");
  // Compared without regard to case, since the resolved path's case can differ from SystemRoot's.
  EXPECT_TRUE(lstrcmpiW(notepad.c_str(), (Entorno(L"SystemRoot") + L"\\System32\\notepad.exe").c_str()) == 0)
      << notepad.size();
  EXPECT_EQ(ResolverEjecutable(L"no-existe-en-ninguna-parte.exe"), L"");

  RegItem item;
  // A padded, upper-case name still yields an icon when the given icon file does not exist. An
  // unresolvable program with no icon file yields none.
  item.Destino = L" NOTEPAD.EXE ";
  item.RutaIcono = L"C:\\no\\existe.ico";
  Icono icono(IconoDeArchivo(item));
  EXPECT_TRUE(icono) << "a missing icon file gives way to the program's own icon";
  item.Destino = L"no-existe-en-ninguna-parte.exe";
  item.RutaIcono.clear();
  Icono ninguno(IconoDeArchivo(item));
  EXPECT_FALSE(ninguno);
}

}  // namespace
