// The uninstall through the built programs, in a Wine prefix and user profile of its own
// (prefijo-nuevo): "Quenvaro_Setup.exe /S" installs, the output folders are chosen through the
// program's own settings procedure (GuardarConfig, what the output-folders page calls once the
// shell's folder picker answers; that picker cannot be driven from another process under Wine),
// and "Instalador.exe /uninstall" removes the rest. The cases run in order in one process.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "App.h"
#include "Archivos.h"
#include "BaseConfig.h"
#include "CarpetaTemporal.h"
#include "Entorno.h"
#include "EsperaFallida.h"
#include "Proceso.h"
#include "Procesos.h"
#include "PruebaVentanas.h"
#include "Texto.h"

using namespace PruebaVentanas;

namespace {

constexpr wchar_t kClave[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenvaro";
constexpr int16_t kConfigPDF = 3;
constexpr int16_t kConfigXML = 4;

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }
std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }
std::wstring Instalado(const std::wstring& nombre) { return Instalacion() + L"\\" + nombre; }
std::wstring AccesoEscritorio() { return Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk"; }

bool HayClaveDesinstalar() {
  HKEY clave = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kClave, 0, KEY_READ, &clave) != ERROR_SUCCESS) return false;
  RegCloseKey(clave);
  return true;
}

long Ejecutar(const std::wstring& exe, const std::wstring& argumentos) {
  return EjecutarYEsperar(L"\"" + exe + L"\" " + argumentos, App::Path());
}

// The output folders chosen in the program, as the page stores them.
void ElegirCarpetasDeSalida(const std::wstring& pdf, const std::wstring& xml) {
  AbrirBaseConfig(Instalacion());
  GuardarConfig(kConfigPDF, Variant(pdf));
  GuardarConfig(kConfigXML, Variant(xml));
  BaseConfig->Cerrar();
}

void Escribir(const std::wstring& ruta, const std::string& texto) {
  const std::wstring carpeta = ruta.substr(0, ruta.find_last_of(L'\\'));
  // Every level of the folder, from the install folder down.
  for (size_t p = Instalacion().size() + 1; p != std::wstring::npos && p <= carpeta.size(); p = carpeta.find(L'\\', p + 1)) {
    CreateDirectoryW(carpeta.substr(0, p).c_str(), nullptr);
    if (p == carpeta.size()) break;
  }
  CreateDirectoryW(carpeta.c_str(), nullptr);
  EscribirArchivo(ruta, texto);
}

