// The installer end to end, run in a Wine prefix and user profile of its own (prefijo-nuevo):
// "Quenvaro_Setup.exe /S" installs for the user, "Instalador.exe /uninstall /S" removes it all
// but the user's documents; a copy of the uninstaller elsewhere and an install folder taken by
// a file are refused. test_camino_usuario takes the installed program on to the dock.
// The cases build on one another and run in order in one process.
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "ArchivoConfig.h"
#include "CarpetaTemporal.h"
#include "ComIniciado.h"
#include "Entorno.h"
#include "HostsNube.h"
#include "Instalacion.h"
#include "MsgBox.h"
#include "Procesos.h"
#include "PruebaVentanas.h"
#include "Proceso.h"
#include "SHA256.h"
#include "Settings.h"
#include "Texto.h"
#include "cSQLite.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kClave[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenvaro";

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }

std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }
std::wstring Instalado(const std::wstring& nombre) { return Instalacion() + L"\\" + nombre; }

std::wstring Conocida(REFKNOWNFOLDERID id) {
  PWSTR ruta = nullptr;
  SHGetKnownFolderPath(id, 0, nullptr, &ruta);
  std::wstring texto = ruta ? ruta : L"";
  CoTaskMemFree(ruta);
  return texto;
}

std::wstring AccesoEscritorio() { return Conocida(FOLDERID_Desktop) + L"\\Quenvaro.lnk"; }
std::wstring CarpetaProgramas() { return Conocida(FOLDERID_Programs) + L"\\Quenvaro"; }
std::wstring AccesoProgramas() { return CarpetaProgramas() + L"\\Quenvaro.lnk"; }

long Ejecutar(const std::wstring& exe, const std::wstring& argumentos) {
  return EjecutarYEsperar(L"\"" + exe + L"\" " + argumentos, App::Path());
}

// The uninstall key's values, a line each as "reg query" lists them ("Name    REG_SZ    value"),
// read here rather than by starting reg.exe: a start that fails under load must not read as a
// key that is gone.
struct Consulta {
  bool existe = false;
  std::string texto;
};

std::string Linea(const wchar_t* nombre, DWORD tipo, const std::vector<BYTE>& datos, DWORD bytes) {
  if (tipo == REG_DWORD && bytes == sizeof(DWORD)) {
    DWORD valor = 0;
    memcpy(&valor, datos.data(), sizeof valor);
    char texto[16];
    snprintf(texto, sizeof texto, "0x%lx", static_cast<unsigned long>(valor));
    return Estrecho(nombre) + "    REG_DWORD    " + texto + "\n";
  }
  if (tipo != REG_SZ) return Estrecho(nombre) + "    (otro tipo)\n";
  const std::wstring valor(reinterpret_cast<const wchar_t*>(datos.data()), bytes / sizeof(wchar_t));
  return Estrecho(nombre) + "    REG_SZ    " + Estrecho(valor.c_str()) + "\n";
}

Consulta ConsultarRegistro() {
  HKEY clave = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kClave, 0, KEY_QUERY_VALUE, &clave) != ERROR_SUCCESS) return {};
  Consulta consulta{true, {}};
  for (DWORD i = 0;; ++i) {
    wchar_t nombre[256];
    DWORD largoNombre = 256, tipo = 0, bytes = 4096;
    std::vector<BYTE> datos(bytes + sizeof(wchar_t));
    if (RegEnumValueW(clave, i, nombre, &largoNombre, nullptr, &tipo, datos.data(), &bytes) != ERROR_SUCCESS) break;
    consulta.texto += Linea(nombre, tipo, datos, bytes);
  }
  RegCloseKey(clave);
  return consulta;
}

struct Acceso {
  std::wstring destino, carpeta, icono, descripcion;
  int indiceIcono = -1;
};

