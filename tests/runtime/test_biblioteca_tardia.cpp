// Late binding of a library from the program's folder: loaded on first use, entries by name.
#include <windows.h>

#include <gtest/gtest.h>

#include "App.h"
#include "BibliotecaTardia.h"
#include "CarpetaTemporal.h"
#include "Err.h"
#include "Texto.h"

namespace {

TEST(BibliotecaTardia, BindsAnEntryByNameOnItsFirstCall) {
  BibliotecaTardia base(L"base.dll");
  EntradaTardia<int()> iniciar(base, "sqlite3_initialize");
  EXPECT_EQ(iniciar(), 0);
  EXPECT_EQ(iniciar(), 0);
}

TEST(BibliotecaTardia, MissingLibraryOrEntryRaisesTheLibraryErrorInTheCaller) {
  const std::wstring noEsPe = App::Path() + L"\\no_es_pe.dll";
  EscribirArchivo(noEsPe, "esto no es una biblioteca");
  struct Caso {
    const wchar_t* archivo;
    const char* entrada;
    long error;
    const wchar_t* texto;
  } casos[] = {
      {L"no_existe.dll", "sqlite3_initialize", Err::kArchivoNoEncontrado, L"File not found: no_existe.dll"},
      {L"no_es_pe.dll", "sqlite3_initialize", Err::kBibliotecaNoCargada, L"Error in loading DLL: no_es_pe.dll"},
      {L"base.dll", "sqlite3_no_existe", Err::kEntradaNoEncontrada,
       L"Can't find DLL entry point sqlite3_no_existe in base.dll"},
  };
  for (const Caso& caso : casos) {
    BibliotecaTardia biblioteca(caso.archivo);
    EntradaTardia<int()> entrada(biblioteca, caso.entrada);
    // A failed load or binding is tried again at the next call.
    for (int vez = 0; vez < 2; ++vez) {
      try {
        entrada();
        ADD_FAILURE() << "no error for " << caso.entrada;
      } catch (const ErrorVB& error) {
        EXPECT_EQ(error.Number(), caso.error);
        EXPECT_EQ(error.Description(), caso.texto);
      }
    }
  }
  DeleteFileW(noEsPe.c_str());
}

// The current folder for the life of the object.
class CarpetaActual {
 public:
  explicit CarpetaActual(const std::wstring& carpeta) {
    GetCurrentDirectoryW(MAX_PATH, anterior_);
    SetCurrentDirectoryW(carpeta.c_str());
  }
  ~CarpetaActual() { SetCurrentDirectoryW(anterior_); }
  CarpetaActual(const CarpetaActual&) = delete;
  CarpetaActual& operator=(const CarpetaActual&) = delete;

 private:
  wchar_t anterior_[MAX_PATH] = {};
};

constexpr wchar_t kDependiente[] = L"biblioteca_dependiente.dll";
constexpr wchar_t kDependencia[] = L"dependencia_plantada.dll";
std::wstring Dependiente() { return App::Path() + L"\\testdata\\dependiente"; }
std::wstring Plantada() { return App::Path() + L"\\testdata\\dependencia"; }

// A library's own dependencies come from beside it or from System32, never from the current
// folder, where anyone may have placed a file of that name.
TEST(BibliotecaTardia, ItsDependenciesAreNotTakenFromTheCurrentFolder) {
  ASSERT_FALSE(GetModuleHandleW(kDependencia));
  CarpetaActual actual(Plantada());
  BibliotecaTardia biblioteca(kDependiente);
  biblioteca.EstablecerCarpeta(Dependiente());
  EntradaTardia<int()> dependiente(biblioteca, "Dependiente");
  try {
    dependiente();
    ADD_FAILURE() << "it loaded with the dependency of the current folder";
  } catch (const ErrorVB& error) {
    EXPECT_EQ(error.Number(), Err::kArchivoNoEncontrado) << TextoAUtf8(error.Description());
  }
  EXPECT_FALSE(GetModuleHandleW(kDependencia));

  // Control: the search order a library used to be loaded with takes it from there.
  HMODULE control =
      LoadLibraryExW((Dependiente() + L"\\" + kDependiente).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_TRUE(control) << "the control loads the dependency of the current folder";
  wchar_t cargada[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(kDependencia), cargada, MAX_PATH);
  EXPECT_TRUE(IgualesSinMayusculas(cargada, Plantada() + L"\\" + kDependencia)) << TextoAUtf8(cargada);
  FreeLibrary(control);
}

TEST(BibliotecaTardia, ItsDependenciesAreTakenFromBesideIt) {
  CarpetaTemporal carpeta;
  for (const auto& [origen, nombre] : {std::pair{Dependiente(), kDependiente}, std::pair{Plantada(), kDependencia}}) {
    ASSERT_TRUE(CopyFileW((origen + L"\\" + nombre).c_str(), (carpeta / nombre).c_str(), FALSE));
  }
  BibliotecaTardia biblioteca(kDependiente);
  biblioteca.EstablecerCarpeta(carpeta.Ruta());
  EntradaTardia<int()> dependiente(biblioteca, "Dependiente");
  EXPECT_EQ(dependiente(), 7);
}

}  // namespace