// Every file below carpeta, as paths relative to it, sorted.
void Listar(const std::wstring& carpeta, const std::wstring& prefijo, std::vector<std::wstring>& archivos) {
  for (const std::wstring& nombre : ContenidoDeCarpeta(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + nombre;
    if (ExisteCarpeta(ruta)) {
      Listar(ruta, prefijo + nombre + L"\\", archivos);
    } else {
      archivos.push_back(prefijo + nombre);
    }
  }
}

std::vector<std::wstring> ArchivosQueQuedan() {
  std::vector<std::wstring> archivos;
  Listar(Instalacion(), L"", archivos);
  std::sort(archivos.begin(), archivos.end());
  return archivos;
}

// Whether a window is a message box of the process with the image ruta.
bool EsCuadroDe(HWND ventana, const std::wstring& ruta) {
  return ClaseDe(ventana) == L"#32770" &&
         IgualesSinMayusculas(RutaLarga(ImagenDeProceso(ProcesoDe(ventana))), RutaLarga(ruta));
}

// A visible message box of the process with the image ruta, once one shows.
HWND EsperarCuadro(const std::wstring& ruta) {
  return EsperarVentanaOContar([&](HWND ventana) { return EsCuadroDe(ventana, ruta); },
                               "a message box of " + Estrecho(ruta));
}

std::wstring TextoDe(HWND cuadro) {
  wchar_t texto[2048] = {};
  GetDlgItemTextW(cuadro, 0xFFFF, texto, 2048);
  return texto;
}

void Pulsar(HWND cuadro, int boton) {
  PostMessageW(cuadro, WM_COMMAND, MAKEWPARAM(boton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(cuadro, boton)));
}

// The documents kept by the uninstall, and what they hold.
const std::vector<std::pair<std::wstring, std::string>>& Documentos() {
  static const std::vector<std::pair<std::wstring, std::string>> documentos = {
      {L"PDF\\factura 0001.pdf", "%PDF-1.4 factura"},
      {L"Salidas\\PDF\\factura 0002.pdf", "%PDF-1.4 otra factura"},
      {L"Modulos\\Carga\\XML\\2026\\declaracion.xml", "<declaracion numero=\"1234\"/>"},
  };
  return documentos;
}

// Waits until the install folder holds only the documents and the files named: the installer's
// own files go once it has ended, by the command it left behind.
void EsperarQueQuedenLosDocumentosY(std::vector<std::wstring> quedan = {}) {
  for (const auto& documento : Documentos()) quedan.push_back(documento.first);
  std::sort(quedan.begin(), quedan.end());
  std::vector<std::wstring> archivos;
  EXPECT_TRUE(EsperarOContar([&] { return (archivos = ArchivosQueQuedan()) == quedan; },
                             "the install folder holding only the documents kept"))
      << archivos.size() << " files left, first: "
      << Estrecho(Join(std::vector<std::wstring>(archivos.begin(), archivos.begin() + std::min<size_t>(archivos.size(), 10)),
                       L", "));
}

// The uninstall started with its window, as its entry starts it, and its question.
struct DesinstalacionConVentana {
  CarpetaTemporal carpeta;
  ProgramaIniciado programa{L"\"" + Instalado(L"Instalador.exe") + L"\" /uninstall", carpeta.Ruta()};
  HWND pregunta = EsperarCuadro(Instalado(L"Instalador.exe"));
};

// The output folders chosen inside the install folder keep their documents as "PDF" does; the
// rest goes, however many files the work modules left (more than one command line holds).
TEST(Desinstalacion, KeepsTheChosenOutputFoldersAndRemovesHundredsOfModuleFiles) {
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);
  ElegirCarpetasDeSalida(Instalado(L"Salidas\\PDF"), Instalado(L"Modulos\\Carga\\XML"));
  for (const auto& [nombre, texto] : Documentos()) Escribir(Instalado(nombre), texto);
  for (int i = 0; i < 400; ++i) {
    Escribir(Instalado(L"ModuloDeAduanaNumero" + std::to_wstring(i) + L".dll"), "modulo");
    Escribir(Instalado(L"Modulos\\Carga\\recurso" + std::to_wstring(i) + L".dat"), "recurso");
  }
  Escribir(Instalado(L"Salidas\\otro.tmp"), "temporal");

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  EsperarQueQuedenLosDocumentosY();
  for (const auto& [nombre, texto] : Documentos()) {
    const std::vector<char> bytes = LeerArchivo(Instalado(nombre));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), texto) << Estrecho(nombre);
  }
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  EXPECT_FALSE(HayClaveDesinstalar());
}

// A file the uninstall cannot remove (another program holds it) is told, or, when silent, the
// exit code says so; the shortcuts and the uninstall entry stay for another try.
TEST(Desinstalacion, AFileThatCannotBeRemovedIsToldAndTheEntryStays) {
  EjecutarYEsperar(L"cmd.exe /c rd /s /q \"" + Instalacion() + L"\"", App::Path());
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);
  const std::wstring retenido = Instalado(L"ModuloAbierto.dll");
  Escribir(retenido, "modulo en uso");
  HANDLE h = CreateFileW(retenido.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 1) << "silent: the exit code tells";
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  EXPECT_TRUE(HayClaveDesinstalar());
  EXPECT_TRUE(ExisteRuta(retenido));

  DesinstalacionConVentana desinstalar;
  const HWND pregunta = desinstalar.pregunta;
  ASSERT_TRUE(pregunta) << "the uninstall question";
  Pulsar(pregunta, IDYES);
  const HWND aviso = EsperarVentanaOContar([&](HWND v) {
    return EsCuadroDe(v, Instalado(L"Instalador.exe")) && v != pregunta &&
           TextoDe(v).find(L"No se pudieron borrar") != std::wstring::npos;
  }, "the uninstall's box of what it left");
  ASSERT_TRUE(aviso) << "the uninstall says what it left";
  EXPECT_EQ(TextoDe(aviso), L"No se pudieron borrar 1 archivo de " + Instalacion() + L":\n" + retenido +
                                L"\n\nCierre los programas que los usan y vuelva a desinstalar Quenvaro.");
  GuardarCaptura(aviso, L"desinstalacion_archivo_retenido");
  Pulsar(aviso, IDOK);
  EXPECT_EQ(desinstalar.programa.Salida(PlazoDeEspera()), 1u);
  EXPECT_TRUE(ExisteRuta(AccesoEscritorio()));
  EXPECT_TRUE(HayClaveDesinstalar());

  CloseHandle(h);
  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  EXPECT_TRUE(EsperarOContar([] { return !ExisteRuta(Instalacion()); }, "the install folder's removal")) << "nothing is left";
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  EXPECT_FALSE(HayClaveDesinstalar());
}

