// Late binding of a library from the program's folder: loaded on first use, entries by name.
#include <windows.h>

#include <gtest/gtest.h>

#include "App.h"
#include "BibliotecaTardia.h"
#include "CarpetaTemporal.h"
#include "Err.h"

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

}  // namespace
