// The 7z decoder program, run as the programs run it: `7zdec.dll x "<archive>"` in the target folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "App.h"
#include "CarpetaTemporal.h"
#include "Proceso.h"

namespace {

std::wstring Datos() { return App::Path() + L"\\testdata\\7z"; }

// Runs the decoder with destino as its working folder and returns the process's exit code, where 0
// means success.
long Descomprimir(const std::wstring& archivo, const std::wstring& destino) {
  return EjecutarYEsperar(L"\"" + App::Path() + L"\\7zdec.dll\" x \"" + archivo + L"\"", destino);
}

struct Caso {
  const wchar_t* archivo;
  std::vector<std::wstring> contenido;
};

// gtest prints the parameter through this; the file name is narrowed one wchar_t per char.
void PrintTo(const Caso& caso, std::ostream* os) {
  std::wstring nombre = caso.archivo;
  *os << std::string(nombre.begin(), nombre.end());
}

class Desempaque : public testing::TestWithParam<Caso> {};

// Each listed file must match its reference copy under orig byte for byte, including nested
// folders and non-ASCII names.
TEST_P(Desempaque, UnpacksEveryFileUnchanged) {
  CarpetaTemporal destino;
  ASSERT_EQ(Descomprimir(Datos() + L"\\" + GetParam().archivo, destino.Ruta()), 0);
  for (const std::wstring& nombre : GetParam().contenido) {
    std::vector<char> esperado = LeerArchivo(Datos() + L"\\orig\\" + nombre);
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(LeerArchivo(destino / nombre), esperado) << std::string(nombre.begin(), nombre.end());
  }
}

// Case names come from the index: 0 gives Lzma2, and any other index gives BcjExe.
INSTANTIATE_TEST_SUITE_P(
    Archivos, Desempaque,
    testing::Values(Caso{L"lzma2.7z", {L"raiz.txt", L"sub\\carpeta\\anidado.txt", L"año_señal.txt"}},
                    Caso{L"bcj.7z", {L"programa.exe"}}),
    [](const testing::TestParamInfo<Caso>& info) { return info.index == 0 ? "Lzma2" : "BcjExe"; });

// A failing extraction must also leave no partly written file behind.
TEST(Desempaque, DamagedArchiveFailsAndLeavesNoPartialFile) {
  CarpetaTemporal destino;
  EXPECT_NE(Descomprimir(Datos() + L"\\danado.7z", destino.Ruta()), 0);
  EXPECT_FALSE(ExisteRuta(destino / L"grande.txt"));
}

TEST(Desempaque, MissingArchiveFails) {
  CarpetaTemporal destino;
  EXPECT_NE(Descomprimir(destino / L"no_existe.7z", destino.Ruta()), 0);
}

}  // namespace