Acceso LeerAcceso(const std::wstring& lnk) {
  ComIniciado com;
  Acceso acceso;
  ComPtr<IShellLinkW> enlace;
  ComPtr<IPersistFile> archivo;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&enlace))) ||
      FAILED(enlace.As(&archivo)) || FAILED(archivo->Load(lnk.c_str(), STGM_READ))) {
    return acceso;
  }
  wchar_t texto[MAX_PATH] = {};
  enlace->GetPath(texto, MAX_PATH, nullptr, 0);
  acceso.destino = texto;
  enlace->GetWorkingDirectory(texto, MAX_PATH);
  acceso.carpeta = texto;
  enlace->GetIconLocation(texto, MAX_PATH, &acceso.indiceIcono);
  acceso.icono = texto;
  enlace->GetDescription(texto, MAX_PATH);
  acceso.descripcion = texto;
  return acceso;
}

bool MismoContenido(const std::wstring& a, const std::wstring& b) {
  const std::vector<char> x = LeerArchivo(a);
  return !x.empty() && x == LeerArchivo(b);
}

std::string Hoy() {
  SYSTEMTIME hoy;
  GetLocalTime(&hoy);
  char texto[16];
  snprintf(texto, sizeof texto, "%04u%02u%02u", hoy.wYear, hoy.wMonth, hoy.wDay);
  return texto;
}

bool Contiene(const std::string& texto, const std::string& nombre, const std::string& tipo, const std::string& valor) {
  return texto.find(nombre + "    " + tipo + "    " + valor + "\r\n") != std::string::npos ||
         texto.find(nombre + "    " + tipo + "    " + valor + "\n") != std::string::npos;
}

std::vector<std::wstring> Esperados() {
  return {L"7zdec.dll", L"Instalador.exe", L"Quenvaro.exe", L"base.dll", kArchivoConfig, L"virtual.dll"};
}

TEST(Instalador, ASilentInstallWhoseFolderIsTakenByAFileFailsAndLeavesTheFile) {
  const std::wstring estorbo = Instalacion();
  EscribirArchivo(estorbo, "no soy una carpeta");
  EXPECT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 1);
  const std::vector<char> despues = LeerArchivo(estorbo);
  EXPECT_EQ(std::string(despues.begin(), despues.end()), "no soy una carpeta");
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  DeleteFileW(estorbo.c_str());
}

