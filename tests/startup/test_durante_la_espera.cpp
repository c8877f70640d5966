// What the user or the channel does while the built Quenvaro.exe waits on a slow cloud. Each
// case makes one wait slow, does one thing during it as a user would, and looks at where the
// program ends up: nothing it waits with is freed, no action is lost or done on stale state, a
// closed window ends its work.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"

namespace {

using PruebaVentanas::BombearHasta;

constexpr DWORD kEspera = 60000;

std::wstring Traza(const Quenvaro& q) {
  const std::wstring ruta = q.Carpeta() + L"\\traza.txt";
  if (GetFileAttributesW(ruta.c_str()) == INVALID_FILE_ATTRIBUTES) return L"";
  const std::vector<char> bytes = LeerArchivo(ruta);
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring texto(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(), n);
  return texto;
}

// The sign-in's catalogue names a module whose archive comes slowly, then a newer launcher;
// the user closes the sign-in with its close box during the download.
void CerrarElInicioDuranteLaDescarga() {
  Quenvaro q;
  const std::wstring usuario = NombreUnico(L"cierre");
  NubeLocal::CrearUsuario(usuario, L"clave123", L"");
  const int32_t id = NubeLocal::IdsPropios(2);
  NubeLocal::PublicarModPrueba(id, 1);
  NubeLocal::FallaArmada archivo(NubeLocal::RutaArchivoModPrueba(id, 1),
                                 L"\"tipo\":\"lento\",\"largo\":1048576,\"pieza\":8192,\"pausa\":500");
  NubeLocal::FallaArmada catalogo(
      L"/1/l", LR"("tipo":"cuerpo","cuerpo":"{\"m\":\"x\",\"c\":[{\"i\":)" + std::to_wstring(id) +
                   LR"(,\"v\":1},{\"i\":1,\"v\":)" + std::to_wstring(NubeLocal::kVersionPrograma + 1) +
                   LR"(}],\"e\":1}")");
  q.Preparar(usuario, L"clave123");
  ASSERT_TRUE(q.Iniciar());
  const HWND login = q.EsperarTitulo(L"Iniciar sesión en Quenvaro", kEspera);
  ASSERT_TRUE(login);
  ASSERT_TRUE(q.Entrar());
  ASSERT_TRUE(BombearHasta([&] { return archivo.Veces() > 0; }, kEspera)) << "the module's download began";

  PostMessageW(login, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(q.Termino(5000)) << "the program ends within seconds of the close";
  const std::wstring t = Traza(q);
  EXPECT_EQ(t.find(L"Se inicia el instalador"), std::wstring::npos) << Estrecho(t);
  EXPECT_EQ(t.find(L"Entrada 2 de 2"), std::wstring::npos) << "nothing after the close; " << Estrecho(t);
  EXPECT_EQ(catalogo.Veces(), 1u);
}

struct Caso {
  const char* nombre;
  void (*hacer)();
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const Caso kCasos[] = {
    {"CloseTheSignInDuringAComponentDownload", &CerrarElInicioDuranteLaDescarga},
};

class DuranteLaEspera : public testing::TestWithParam<Caso> {};

TEST_P(DuranteLaEspera, TheProgramEndsWhereTheUserLeftIt) { GetParam().hacer(); }

INSTANTIATE_TEST_SUITE_P(Casos, DuranteLaEspera, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