// A new install with the documents in its output folders, a module's file and a folder of its own.
void InstalarConDocumentos() {
  EjecutarYEsperar(L"cmd.exe /c rd /s /q \"" + Instalacion() + L"\"", App::Path());
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);
  ElegirCarpetasDeSalida(Instalado(L"Salidas\\PDF"), Instalado(L"Modulos\\Carga\\XML"));
  for (const auto& [nombre, texto] : Documentos()) Escribir(Instalado(nombre), texto);
  Escribir(Instalado(L"Modulos\\Carga\\recurso.dat"), "recurso");
  Escribir(Instalado(L"ModuloDeAduana.dll"), "modulo");
}

// The delayed removal runs no program from the user's folders: a "ping.bat" left in the
// temporary folder, which the command processor runs for a bare "ping" there, does not run.
TEST(Desinstalacion, TheDelayedRemovalRunsNoPingLeftInTheTemporaryFolder) {
  ASSERT_NO_FATAL_FAILURE(InstalarConDocumentos());
  const std::wstring temporal = Environ(L"TEMP");
  const std::wstring plantado = temporal + L"\\ping.bat";
  const std::wstring marca = temporal + L"\\ping.bat.corrio";
  EscribirArchivo(plantado, "@echo corrio>\"" + TextoAAnsi(marca) + "\"\r\n");
  DeleteFileW(marca.c_str());
  // Control: so the command processor runs it, as the removal used to start.
  EXPECT_EQ(EjecutarYEsperar(L"cmd.exe /d /c cd /d \"%TEMP%\" & ping -n 1 127.0.0.1 >nul", App::Path()), 0);
  ASSERT_TRUE(ExisteRuta(marca)) << "the command processor ran the planted ping.bat";
  DeleteFileW(marca.c_str());

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  // The removal's last step: the installer's own files, once it has ended; one command deletes
  // both, so the first may be gone while the second is still being deleted.
  EXPECT_TRUE(EsperarOContar(
      [] { return !ExisteRuta(Instalado(L"Instalador.exe")) && !ExisteRuta(Instalado(L"base.dll")); },
      "the removal of the installer's own files"))
      << "the installer's own files are removed";
  EXPECT_FALSE(ExisteRuta(marca)) << "the planted ping.bat ran";
  DeleteFileW(plantado.c_str());
  DeleteFileW(marca.c_str());
}

// The uninstall keeps what its question named: the output folders as they were read for it,
// even when the settings name others before the answer (the program's page can change them
// meanwhile); the folders named only later go with the rest.
TEST(Desinstalacion, KeepsWhatTheQuestionNamedWhenTheSettingsChangeBeforeTheAnswer) {
  ASSERT_NO_FATAL_FAILURE(InstalarConDocumentos());
  Escribir(Instalado(L"Otra\\PDF\\borrador.tmp"), "temporal");

  DesinstalacionConVentana desinstalar;
  const HWND pregunta = desinstalar.pregunta;
  ASSERT_TRUE(pregunta) << "the uninstall question";
  const std::wstring texto = TextoDe(pregunta);
  EXPECT_EQ(texto, L"¿Desea desinstalar Quenvaro?\n\nSus documentos no se borrarán; quedan en:\n" +
                       Instalado(L"PDF") + L"\n" + Instalado(L"Salidas\\PDF") + L"\n" +
                       Instalado(L"Modulos\\Carga\\XML"))
      << Estrecho(texto);
  ElegirCarpetasDeSalida(Instalado(L"Otra\\PDF"), Instalado(L"Otra\\XML"));
  Pulsar(pregunta, IDYES);
  EXPECT_EQ(desinstalar.programa.Salida(PlazoDeEspera()), 0u);

  EsperarQueQuedenLosDocumentosY();
}