TEST(Instalador, SilentInstallLeavesTheProgramItsDatabaseShortcutsAndUninstallEntry) {
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);

  EXPECT_EQ(ContenidoDeCarpeta(Instalacion()), Esperados());
  for (const wchar_t* archivo : {L"Quenvaro.exe", L"base.dll", L"7zdec.dll", L"virtual.dll"}) {
    EXPECT_TRUE(MismoContenido(Instalado(archivo), Build(archivo))) << Estrecho(archivo);
  }
  EXPECT_TRUE(MismoContenido(Instalado(L"Instalador.exe"), Build(L"Quenvaro_Setup.exe")));

  cSQLite principal;
  ASSERT_TRUE(principal.AbrirConClave(Instalado(kArchivoConfig), ClaveBaseConfig())) << Estrecho(principal.UltimoError());
  EXPECT_TRUE(principal.ClaveVieja());
  EXPECT_EQ(principal.EscalarTexto(L"SELECT ID_App || '|' || Nombre || '|' || Version || '|' || Tam || '|' || Sha "
                                   L"FROM Apps;"),
            L"1|Quenvaro.exe|29|" + std::to_wstring(LeerArchivo(Build(L"Quenvaro.exe")).size()) + L"|" +
                CalcularSHA256(Build(L"Quenvaro.exe")));
  principal.Cerrar();

  for (const std::wstring& lnk : {AccesoEscritorio(), AccesoProgramas()}) {
    const Acceso acceso = LeerAcceso(lnk);
    EXPECT_TRUE(IgualesSinMayusculas(acceso.destino, Instalado(L"Quenvaro.exe"))) << Estrecho(lnk);
    EXPECT_TRUE(IgualesSinMayusculas(acceso.carpeta, App::Path())) << "the setup program's folder";
    EXPECT_TRUE(IgualesSinMayusculas(acceso.icono, Instalado(L"Quenvaro.exe")));
    EXPECT_EQ(acceso.indiceIcono, 0);
    EXPECT_EQ(acceso.descripcion, L"Quenvaro");
  }

  const Consulta consulta = ConsultarRegistro();
  ASSERT_TRUE(consulta.existe);
  const std::string instalador = Estrecho(Instalado(L"Instalador.exe"));
  const std::string& t = consulta.texto;
  EXPECT_TRUE(Contiene(t, "DisplayName", "REG_SZ", "Quenvaro")) << t;
  EXPECT_TRUE(Contiene(t, "DisplayVersion", "REG_SZ", "1.0.1")) << "the installer's own version";
  EXPECT_TRUE(Contiene(t, "Publisher", "REG_SZ", "DUNEK COLOMBIA"));
  EXPECT_TRUE(Contiene(t, "InstallLocation", "REG_SZ", Estrecho(Instalacion())));
  EXPECT_TRUE(Contiene(t, "UninstallString", "REG_SZ", "\"" + instalador + "\" /uninstall"));
  EXPECT_TRUE(Contiene(t, "QuietUninstallString", "REG_SZ", "\"" + instalador + "\" /uninstall /S"));
  EXPECT_TRUE(Contiene(t, "DisplayIcon", "REG_SZ", instalador + ",0"));
  HMODULE programa = LoadLibraryExW(Instalado(L"Instalador.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(programa);
  EXPECT_TRUE(FindResourceW(programa, L"QUENVARO.ICO", RT_GROUP_ICON)) << "the installer's icon group";
  FreeLibrary(programa);
  HICON icono = nullptr;
  EXPECT_EQ(ExtractIconExW(Instalado(L"Instalador.exe").c_str(), 0, &icono, nullptr, 1), 1u) << "\"Instalador.exe,0\"";
  if (icono) DestroyIcon(icono);
  EXPECT_TRUE(Contiene(t, "InstallDate", "REG_SZ", Hoy()));
  EXPECT_TRUE(Contiene(t, "NoModify", "REG_DWORD", "0x1"));
  EXPECT_TRUE(Contiene(t, "NoRepair", "REG_DWORD", "0x1"));
}

// The documents that the work modules store in the install folder; the uninstall keeps them.
const std::vector<std::pair<std::wstring, std::string>>& Documentos() {
  static const std::vector<std::pair<std::wstring, std::string>> documentos = {
      {L"PDF\\factura 0001.pdf", "%PDF-1.4 factura"},
      {L"XML\\2026\\declaracion.xml", "<declaracion numero=\"1234\"/>"},
  };
  return documentos;
}

void GuardarDocumentos() {
  CreateDirectoryW(Instalado(L"PDF").c_str(), nullptr);
  CreateDirectoryW(Instalado(L"XML").c_str(), nullptr);
  CreateDirectoryW(Instalado(L"XML\\2026").c_str(), nullptr);
  for (const auto& [nombre, texto] : Documentos()) EscribirArchivo(Instalado(nombre), texto);
}

// Run by a copy of this program placed outside the install folder, as a copied uninstaller.
TEST(Instalador, DISABLED_RechazoConAviso) {
  std::vector<MensajeMostrado> mostrados;
  EstablecerGuionMsgBox([&](const MensajeMostrado& m) {
    mostrados.push_back(m);
    return vbOK;
  });
  EXPECT_FALSE(Desinstalar(L"Quenvaro", false));
  ASSERT_EQ(mostrados.size(), 1u);
  EXPECT_NE(mostrados[0].texto.find(L"No se puede desinstalar Quenvaro desde " + App::Path()), std::wstring::npos)
      << Estrecho(mostrados[0].texto);
  EXPECT_NE(mostrados[0].texto.find(Instalacion()), std::wstring::npos) << "it names where the uninstaller is";
  EXPECT_EQ(mostrados[0].botones & 0xF0, vbExclamation);
}

TEST(Instalador, AnUninstallerElsewhereSaysWhyItRefusesUnlessSilent) {
  CarpetaTemporal otra;
  const std::wstring copia = otra / L"Aviso.exe";
  ASSERT_TRUE(CopyFileW(Build(L"test_instalador_e2e.exe").c_str(), copia.c_str(), FALSE));
  EXPECT_EQ(EjecutarCasoEnCopia(copia, L"Instalador.DISABLED_RechazoConAviso", otra.Ruta()), "");
  for (const std::wstring& archivo : Esperados()) EXPECT_TRUE(ExisteRuta(Instalado(archivo))) << Estrecho(archivo);
}

TEST(Instalador, AnUninstallerCopiedElsewhereRefusesAndDeletesNothing) {
  CarpetaTemporal otra;
  const std::wstring copia = otra / L"Instalador.exe";
  ASSERT_TRUE(CopyFileW(Instalado(L"Instalador.exe").c_str(), copia.c_str(), FALSE));
  EXPECT_EQ(Ejecutar(copia, L"/uninstall /S"), 1);
  for (const std::wstring& archivo : Esperados()) EXPECT_TRUE(ExisteRuta(Instalado(archivo))) << Estrecho(archivo);
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  EXPECT_TRUE(ExisteRuta(AccesoProgramas()));
  EXPECT_TRUE(ConsultarRegistro().existe);
  EXPECT_TRUE(ExisteRuta(copia));
}

// Run by a copy of this program placed in the install folder, as the uninstaller would be,
// while documents lie in its "PDF" and "XML" folders.
TEST(Instalador, DISABLED_ResponderNo) {
  std::vector<MensajeMostrado> preguntas;
  EstablecerGuionMsgBox([&](const MensajeMostrado& m) {
    preguntas.push_back(m);
    return vbNo;
  });
  EXPECT_TRUE(Desinstalar(L"Quenvaro", false));
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0].texto, L"\u00BFDesea desinstalar Quenvaro?\n\nSus documentos no se borrar\u00E1n; quedan en:\n" +
                                    Instalado(L"PDF") + L"\n" + Instalado(L"XML"));
  EXPECT_EQ(preguntas[0].botones, vbQuestion | vbYesNo | vbDefaultButton2) << "No is the default";
}

TEST(Instalador, AnsweringNoToTheUninstallQuestionChangesNothing) {
  GuardarDocumentos();
  const std::wstring copia = Instalado(L"Pregunta.exe");
  ASSERT_TRUE(CopyFileW(Build(L"test_instalador_e2e.exe").c_str(), copia.c_str(), FALSE));
  EXPECT_EQ(EjecutarCasoEnCopia(copia, L"Instalador.DISABLED_ResponderNo", Instalacion()), "");
  DeleteFileW(copia.c_str());
  for (const std::wstring& archivo : Esperados()) EXPECT_TRUE(ExisteRuta(Instalado(archivo))) << Estrecho(archivo);
  for (const auto& documento : Documentos()) EXPECT_TRUE(ExisteRuta(Instalado(documento.first)));
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  EXPECT_TRUE(ConsultarRegistro().existe);
}

TEST(Instalador, SilentUninstallEndsWhatRunsThereAndRemovesEverythingButTheDocuments) {
  GuardarDocumentos();
  // What updates and the work modules leave there besides the documents.
  CreateDirectoryW(Instalado(L"Modulos").c_str(), nullptr);
  EscribirArchivo(Instalado(L"Modulos\\Aduana.exe"), "modulo");
  CreateDirectoryW(Instalado(L"PDF\\vacia").c_str(), nullptr);
  CopiaDePrueba modulo(Instalacion(), L"Modulo.exe");
  const size_t proceso = modulo.Iniciar(L"esperar");

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  EXPECT_EQ(modulo.Salida(proceso, 10000), 0u) << "a program running from the install folder is ended";
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  EXPECT_FALSE(ExisteRuta(AccesoProgramas()));
  EXPECT_FALSE(ExisteRuta(CarpetaProgramas()));
  EXPECT_FALSE(ConsultarRegistro().existe) << "the uninstall key is gone";

  // The folder empties once the installer has ended, by the command it left behind.
  const std::vector<std::wstring> quedan = {L"PDF", L"XML"};
  bool vaciada = false;
  for (int i = 0; i < 300 && !vaciada; ++i) {
    vaciada = ContenidoDeCarpeta(Instalacion()) == quedan;
    if (!vaciada) Sleep(100);
  }
  EXPECT_TRUE(vaciada) << "only the document folders are left";
  for (const auto& [nombre, texto] : Documentos()) {
    const std::vector<char> bytes = LeerArchivo(Instalado(nombre));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), texto) << Estrecho(nombre);
  }
}