// An output folder that is the install folder itself keeps the documents of its kind there,
// wherever they lie in it; the program's files and the rest go.
TEST(Desinstalacion, AnOutputFolderThatIsTheInstallFolderItselfKeepsItsDocuments) {
  ASSERT_NO_FATAL_FAILURE(InstalarConDocumentos());
  ElegirCarpetasDeSalida(Instalacion(), Instalado(L"Modulos\\Carga\\XML"));
  const std::vector<std::wstring> propios = {L"factura 0003.PDF", L"2026\\factura 0004.pdf"};
  for (const std::wstring& nombre : propios) Escribir(Instalado(nombre), "%PDF-1.4 factura");
  Escribir(Instalado(L"cache\\pagina.html"), "<html></html>");

  DesinstalacionConVentana desinstalar;
  const HWND pregunta = desinstalar.pregunta;
  ASSERT_TRUE(pregunta) << "the uninstall question";
  const std::wstring texto = TextoDe(pregunta);
  const std::vector<std::wstring> lineas = Split(texto, L"\n");
  EXPECT_EQ(std::count(lineas.begin(), lineas.end(), Instalacion() + L" (archivos PDF)"), 1) << Estrecho(texto);
  GuardarCaptura(pregunta, L"desinstalacion_salida_en_la_instalacion");
  Pulsar(pregunta, IDYES);
  EXPECT_EQ(desinstalar.programa.Salida(PlazoDeEspera()), 0u);

  EsperarQueQuedenLosDocumentosY(propios);
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  EXPECT_FALSE(HayClaveDesinstalar());
}

// A value of this process's environment, which the programs it starts inherit, for a while.
class VariableDeEntorno {
 public:
  VariableDeEntorno(const std::wstring& nombre, const std::wstring& valor) : nombre_(nombre), antes_(Environ(nombre)) {
    SetEnvironmentVariableW(nombre_.c_str(), valor.c_str());
  }
  ~VariableDeEntorno() { SetEnvironmentVariableW(nombre_.c_str(), antes_.c_str()); }
  VariableDeEntorno(const VariableDeEntorno&) = delete;
  VariableDeEntorno& operator=(const VariableDeEntorno&) = delete;

 private:
  std::wstring nombre_;
  std::wstring antes_;
};

// The user's defaults for the command processor, for a while: delayed expansion on, extensions
// off. (Wine's command processor reads neither; Windows' does, for every cmd started without
// /v and /e.)
class OpcionesDeCmd {
 public:
  OpcionesDeCmd() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kClave, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &clave_, nullptr);
    Poner(L"DelayedExpansion", 1);
    Poner(L"EnableExtensions", 0);
  }
  ~OpcionesDeCmd() {
    RegDeleteValueW(clave_, L"DelayedExpansion");
    RegDeleteValueW(clave_, L"EnableExtensions");
    RegCloseKey(clave_);
  }
  OpcionesDeCmd(const OpcionesDeCmd&) = delete;
  OpcionesDeCmd& operator=(const OpcionesDeCmd&) = delete;

 private:
  static constexpr wchar_t kClave[] = L"Software\\Microsoft\\Command Processor";
  void Poner(const wchar_t* nombre, DWORD valor) {
    RegSetValueExW(clave_, nombre, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&valor), sizeof valor);
  }
  HKEY clave_ = nullptr;
};