// Without documents the whole folder goes.
TEST(Instalador, AnUninstallWithoutDocumentsRemovesTheWholeFolder) {
  // The user takes the documents that the uninstall before kept.
  EjecutarYEsperar(L"cmd.exe /c rd /s /q \"" + Instalacion() + L"\"", App::Path());
  ASSERT_FALSE(ExisteRuta(Instalacion()));
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);
  CreateDirectoryW(Instalado(L"PDF").c_str(), nullptr);
  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  bool borrada = false;
  for (int i = 0; i < 300 && !borrada; ++i) {
    borrada = !ExisteRuta(Instalacion());
    if (!borrada) Sleep(100);
  }
  EXPECT_TRUE(borrada) << "nothing of the install folder is left";
}

// A system library's name placed beside the setup in a download folder, where anyone may put
// files: the setup runs with administrator rights, so it must never load it. Windows looks beside
// the program first for a library outside its known ones; Wine does so only for a library it is
// told to load native first, so each case tells Wine that, for the setup and for a control, a
// small program beside the library that loads it by name without restricting where from: it shows
// that Wine would load the planted file. Each case takes a road on which the setup calls its
// library, and judges a load of the planted file by the module that asked for it (the library
// names it in its mark). Under Wine a themed window loads msimg32 through Wine's own uxtheme,
// the program's folder first whatever the program restricts (Windows' honours the restriction),
// and the setup itself calls msimg32 on no road: it draws no picture on a button. "version.dll"
// is not a case: Wine's own user32 imports it at start (Windows' does not), so under Wine a copy
// beside any program loads through user32; the build's check of the setup's imports keeps the
// setup itself from importing it.
struct Plantada {
  const char* nombre;    // the library, without ".dll"
  bool ventana;          // the road: the setup's window in install mode, else its silent install
  bool llamada;          // the setup calls the library on that road
  const wchar_t* ajeno;  // the module of Wine's own that loads it on that road whatever the setup does
};

void PrintTo(const Plantada& caso, std::ostream* os) { *os << caso.nombre; }

class BibliotecaPlantada : public testing::TestWithParam<Plantada> {};

// Wine's own setting, for one program while it lives: that library (named without ".dll") native
// first.
class NativaPrimero {
 public:
  NativaPrimero(const std::wstring& programa, const std::wstring& nombre)
      : clave_(L"Software\\Wine\\AppDefaults\\" + programa + L"\\DllOverrides"), nombre_(nombre) {
    const std::wstring valor = L"native,builtin";
    RegSetKeyValueW(HKEY_CURRENT_USER, clave_.c_str(), nombre_.c_str(), REG_SZ, valor.c_str(),
                    static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  }
  ~NativaPrimero() { RegDeleteKeyValueW(HKEY_CURRENT_USER, clave_.c_str(), nombre_.c_str()); }
  NativaPrimero(const NativaPrimero&) = delete;
  NativaPrimero& operator=(const NativaPrimero&) = delete;

 private:
  std::wstring clave_;
  std::wstring nombre_;
};

// A file of testdata/plantadas copied into carpeta.
bool Plantar(const std::wstring& carpeta, const std::wstring& nombre) {
  return CopyFileW(Build(L"testdata\\plantadas\\" + nombre).c_str(), (carpeta + L"\\" + nombre).c_str(), FALSE);
}

// The modules that asked for each load of a planted library, as its mark names them ("": the
// loader, for a program's imports as it starts).
std::vector<std::wstring> QuienesLaCargaron(const std::wstring& plantada) {
  const std::wstring marca = plantada + L".cargada";
  if (!ExisteRuta(marca)) return {};
  const std::vector<char> bytes = LeerArchivo(marca);
  std::vector<std::wstring> lineas = Split(Utf8ATexto(std::string_view(bytes.data(), bytes.size())), L"\r\n");
  if (!lineas.empty() && lineas.back().empty()) lineas.pop_back();
  return lineas;
}

// The file the setup's trace says it loaded the library from, or "".
std::wstring CargadaDesde(const TrazaCapturada& traza, const std::wstring& dll) {
  const std::wstring texto = traza.Texto();
  const std::wstring linea = L"CargaDeBibliotecas \u2014 " + dll + L" \u2014 ";
  const size_t p = texto.find(linea);
  if (p == std::wstring::npos) return L"";
  const size_t desde = p + linea.size();
  return texto.substr(desde, texto.find(L"\r\n", desde) - desde);
}

std::wstring DelSistema(const std::wstring& nombre) {
  wchar_t carpeta[MAX_PATH];
  const UINT n = GetSystemDirectoryW(carpeta, MAX_PATH);
  return std::wstring(carpeta, n) + L"\\" + nombre;
}

TEST_P(BibliotecaPlantada, BesideTheSetupIsNeverLoadedAtItsRequest) {
  const Plantada& caso = GetParam();
  const std::wstring nombre = Utf8ATexto(caso.nombre);
  const std::wstring dll = nombre + L".dll";

  CarpetaTemporal control;
  ASSERT_TRUE(Plantar(control.Ruta(), dll) && Plantar(control.Ruta(), L"CargaLibre.exe"));
  {
    const NativaPrimero nativa(L"CargaLibre.exe", nombre);
    EXPECT_EQ(EjecutarYEsperar(L"\"" + (control / L"CargaLibre.exe") + L"\" " + dll, control.Ruta()), 0);
  }
  const std::vector<std::wstring> controlada = QuienesLaCargaron(control / dll);
  ASSERT_EQ(controlada.size(), 1u) << "the control loads the planted file";
  EXPECT_TRUE(IgualesSinMayusculas(controlada[0], control / L"CargaLibre.exe")) << Estrecho(controlada[0]);

  CarpetaTemporal descargas;
  const std::wstring setup = descargas / L"Quenvaro_Setup.exe";
  ASSERT_TRUE(CopyFileW(Build(L"Quenvaro_Setup.exe").c_str(), setup.c_str(), FALSE));
  ASSERT_TRUE(Plantar(descargas.Ruta(), dll));
  const NativaPrimero nativa(L"Quenvaro_Setup.exe", nombre);
  TrazaCapturada traza;
  if (caso.ventana) {
    ProgramaIniciado ventana(L"\"" + setup + L"\"", descargas.Ruta());
    const HWND instalando = ventana.EsperarVentana(L"QuenvaroVentanaDC", L"Instalando Quenvaro", PlazoDeEspera());
    ASSERT_TRUE(instalando) << "the setup's window in install mode";
    PostMessageW(instalando, WM_CLOSE, 0, 0);
    EXPECT_EQ(ventana.Salida(PlazoDeEspera()), 0u) << "the window closes and the setup ends";
  } else {
    EXPECT_EQ(EjecutarYEsperar(L"\"" + setup + L"\" /S", descargas.Ruta()), 0) << "the install goes on";
  }
  if (caso.llamada) {
    EXPECT_TRUE(IgualesSinMayusculas(CargadaDesde(traza, dll), DelSistema(dll)))
        << "the setup loaded the library from System32; " << Estrecho(traza.Texto());
  } else {
    EXPECT_EQ(CargadaDesde(traza, dll), L"") << "the setup calls it on this road";
  }
  for (const std::wstring& quien : QuienesLaCargaron(descargas / dll)) {
    EXPECT_TRUE(caso.ajeno && IgualesSinMayusculas(quien, DelSistema(caso.ajeno)))
        << "the planted library was loaded at the request of " << (quien.empty() ? "the setup's imports" : Estrecho(quien));
  }
}

INSTANTIATE_TEST_SUITE_P(Nombres, BibliotecaPlantada,
                         testing::Values(Plantada{"bcrypt", false, true, nullptr},
                                         Plantada{"winhttp", true, true, nullptr},
                                         Plantada{"msimg32", true, false, L"uxtheme.dll"}),
                         [](const testing::TestParamInfo<Plantada>& i) { return std::string(i.param.nombre); });

}  // namespace