// The delayed removal of the installer's own files means the same whatever the folders' names
// hold and whatever the user's defaults for the command processor: a local application data
// folder whose name holds a variable ("%OS%"), the removal's own loop variable ("%i") and "!"
// loses the installer's files and the install folder like any other.
TEST(Desinstalacion, TheDelayedRemovalIsTheSameWithPercentAndExclamationInTheFolderName) {
  EjecutarYEsperar(L"cmd.exe /c rd /s /q \"" + Instalacion() + L"\"", App::Path());
  const std::wstring local = Environ(L"LOCALAPPDATA") + L"\\Datos %OS% 100%i !OS!";
  ASSERT_TRUE(CreateDirectoryW(local.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  const VariableDeEntorno variable(L"LOCALAPPDATA", local);
  const OpcionesDeCmd opciones;
  ASSERT_EQ(Ejecutar(Build(L"Quenvaro_Setup.exe"), L"/S"), 0);
  ASSERT_TRUE(ExisteRuta(Instalado(L"Instalador.exe"))) << Estrecho(Instalacion());

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  EXPECT_TRUE(EsperarOContar([] { return !ExisteRuta(Instalacion()); }, "the install folder's removal"))
      << "left: " << Estrecho(Join(ArchivosQueQuedan(), L", "));
  EXPECT_EQ(ContenidoDeCarpeta(local), std::vector<std::wstring>{}) << "nothing else went or came";
  // The removal runs in this folder until it ends.
  EXPECT_TRUE(EsperarOContar([&] { return RemoveDirectoryW(local.c_str()) != FALSE; }, "the removal of " + Estrecho(local)));
}

// The output folders cannot be read when the install folder's engine or settings file is not
// what the installer can open (its content replaced by contenido).
struct SalidasIlegibles {
  const char* caso;
  const wchar_t* archivo;
  const char* contenido;
  const wchar_t* motivo;  // why, as the question says it; followed by the file's path when conRuta
  bool conRuta;
};

class SalidasQueNoSeLeen : public testing::TestWithParam<SalidasIlegibles> {};

// Any folder of the install folder may then be an output folder: the uninstall keeps every one
// that holds files and says why in its question; it removes the rest.
TEST_P(SalidasQueNoSeLeen, KeepEveryFolderThatHoldsFilesAndTheQuestionSaysWhy) {
  const SalidasIlegibles& caso = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstalarConDocumentos());
  EscribirArchivo(Instalado(caso.archivo), caso.contenido);
  const std::wstring motivo = caso.motivo + (caso.conRuta ? Instalado(caso.archivo) : L"");

  DesinstalacionConVentana desinstalar;
  const HWND pregunta = desinstalar.pregunta;
  ASSERT_TRUE(pregunta) << "the uninstall question";
  const std::wstring texto = TextoDe(pregunta);
  EXPECT_TRUE(texto.starts_with(L"¿Desea desinstalar Quenvaro?\n\nNo se pudieron leer las carpetas de salida elegidas en "
                                L"Quenvaro (" + motivo))
      << Estrecho(texto);
  const std::vector<std::wstring> lineas = Split(texto, L"\n");
  for (const wchar_t* guardada : {L"PDF", L"Salidas", L"Modulos"}) {
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(), Instalado(guardada)), 1) << Estrecho(guardada);
  }
  GuardarCaptura(pregunta, L"desinstalacion_salidas_ilegibles_" + Utf8ATexto(caso.caso));
  Pulsar(pregunta, IDNO);
  EXPECT_EQ(desinstalar.programa.Salida(PlazoDeEspera()), 0u);
  EXPECT_TRUE(ExisteRuta(Instalado(L"ModuloDeAduana.dll"))) << "No changes nothing";

  EXPECT_EQ(Ejecutar(Instalado(L"Instalador.exe"), L"/uninstall /S"), 0);
  EsperarQueQuedenLosDocumentosY({L"Modulos\\Carga\\recurso.dat"});
  EXPECT_FALSE(ExisteRuta(AccesoEscritorio()));
  EXPECT_FALSE(HayClaveDesinstalar());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SalidasQueNoSeLeen,
    testing::Values(SalidasIlegibles{"motor_ajeno", L"base.dll", "otro motor",
                                     L"base.dll no es la de este instalador o no se pudo abrir)", false},
                    SalidasIlegibles{"configuracion_danada", L"quenvaro.ini", "esto no es una base de datos",
                                     L"no se pudo abrir ", true}),
    [](const testing::TestParamInfo<SalidasIlegibles>& i) { return std::string(i.param.caso); });

}  // namespace
