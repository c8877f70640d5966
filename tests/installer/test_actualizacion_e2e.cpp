// The update roads end to end, in a Wine prefix and user profile of their own (prefijo-nuevo):
// "Quenvaro_Setup.exe /S" installs, then the installed "Instalador.exe" runs as the main program
// starts it, driven from this process. Its update host is "almacen.quenvaro.test", whose
// catalogue, manifest and archive of app 1 this test serves through faults armed for that host
// and this run only, so no other test's sign-in ever sees them. The cases of one process build on
// the one install and run in order; CTest deals them out to parts, each a process of its own.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActualizacionFallida.h"
#include "Apoyo.h"
#include "App.h"
#include "ArchivoConfig.h"
#include "Archivos.h"
#include "CarpetaTemporal.h"
#include "Entorno.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "InstalacionProcesos.h"
#include "NubeLocal.h"
#include "PlazoRed.h"
#include "Proceso.h"
#include "Procesos.h"
#include "PruebaVentanas.h"
#include "Quenvaro.h"
#include "SHA256.h"
#include "Settings.h"
#include "Texto.h"
#include "Veces.h"
#include "cSQLite.h"

using namespace PruebaVentanas;

namespace {

constexpr wchar_t kInicioDeSesion[] = L"Iniciar sesión en Quenvaro";
constexpr wchar_t kActualizando[] = L"Actualizando Quenvaro";
// Nothing listens there (the local cloud holds 127.88.0.1 and its silent host 127.88.0.2): the
// update host cannot be reached.
constexpr wchar_t kHostInalcanzable[] = L"127.88.0.9";

std::wstring Build(const std::wstring& nombre) { return App::Path() + L"\\" + nombre; }
std::wstring Instalacion() { return Environ(L"LOCALAPPDATA") + L"\\Quenvaro"; }
std::wstring Instalado(const std::wstring& nombre) { return Instalacion() + L"\\" + nombre; }

bool MismaRuta(const std::wstring& a, const std::wstring& b) { return IgualesSinMayusculas(RutaLarga(a), RutaLarga(b)); }

// The command line that starts a program by its path alone.
std::wstring Linea(const std::wstring& programa) { return L"\"" + programa + L"\""; }

bool TituloYProceso(HWND ventana, const std::wstring& titulo, const std::function<bool(DWORD)>& proceso) {
  wchar_t texto[128] = {};
  GetWindowTextW(ventana, texto, 128);
  return titulo == texto && proceso(ProcesoDe(ventana));
}

// The first visible top-level window with that caption whose process passes `proceso`, once one
// shows; a wait in vain says why.
HWND EsperarVentana(const std::wstring& titulo, const std::function<bool(DWORD)>& proceso) {
  return EsperarVentanaOContar([&](HWND ventana) { return TituloYProceso(ventana, titulo, proceso); },
                               "a window titled \"" + Estrecho(titulo) + "\"");
}

// The sign-in of a Quenvaro.exe that runs from the install folder, other than the process salvo.
HWND EsperarInicioDeSesion(DWORD salvo = 0) {
  return EsperarVentana(kInicioDeSesion, [salvo](DWORD id) {
    return id != salvo && MismaRuta(ImagenDeProceso(id), Instalado(L"Quenvaro.exe"));
  });
}

// Ends the process of a window the installer started, and waits for its end.
void TerminarProcesoDe(HWND ventana) {
  HANDLE proceso = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcesoDe(ventana));
  if (!proceso) return;
  TerminateProcess(proceso, 0);
  EXPECT_TRUE(EsperarOContar([&] { return WaitForSingleObject(proceso, 0) == WAIT_OBJECT_0; },
                             "the end of the process it ended", 10000));
  CloseHandle(proceso);
}

// The first visible top-level window with that caption of the install folder's programa.
HWND EsperarVentanaDe(const std::wstring& titulo, const std::wstring& programa) {
  return EsperarVentana(titulo, [&](DWORD id) { return MismaRuta(ImagenDeProceso(id), Instalado(programa)); });
}

// The installer's message box of a failed update, once it shows.
HWND EsperarAvisoDelInstalador() { return EsperarVentanaDe(L"Actualización de Quenvaro", L"Instalador.exe"); }

std::wstring TextoDeAviso(HWND cuadro) {
  wchar_t texto[1024] = {};
  GetDlgItemTextW(cuadro, 0xFFFF, texto, 1024);
  return texto;
}

// The box's OK, as a click on it would.
void Aceptar(HWND cuadro) {
  PostMessageW(cuadro, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(cuadro, IDOK)));
}

// The program started as its desktop shortcut starts it, opened by the shell.
bool AbrirAccesoDirecto() {
  const std::wstring acceso = Environ(L"USERPROFILE") + L"\\Desktop\\Quenvaro.lnk";
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", acceso.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

// The archives of testdata/forma (archivos-forma) and the newer program they hold.
std::wstring Forma(const std::wstring& caso) { return Build(L"testdata\\forma\\" + caso + L"\\Quenvaro.exe.7z"); }
std::wstring ProgramaNuevo() { return Build(L"testdata\\forma\\programa\\Quenvaro.exe"); }

// The processes named Quenvaro.exe that run from the install folder.
std::vector<DWORD> ProgramasInstaladosCorriendo() {
  std::vector<DWORD> ids;
  RecorrerProcesos([&](DWORD id, const std::wstring&) {
    if (MismaRuta(ImagenDeProceso(id), Instalado(L"Quenvaro.exe"))) ids.push_back(id);
    return true;
  });
  return ids;
}

// Whether the process exists but none of its threads has run yet: created held, as the
// installer holds the program it starts until its box is answered.
bool Retenido(DWORD proceso) {
  HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (foto == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 hilo{};
  hilo.dwSize = sizeof hilo;
  bool alguno = false, corre = false;
  for (BOOL hay = Thread32First(foto, &hilo); hay; hay = Thread32Next(foto, &hilo)) {
    if (hilo.th32OwnerProcessID != proceso) continue;
    alguno = true;
    HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, hilo.th32ThreadID);
    // Suspending it once more tells how often it was suspended before; then it is let be.
    const DWORD antes = h ? SuspendThread(h) : 0;
    if (h) ResumeThread(h);
    if (h) CloseHandle(h);
    corre = corre || antes == 0 || antes == static_cast<DWORD>(-1);
  }
  CloseHandle(foto);
  return alguno && !corre;
}

// The Apps row of catalogue id as one text, "" when there is none.
std::wstring FilaDe(int32_t id) {
  cSQLite bd;
  if (!bd.AbrirConClave(Instalado(kArchivoConfig), ClaveBaseConfig())) return L"";
  const std::wstring fila = bd.EscalarTexto(
      L"SELECT Nombre || '|' || Version || '|' || Tam || '|' || Sha FROM Apps WHERE ID_App = ?;", Variant(id));
  bd.Cerrar();
  return fila;
}

// The main program's Apps row, and its version.
std::wstring FilaDelPrograma() { return FilaDe(1); }

int VersionInstalada() {
  const std::wstring fila = FilaDelPrograma();
  const size_t a = fila.find(L'|');
  return a == std::wstring::npos ? 0 : std::stoi(fila.substr(a + 1));
}

std::wstring Hex(const std::vector<char>& bytes) {
  std::wstring texto;
  wchar_t par[3];
  for (char c : bytes) {
    swprintf(par, 3, L"%02x", static_cast<unsigned char>(c));
    texto += par;
  }
  return texto;
}

// The fault members that serve documento (JSON) as it is.
std::wstring Cuerpo(const std::wstring& documento) {
  std::wstring escapado;
  for (wchar_t c : documento) {
    if (c == L'"' || c == L'\\') escapado += L'\\';
    escapado += c;
  }
  return L"\"tipo\":\"cuerpo\",\"cuerpo\":\"" + escapado + L"\"";
}

std::wstring Catalogo(int version, const std::wstring& m = L"\"Nueva versión de Quenvaro\"") {
  return L"{\"m\":" + m + L",\"c\":[{\"i\":1,\"v\":" + std::to_wstring(version) + L"}],\"e\":1}";
}

struct Archivo {
  std::wstring sha;
  long long largo = 0;
};

Archivo DatosDe(const std::vector<char>& bytes) {
  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"archivo", std::string(bytes.begin(), bytes.end()));
  return {CalcularSHA256(carpeta / L"archivo"), static_cast<long long>(bytes.size())};
}

Archivo DatosDeArchivo(const std::wstring& ruta) { return {CalcularSHA256(ruta), LongitudArchivo(ruta)}; }

// The fault members that serve these bytes as they are.
std::wstring Bytes(const std::vector<char>& bytes) { return L"\"tipo\":\"cuerpo\",\"cuerpo_hex\":\"" + Hex(bytes) + L"\""; }

std::wstring Manifiesto(const std::wstring& url, int version, const Archivo& zip, const Archivo& programa) {
  return L"{\"nombre\":\"Quenvaro.exe.7z\",\"url\":\"" + url + L"\",\"version\":" + std::to_wstring(version) +
         L",\"sha256\":\"" + programa.sha + L"\",\"tamBytes\":" + std::to_wstring(programa.largo) + L",\"shaZip\":\"" +
         zip.sha + L"\",\"tamZip\":" + std::to_wstring(zip.largo) + L"}";
}

const Archivo kOtroDigesto{std::wstring(64, L'0'), 1000};

// What a case serves on paths of the test's update host only, as faults of the local cloud;
// they go with the case, however it ends.
class DocumentosDelHost {
 public:
  DocumentosDelHost() = default;
  ~DocumentosDelHost() {
    for (const std::wstring& ruta : rutas_) NubeLocal::QuitarFalla(ruta, NubeLocal::kAlmacen);
  }
  DocumentosDelHost(const DocumentosDelHost&) = delete;
  DocumentosDelHost& operator=(const DocumentosDelHost&) = delete;

  // Returns the fault's number (NubeLocal::VecesServida).
  int Servir(const std::wstring& ruta, const std::wstring& miembros) {
    rutas_.push_back(ruta);
    return NubeLocal::ArmarFalla(ruta, L"\"host\":\"" + std::wstring(NubeLocal::kAlmacen) + L"\"," + miembros);
  }

 private:
  std::vector<std::wstring> rutas_;
};

class Actualizacion : public testing::Test {
 protected:
  void SetUp() override {
    static bool instalado = false;
    if (!instalado) {
      for (const HostsNube::Host& host : HostsNube::kTodos) {
        SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, host.clave, LCase(host.clave) + L".quenvaro.test");
      }
      ApuntarActualizacionesA(NubeLocal::kAlmacen);
      ASSERT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path()), 0)
          << "the install; its trace:\n" << Estrecho(traza_.Texto());
      instalado = true;
    }
    fila_ = FilaDelPrograma();
    ASSERT_FALSE(fila_.empty());
    sha_ = CalcularSHA256(Instalado(L"Quenvaro.exe"));
    version_ = VersionInstalada();
  }
  void TearDown() override {
    ApuntarActualizacionesA(NubeLocal::kAlmacen);
    // Whatever the case left running from the install folder (never this process).
    TerminarProcesosEnCarpeta(Instalacion());
  }

  static void ApuntarActualizacionesA(const std::wstring& host) {
    SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave, host);
  }
  // Serves miembros on ruta of the test's update host only; returns the fault's number.
  int Servir(const std::wstring& ruta, const std::wstring& miembros) { return servidas_.Servir(ruta, miembros); }
  // A newer main program is published, with its manifest and its archive at a path of the
  // case's own (RutaArchivo).
  void PublicarVersionNueva(const Archivo& zip, const Archivo& programa, const std::wstring& archivo) {
    const std::wstring url = L"/actualizacion-" + NombreUnico(L"a");
    ruta_archivo_ = url + L"/Quenvaro.exe.7z";
    Servir(L"/1/l", Cuerpo(Catalogo(version_ + 1)));
    Servir(L"/1/v", Cuerpo(Manifiesto(url, version_ + 1, zip, programa)));
    Servir(ruta_archivo_, archivo);
  }
  // The newer program packed as forma (testdata/forma), brought by the installed copy of the
  // installer, which then starts it.
  void InstalarVersionNueva(const std::wstring& forma) {
    const std::vector<char> archivo = LeerArchivo(Forma(forma));
    PublicarVersionNueva(DatosDe(archivo), DatosDeArchivo(ProgramaNuevo()), Bytes(archivo));
    ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
    const HWND inicio = EsperarInicioDeSesion();
    ASSERT_TRUE(inicio) << "the new program started";
    EXPECT_TRUE(instalador.Termino(PlazoDeEspera()));
    TerminarProcesoDe(inicio);
    ASSERT_EQ(CalcularSHA256(Instalado(L"Quenvaro.exe")), CalcularSHA256(ProgramaNuevo()));
    ASSERT_EQ(VersionInstalada(), version_ + 1);
  }
  // The catalogue names version; its update fails: the manifest names the installed version
  // (otra) or another digest for the archive. The archive is the build's own program packed,
  // so that only that fault makes it fail.
  void PublicarFallo(int version, bool otra = false) {
    const std::wstring url = L"/lanzador-" + NombreUnico(L"f");
    ruta_archivo_ = url + L"/Quenvaro.exe.7z";
    const std::vector<char> archivo = LeerArchivo(Build(L"installer\\carga\\Quenvaro.exe.7z"));
    const Archivo programa = DatosDeArchivo(Build(L"Quenvaro.exe"));
    Servir(L"/1/l", Cuerpo(Catalogo(version)));
    Servir(L"/1/v", Cuerpo(Manifiesto(url, otra ? version_ : version, otra ? DatosDe(archivo) : kOtroDigesto, programa)));
    Servir(ruta_archivo_, Bytes(archivo));
  }
  bool Descargado() const { return Descargas() > 0; }
  size_t Descargas() const {
    const std::wstring r = NubeLocal::Registro(ruta_archivo_);
    size_t n = 0;
    for (size_t p = r.find(L"\"metodo\""); p != std::wstring::npos; p = r.find(L"\"metodo\"", p + 1)) ++n;
    return n;
  }
  // The installed files and the main program's row as the install left them.
  void EsperarInstalacionIntacta() {
    EXPECT_EQ(CalcularSHA256(Instalado(L"Quenvaro.exe")), sha_) << "the installed program is whole";
    EXPECT_EQ(FilaDelPrograma(), fila_) << "its row is unchanged";
    EXPECT_FALSE(ExisteArchivo(Instalado(L".preparacion_1"))) << "nothing of the new version is left";
    EXPECT_EQ(GetFileAttributesW(Instalado(L"Quenvaro.exe").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  }

  // Every program a case starts traces, so that a failed wait shows what they did; a case that
  // reads its own trace has one of its own meanwhile.
  TrazaCapturada traza_;
  DocumentosDelHost servidas_;
  std::wstring ruta_archivo_;
  std::wstring fila_;
  std::wstring sha_;
  int version_ = 0;
};

struct SinCatalogo {
  const char* caso;
  const wchar_t* host;      // the update host for this case
  const wchar_t* catalogo;  // members served on "/1/l" (none: as the host serves it)
};

class CatalogoQueNoSeLee : public Actualizacion, public testing::WithParamInterface<SinCatalogo> {};

TEST_P(CatalogoQueNoSeLee, IsToldAndTheInstalledProgramStartsAsItIs) {
  ApuntarActualizacionesA(GetParam().host);
  if (*GetParam().catalogo) Servir(L"/1/l", GetParam().catalogo);
  TrazaCapturada traza;
  ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
  ASSERT_TRUE(instalador.Inicio()) << "the installed Instalador.exe starts; error " << instalador.ErrorAlIniciar();
  const HWND aviso = EsperarAvisoDelInstalador();
  ASSERT_TRUE(aviso) << "the installer tells why; " << Estrecho(traza.Texto());
  EXPECT_EQ(TextoDeAviso(aviso), L"No se pudo leer el catálogo de " + std::wstring(GetParam().host) +
                                     L".\r\n\r\nQuenvaro se iniciará con la versión instalada.");
  Aceptar(aviso);
  const HWND inicio = EsperarInicioDeSesion();
  ASSERT_TRUE(inicio) << "the installed Quenvaro.exe started; " << Estrecho(traza.Texto());
  GuardarCaptura(inicio, std::wstring(L"actualizacion_sin_catalogo_") + Utf8ATexto(GetParam().caso));
  EXPECT_TRUE(instalador.Termino(PlazoDeEspera())) << "the installer ends once the program runs";
  EXPECT_EQ(instalador.Salida(), 0u);
  EXPECT_TRUE(traza.Incluye(L"Sin actualizar: no se pudo leer el catálogo /1/l de " + std::wstring(GetParam().host)))
      << Estrecho(traza.Texto());
  TerminarProcesoDe(inicio);
  EsperarInstalacionIntacta();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CatalogoQueNoSeLee,
    testing::Values(SinCatalogo{"inalcanzable", kHostInalcanzable, L""},
                    SinCatalogo{"404", NubeLocal::kAlmacen, L"\"tipo\":\"estado\",\"estado\":404"},
                    SinCatalogo{"pagina_html", NubeLocal::kAlmacen, L"\"tipo\":\"sin-marca\""},
                    SinCatalogo{"conexion_reiniciada", NubeLocal::kAlmacen, L"\"tipo\":\"reinicio\""}),
    [](const testing::TestParamInfo<SinCatalogo>& i) { return std::string(i.param.caso); });

// A catalogue's message "m" that is not a text is left out; the program starts. The host's own
// catalogue names the installed version too: only the served catalogue shows it was read.
class MensajeNoTexto : public Actualizacion, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(MensajeNoTexto, RaisesNothingAndTheProgramStarts) {
  const int catalogo = Servir(L"/1/l", Cuerpo(Catalogo(version_, GetParam())));
  ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
  const HWND inicio = EsperarInicioDeSesion();
  ASSERT_TRUE(inicio) << "the installed Quenvaro.exe started";
  EXPECT_TRUE(instalador.Termino(PlazoDeEspera()));
  EXPECT_EQ(instalador.Salida(), 0u);
  EXPECT_EQ(NubeLocal::VecesServida(catalogo), 1u) << "the update read the catalogue whose message is no text";
  TerminarProcesoDe(inicio);
}

INSTANTIATE_TEST_SUITE_P(Valores, MensajeNoTexto, testing::Values(L"null", L"7", L"{\"a\":1}"));

// A newer main program whose archive is bad, or holds anything but its one file: the reason
// shows once in a box, then the old program starts whole with its row, and nothing of the new
// one is left.
struct ArchivoMalo {
  const char* caso;
  const wchar_t* forma;   // the archive: a shape of testdata/forma, or the bytes below
  const char* bytes;      // served when there is no shape: not a 7z archive
  bool digestoErroneo;    // the manifest names other digests for the archive
  const wchar_t* motivo;  // the reason the box gives
};

class ArchivoMaloDelPrograma : public Actualizacion, public testing::WithParamInterface<ArchivoMalo> {};

TEST_P(ArchivoMaloDelPrograma, IsToldOnceThenTheOldProgramStartsWholeWithItsRow) {
  const ArchivoMalo& m = GetParam();
  const std::vector<char> archivo =
      *m.forma ? LeerArchivo(Forma(m.forma)) : std::vector<char>(m.bytes, m.bytes + strlen(m.bytes));
  ASSERT_FALSE(archivo.empty());
  PublicarVersionNueva(m.digestoErroneo ? kOtroDigesto : DatosDe(archivo), DatosDeArchivo(ProgramaNuevo()), Bytes(archivo));
  TrazaCapturada traza;
  ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
  const HWND aviso = EsperarAvisoDelInstalador();
  ASSERT_TRUE(aviso) << "the failure is told; " << Estrecho(traza.Texto());
  EXPECT_EQ(TextoDeAviso(aviso), L"Error actualizando control 1 (Quenvaro.exe): " + std::wstring(m.motivo) +
                                     L"\r\n\r\nQuenvaro se iniciará con la versión instalada.");
  GuardarCaptura(aviso, std::wstring(L"actualizacion_archivo_malo_") + Utf8ATexto(m.caso));
  for (DWORD id : ProgramasInstaladosCorriendo()) EXPECT_TRUE(Retenido(id)) << "nothing runs before the box is answered";
  Aceptar(aviso);
  const HWND inicio = EsperarInicioDeSesion();
  ASSERT_TRUE(inicio) << "the old Quenvaro.exe started; " << Estrecho(traza.Texto());
  EXPECT_TRUE(instalador.Termino(PlazoDeEspera()));
  EXPECT_EQ(instalador.Salida(), 0u);
  EXPECT_TRUE(Descargado());
  EsperarInstalacionIntacta();
  TerminarProcesoDe(inicio);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ArchivoMaloDelPrograma,
    testing::Values(
        ArchivoMalo{"digesto_del_archivo", L"", "no es un 7z", true, L"el archivo descargado no coincide con el manifiesto"},
        ArchivoMalo{"no_es_7z", L"", "no es un 7z", false, L"el archivo Quenvaro.exe.7z no se pudo leer"},
        ArchivoMalo{"carpeta", L"carpeta", "", false, L"el archivo Quenvaro.exe.7z guarda un nombre no válido"},
        ArchivoMalo{"punto_punto", L"punto-punto", "", false, L"el archivo Quenvaro.exe.7z guarda un nombre no válido"},
        ArchivoMalo{"varios", L"varios", "", false, L"el archivo Quenvaro.exe.7z no contiene solo Quenvaro.exe"},
        ArchivoMalo{"otro_nombre", L"otro-nombre", "", false, L"el archivo Quenvaro.exe.7z no contiene solo Quenvaro.exe"},
        // Its other file's line of the listing is no entry's: the archive is not read at all.
        ArchivoMalo{"fecha_lejana", L"fecha-lejana", "", false, L"el archivo Quenvaro.exe.7z no se pudo leer"},
        ArchivoMalo{"barra_invertida", L"barra-invertida", "", false, L"el archivo Quenvaro.exe.7z guarda un nombre no válido"},
        ArchivoMalo{"unidad", L"unidad", "", false, L"el archivo Quenvaro.exe.7z guarda un nombre no válido"},
        ArchivoMalo{"control", L"control", "", false, L"el archivo Quenvaro.exe.7z guarda un nombre no válido"}),
    [](const testing::TestParamInfo<ArchivoMalo>& i) { return std::string(i.param.caso); });

// A newer program stored read-only in its archive is installed writable, so that the next
// update can replace it.
TEST_F(Actualizacion, AReadOnlyProgramInItsArchiveIsInstalledWritable) {
  ASSERT_NO_FATAL_FAILURE(InstalarVersionNueva(L"solo-lectura"));
  EXPECT_EQ(GetFileAttributesW(Instalado(L"Quenvaro.exe").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path()), 0)
      << "the setup's program back for the next cases";
}

// A repair with the setup over an updated install, while the decoder is held for writing by
// another program (an antivirus): it fails, says why and leaves the updated program whole; once
// the decoder is free the repair brings back the setup's own program.
TEST_F(Actualizacion, ARepairWhoseDecoderIsHeldFailsAndLeavesTheUpdatedProgramWhole) {
  ASSERT_NO_FATAL_FAILURE(InstalarVersionNueva(L"valido"));
  const std::wstring nuevo = CalcularSHA256(ProgramaNuevo());
  {
    HANDLE retenido = CreateFileW(Instalado(L"7zdec.dll").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  0, nullptr);
    ASSERT_NE(retenido, INVALID_HANDLE_VALUE);
    TrazaCapturada traza;
    const long salida = EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path());
    CloseHandle(retenido);
    EXPECT_EQ(salida, 1) << "the repair fails";
    EXPECT_TRUE(traza.Incluye(L"InstalarSilencioso — Error al descomprimir Quenvaro.exe: no se pudo abrir el desempacador "
                              L"7zdec.dll"))
        << Estrecho(traza.Texto());
    ASSERT_TRUE(ExisteArchivo(Instalado(L"Quenvaro.exe"))) << "the installed program is still there";
    EXPECT_EQ(CalcularSHA256(Instalado(L"Quenvaro.exe")), nuevo) << "and whole";
    EXPECT_EQ(VersionInstalada(), version_ + 1) << "with its row";
    EXPECT_FALSE(ExisteArchivo(Instalado(L".preparacion_instalacion")));
  }
  EXPECT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path()), 0);
  EXPECT_EQ(CalcularSHA256(Instalado(L"Quenvaro.exe")), CalcularSHA256(Build(L"Quenvaro.exe")));
  EXPECT_EQ(VersionInstalada(), version_);
}

// Once ana's groups Operación and Administración are drawn.
void CapturarDock(Quenvaro& q, const std::wstring& nombre) {
  EXPECT_TRUE(EsperarOContar([&] {
    return MuestraColor(q.Dock(), RGB(0x1F, 0x6F, 0xEB)) && MuestraColor(q.Dock(), RGB(0x2D, 0xA4, 0x4E));
  }, "the dock's groups Operación and Administración")) << "the dock shows the user's modules";
  GuardarCaptura(q.Dock(), nombre);
}

void Salir(Quenvaro& q) {
  q.Salir();
  ASSERT_TRUE(q.Responder(IDYES, PlazoDeEspera())) << "the exit question";
  ASSERT_TRUE(q.Termino(PlazoDeEspera()));
}

// Through the shortcut, a sign-in that reaches the dock with no hand-over; then the user leaves.
void HastaElDock(Quenvaro& q, const std::wstring& nombre) {
  ASSERT_TRUE(AbrirAccesoDirecto());
  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera()));
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "the dock, with no hand-over";
  CapturarDock(q, nombre);
  Salir(q);
}

// A launcher version whose update fails, through the built programs as the shortcut starts
// them: the sign-in hands over once, the installer tells why and starts the installed program,
// which reaches the dock; later sign-ins of the day reach the dock with no hand-over and no
// download; a catalogue naming another version hands over again.
struct LanzadorQueFalla {
  const char* caso;
  bool otraVersion;  // the manifest names the installed version instead of the catalogue's
  const wchar_t* motivo;
};

class ActualizacionDelLanzadorQueFalla : public Actualizacion, public testing::WithParamInterface<LanzadorQueFalla> {
 protected:
  std::wstring Motivo(int version) const {
    return GetParam().otraVersion ? L"la versión publicada no es la del catálogo (" + std::to_wstring(version) + L")"
                                  : std::wstring(GetParam().motivo);
  }
  // Signing in through the shortcut hands over; the installer's box tells why (screenshot
  // <nombre>) and, once answered, the installed program's sign-in shows again.
  void EntregaQueFalla(Quenvaro& q, int version, const std::wstring& nombre) {
    ASSERT_TRUE(AbrirAccesoDirecto());
    ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the sign-in";
    ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
    ASSERT_TRUE(q.Termino(PlazoDeEspera())) << "the launcher hands over to the installer";
    const HWND aviso = EsperarAvisoDelInstalador();
    ASSERT_TRUE(aviso) << "the installer tells why";
    EXPECT_EQ(TextoDeAviso(aviso), L"Error actualizando control 1 (Quenvaro.exe): " + Motivo(version) +
                                       L"\r\n\r\nQuenvaro se iniciará con la versión instalada.");
    GuardarCaptura(aviso, nombre);
    Aceptar(aviso);
    ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the installed program starts";
  }
};

TEST_P(ActualizacionDelLanzadorQueFalla, IsToldOnceAndLaterSignInsOfTheDayGoOnWithTheInstalledOne) {
  // A failure or a hand-over another case left remembered would hide this one's.
  OlvidarActualizacionDelLanzador();
  const std::wstring caso = Utf8ATexto(GetParam().caso);
  const std::wstring sha = sha_;
  PublicarFallo(version_ + 1, GetParam().otraVersion);
  TrazaCapturada traza;
  Quenvaro q;
  ASSERT_NO_FATAL_FAILURE(EntregaQueFalla(q, version_ + 1, L"lanzador_que_falla_" + caso + L"_aviso"));
  const size_t descargas = Descargas();
  EXPECT_EQ(descargas, GetParam().otraVersion ? 0u : 1u) << "a manifest of another version downloads nothing";
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "the installed launcher reaches the dock";
  EXPECT_TRUE(EsperarOContar([&] {
    return traza.Incluye(L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                         std::to_wstring(version_ + 1) + L" falló hoy");
  }, "the trace line of the sign-in that did not hand over"))
      << "the sign-in's trace says why it did not hand over; " << Estrecho(traza.Texto());
  CapturarDock(q, L"lanzador_que_falla_" + caso + L"_dock");
  EXPECT_EQ(CalcularSHA256(Instalado(L"Quenvaro.exe")), sha);
  EXPECT_EQ(VersionInstalada(), version_);
  ASSERT_NO_FATAL_FAILURE(Salir(q));

  ASSERT_NO_FATAL_FAILURE(HastaElDock(q, L"lanzador_que_falla_" + caso + L"_otra_vez"));
  EXPECT_EQ(Descargas(), descargas) << "nothing is downloaded again for the same failure";

  PublicarFallo(version_ + 2, GetParam().otraVersion);
  ASSERT_NO_FATAL_FAILURE(EntregaQueFalla(q, version_ + 2, L"lanzador_que_falla_" + caso + L"_otra_version"));
  PostMessageW(FindWindowW(nullptr, L"Iniciar sesión en Quenvaro"), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(q.Termino(PlazoDeEspera()));
  EsperarInstalacionIntacta();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ActualizacionDelLanzadorQueFalla,
    testing::Values(LanzadorQueFalla{"version_del_manifiesto", true, L""},
                    LanzadorQueFalla{"digesto_del_archivo", false, L"el archivo descargado no coincide con el manifiesto"}),
    [](const testing::TestParamInfo<LanzadorQueFalla>& i) { return std::string(i.param.caso); });

constexpr wchar_t kSigueInstalada[] =
    L"\r\n\r\nQuenvaro seguirá con la versión instalada. Lo intentará de nuevo mañana o cuando haya una versión más "
    L"nueva.";

// The launcher's own box about its update, once it shows.
HWND EsperarAvisoDelLanzador() { return EsperarVentanaDe(L"Actualización de Quenvaro", L"Quenvaro.exe"); }

// A start through the shortcut that does not hand over: the launcher's one box (screenshot
// <nombre>), answered, then its dock.
void AvisoYDock(Quenvaro& q, const std::wstring& esperado, const std::wstring& nombre, const TrazaCapturada& traza) {
  ASSERT_TRUE(AbrirAccesoDirecto());
  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the sign-in";
  ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
  const HWND aviso = EsperarAvisoDelLanzador();
  ASSERT_TRUE(aviso) << "the sign-in tells it; " << Estrecho(traza.Texto());
  EXPECT_EQ(TextoDeAviso(aviso), esperado);
  GuardarCaptura(aviso, nombre + L"_aviso");
  Aceptar(aviso);
  ASSERT_TRUE(q.EsperarFinDelInicio()) << "this sign-in goes on to the dock; " << Estrecho(traza.Texto());
  CapturarDock(q, nombre + L"_dock");
  ASSERT_NO_FATAL_FAILURE(Salir(q));
}

// Every way out of an update ends at the dock, through the built programs as the shortcut
// starts them: the sign-in hands over, the installer cannot bring the launcher up to date for
// the case's reason, tells it once in a box (holding the installed program until it is
// answered) and starts the installed program with its switch, whose sign-in reaches the dock
// with nothing downloaded again. The next start does not hand over again: a failure remembered
// goes on without a word, and one the installer could not remember is told once by the
// launcher, whose memory of the hand-over outlives the installer's switch. (A memory that cannot
// be written at all keeps the launcher from handing over: test_login_catalogo.)
enum class Camino {
  DecodificadorRetenido,    // "7zdec.dll" of another build, held open by another program
  ProgramaQueNoTermina,     // a Quenvaro.exe of the install folder that nobody may end
  CatalogoSoloDelLanzador,  // a catalogue that the launcher reads and the installer cannot
};

struct Salida {
  const char* caso;
  Camino camino;
  const wchar_t* aviso;  // the box's text before how the installed program goes on
  bool recordada;        // the failure is remembered for the day
};

class SalidaDeLaActualizacion : public Actualizacion, public testing::WithParamInterface<Salida> {
 protected:
  void TearDown() override {
    Soltar();
    Actualizacion::TearDown();
  }

  // The case's fault, in place before the sign-in.
  void Armar(int version) {
    switch (GetParam().camino) {
      case Camino::DecodificadorRetenido:
        EscribirArchivo(Instalado(L"7zdec.dll"), "7zdec.dll de otra compilacion");
        decodificador_ = CreateFileW(Instalado(L"7zdec.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(decodificador_, INVALID_HANDLE_VALUE) << "the decoder is held";
        break;
      case Camino::ProgramaQueNoTermina:
        CreateDirectoryW(Instalado(L"modulos").c_str(), nullptr);
        copia_ = std::make_unique<CopiaDePrueba>(Instalado(L"modulos"), L"Quenvaro.exe");
        copia_->IniciarProtegido(L"esperar");
        ASSERT_TRUE(copia_->Vive(0));
        break;
      case Camino::CatalogoSoloDelLanzador:
        // The launcher's one read takes the catalogue; every later read of this run fails.
        Servir(L"/1/l", Cuerpo(Catalogo(version)) + L",\"veces\":1");
        NubeLocal::ArmarFalla(L"/1/l", L"\"tipo\":\"estado\",\"estado\":404");
        catalogo_armado_ = true;
        break;
    }
  }
  // Once the installer has told why, the catalogue reads again for the program it starts.
  void TrasElAviso(int version) {
    if (GetParam().camino == Camino::CatalogoSoloDelLanzador) Servir(L"/1/l", Cuerpo(Catalogo(version)));
  }
  // The fault goes: the decoder is the setup's again and the folder as the install left it.
  void Soltar() {
    if (decodificador_ != INVALID_HANDLE_VALUE) CloseHandle(decodificador_);
    decodificador_ = INVALID_HANDLE_VALUE;
    if (GetParam().camino == Camino::DecodificadorRetenido) {
      CopyFileW(Build(L"7zdec.dll").c_str(), Instalado(L"7zdec.dll").c_str(), FALSE);
    }
    if (copia_) {
      copia_.reset();
      RemoveDirectoryW(Instalado(L"modulos").c_str());
    }
    if (catalogo_armado_) NubeLocal::QuitarFalla(L"/1/l");
    catalogo_armado_ = false;
  }

  HANDLE decodificador_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<CopiaDePrueba> copia_;
  bool catalogo_armado_ = false;
};

TEST_P(SalidaDeLaActualizacion, IsToldOnceReachesTheDockAndTheNextStartDoesNotHandOverAgain) {
  // A failure or a hand-over another case left remembered would hide this one's.
  OlvidarActualizacionDelLanzador();
  const Salida& salida = GetParam();
  const std::wstring caso = L"salida_" + Utf8ATexto(salida.caso);
  const int version = version_ + 1;
  PublicarFallo(version);
  ASSERT_NO_FATAL_FAILURE(Armar(version));
  TrazaCapturada traza;
  Quenvaro q;
  ASSERT_TRUE(AbrirAccesoDirecto());
  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the sign-in";
  ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
  ASSERT_TRUE(q.Termino(PlazoDeEspera())) << "the launcher hands over to the installer";
  const HWND aviso = EsperarAvisoDelInstalador();
  ASSERT_TRUE(aviso) << "the installer tells why; " << Estrecho(traza.Texto());
  EXPECT_EQ(TextoDeAviso(aviso), std::wstring(salida.aviso) + L"\r\n\r\nQuenvaro se iniciará con la versión instalada.");
  GuardarCaptura(aviso, caso + L"_aviso");
  const std::vector<DWORD> creados = ProgramasInstaladosCorriendo();
  ASSERT_EQ(creados.size(), 1u) << "the installed program is created";
  EXPECT_TRUE(Retenido(creados[0])) << "and runs only once the box is answered";
  HANDLE instalador = OpenProcess(SYNCHRONIZE, FALSE, ProcesoDe(aviso));
  ASSERT_TRUE(instalador);
  TrasElAviso(version);
  const size_t descargas = Descargas();
  Aceptar(aviso);
  EXPECT_TRUE(EsperarOContar([&] { return WaitForSingleObject(instalador, 0) == WAIT_OBJECT_0; }, "the installer's end"))
      << "the installer ends: told once";
  CloseHandle(instalador);

  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the installed program starts";
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "its sign-in reaches the dock";
  const std::wstring porque = salida.recordada ? L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                                                     std::to_wstring(version) + L" falló hoy"
                                               : L"RevisarAPP — Sin entregar al instalador: iniciado con /sinactualizar";
  EXPECT_TRUE(EsperarOContar([&] { return traza.Incluye(porque); }, "the trace line of the sign-in that did not hand over"))
      << "its trace says why it did not hand over; " << Estrecho(traza.Texto());
  CapturarDock(q, caso + L"_dock");
  EXPECT_EQ(Descargas(), descargas) << "nothing is downloaded again";
  ASSERT_NO_FATAL_FAILURE(Salir(q));
  Soltar();

  if (salida.recordada) {
    ASSERT_NO_FATAL_FAILURE(HastaElDock(q, caso + L"_siguiente"));
    EXPECT_EQ(Veces(traza.Texto(), porque), 2u) << "the next start goes on with the installed one, remembered";
    EXPECT_EQ(Descargas(), descargas);
  } else {
    ASSERT_NO_FATAL_FAILURE(AvisoYDock(q, L"La actualización de Quenvaro a la versión " + std::to_wstring(version) +
                                              L" no terminó." + kSigueInstalada,
                                       caso + L"_siguiente", traza));
    EXPECT_EQ(Veces(traza.Texto(), L"RevisarAPP — Se inicia el instalador"), 1u)
        << "the next start did not hand over again; " << Estrecho(traza.Texto());
    EXPECT_EQ(Descargas(), descargas);
  }
  EsperarInstalacionIntacta();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SalidaDeLaActualizacion,
    testing::Values(Salida{"decodificador_retenido", Camino::DecodificadorRetenido, L"Error al copiar 7zdec.dll", true},
                    Salida{"programa_que_no_termina", Camino::ProgramaQueNoTermina,
                           L"No se pudo cerrar Quenvaro.exe para actualizarlo.", true},
                    Salida{"catalogo_solo_del_lanzador", Camino::CatalogoSoloDelLanzador,
                           L"No se pudo leer el catálogo de almacen.quenvaro.test.", false}),
    [](const testing::TestParamInfo<Salida>& i) { return std::string(i.param.caso); });

// Cancel or the close box while the update runs: it stops at its next step, leaves every
// installed file whole and says so once; then the installed program goes on (still open, or
// started) and the installer ends.
struct Cancelacion {
  const char* caso;
  // During the download of a newer program, its pieces this many ms apart; 0: while Quenvaro.exe
  // runs. A pause beyond the deadline is a host gone silent mid-download.
  int pausa;
  bool cierre;  // the close box instead of "Cancelar"
};

class CancelarActualizacion : public Actualizacion, public testing::WithParamInterface<Cancelacion> {};

TEST_P(CancelarActualizacion, StopsItSaysSoAndGoesOnWithTheInstalledProgram) {
  std::unique_ptr<ProgramaIniciado> programa;
  HWND abierto = nullptr;
  const bool descargando = GetParam().pausa > 0;
  if (descargando) {
    // A slow archive whose bytes the manifest names, so that the download would verify.
    constexpr int kLargo = 2 << 20;
    std::vector<char> patron(kLargo);
    for (int i = 0; i < kLargo; ++i) patron[i] = static_cast<char>(NubeLocal::BytePatron(i));
    PublicarVersionNueva(DatosDe(patron), kOtroDigesto,
                         L"\"tipo\":\"lento\",\"largo\":" + std::to_wstring(kLargo) +
                             L",\"pieza\":16384,\"pausa\":" + std::to_wstring(GetParam().pausa));
  } else {
    programa = std::make_unique<ProgramaIniciado>(Linea(Instalado(L"Quenvaro.exe")), Instalacion());
    abierto = EsperarInicioDeSesion();
    ASSERT_TRUE(abierto) << "the running Quenvaro.exe the update waits for";
  }
  ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
  const HWND ventana = EsperarVentana(kActualizando, [&](DWORD id) { return id == instalador.Id(); });
  ASSERT_TRUE(ventana) << "the update's window";
  if (descargando) {
    ASSERT_TRUE(EsperarOContar([&] { return Descargado(); }, "the download's start")) << "the download began";
  }
  GuardarCaptura(ventana, std::wstring(L"actualizacion_cancelar_") + Utf8ATexto(GetParam().caso));
  if (GetParam().cierre) {
    PostMessageW(ventana, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    POINT p{431 + 58, 301 + 15};
    HWND hija = ChildWindowFromPointEx(ventana, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    ASSERT_TRUE(hija && hija != ventana) << "the Cancel button";
    MapWindowPoints(ventana, hija, &p, 1);
    PostMessageW(hija, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(hija, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  const ULONGLONG pulsado = GetTickCount64();
  const HWND aviso = EsperarAvisoDelInstalador();
  ASSERT_TRUE(aviso) << "the cancel is told";
  // Not at the silent host's deadline: the window answered the click and the wait ended then.
  EXPECT_LT(GetTickCount64() - pulsado, kPlazoRedMs / 2);
  EXPECT_EQ(TextoDeAviso(aviso), L"Se canceló la actualización de Quenvaro.\r\n\r\n" +
                                     std::wstring(programa ? L"Quenvaro sigue abierto con la versión instalada."
                                                           : L"Quenvaro se iniciará con la versión instalada."));
  GuardarCaptura(aviso, std::wstring(L"actualizacion_cancelar_") + Utf8ATexto(GetParam().caso) + L"_aviso");
  Aceptar(aviso);
  ASSERT_TRUE(instalador.Termino(PlazoDeEspera())) << "the installer ends";
  EXPECT_EQ(instalador.Salida(), 0u) << "without a fault";
  EsperarInstalacionIntacta();
  if (programa) {
    EXPECT_TRUE(programa->Vive()) << "the running program was not ended";
    EXPECT_EQ(ProgramasInstaladosCorriendo(), std::vector<DWORD>{programa->Id()}) << "no second copy is started";
  } else {
    const HWND inicio = EsperarInicioDeSesion();
    EXPECT_TRUE(inicio) << "the installed program starts";
    if (inicio) TerminarProcesoDe(inicio);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, CancelarActualizacion,
                         testing::Values(Cancelacion{"esperando_cierre", 0, false},
                                         Cancelacion{"esperando_cierre_cuadro_cerrar", 0, true},
                                         Cancelacion{"descargando", 100, false},
                                         Cancelacion{"descarga_detenida", 60000, false}),
                         [](const testing::TestParamInfo<Cancelacion>& i) { return std::string(i.param.caso); });

// After its time-out the update ends every Quenvaro.exe of the install folder, and only those.
TEST_F(Actualizacion, OnlyTheProgramsOfTheInstallFolderAreEndedAllOfThem) {
  const int catalogo = Servir(L"/1/l", Cuerpo(Catalogo(version_)));
  // Started first, so that a walk that ends the first process of the name meets it first.
  CarpetaTemporal otra;
  CopiaDePrueba ajena(otra.Ruta(), L"Quenvaro.exe");
  const size_t pAjena = ajena.Iniciar(L"esperar");
  CreateDirectoryW(Instalado(L"modulos").c_str(), nullptr);
  CopiaDePrueba debajo(Instalado(L"modulos"), L"Quenvaro.exe");
  const size_t pDebajo = debajo.Iniciar(L"esperar");
  ProgramaIniciado programa(Linea(Instalado(L"Quenvaro.exe")), Instalacion());
  ASSERT_TRUE(EsperarInicioDeSesion()) << "the running Quenvaro.exe";

  ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
  const HWND esperando = EsperarVentana(kActualizando, [&](DWORD id) { return id == instalador.Id(); });
  if (esperando) GuardarCaptura(esperando, L"actualizacion_esperando_cierre");
  EXPECT_TRUE(programa.Termino(PlazoDeEspera())) << "the installed program is ended after the wait";
  EXPECT_TRUE(EsperarOContar([&] { return !debajo.Vive(pDebajo); }, "the end of the Quenvaro.exe under modulos"));
  EXPECT_EQ(debajo.Salida(pDebajo, 0), 0u) << "every Quenvaro.exe of the install folder is ended";
  const HWND inicio = EsperarInicioDeSesion(programa.Id());
  EXPECT_TRUE(inicio) << "the installer started the program again";
  EXPECT_TRUE(instalador.Termino(PlazoDeEspera()));
  EXPECT_TRUE(ajena.Vive(pAjena)) << "a Quenvaro.exe elsewhere on the machine is not ours to end";
  EXPECT_EQ(NubeLocal::VecesServida(catalogo), 1u) << "the update read the test's catalogue";
  if (inicio) TerminarProcesoDe(inicio);
  RemoveDirectoryW(Instalado(L"modulos").c_str());
}

// The decoder and the engine of the install folder, changed by anyone who can write there, are
// replaced from the installer's payload before the update runs the one or loads the other: a
// newer program, unpacked with the decoder, is installed and started.
TEST_F(Actualizacion, AChangedDecoderOrEngineIsReplacedFromThePayloadBeforeUse) {
  for (const wchar_t* archivo : {L"7zdec.dll", L"base.dll"}) EscribirArchivo(Instalado(archivo), "cambiado");
  ASSERT_NO_FATAL_FAILURE(InstalarVersionNueva(L"valido"));
  for (const wchar_t* archivo : {L"7zdec.dll", L"base.dll"}) {
    EXPECT_EQ(CalcularSHA256(Instalado(archivo)), CalcularSHA256(Build(archivo))) << Estrecho(archivo);
  }
  EXPECT_FALSE(ExisteArchivo(Instalado(L".preparacion_instalador")));
  ASSERT_EQ(EjecutarYEsperar(L"\"" + Build(L"Quenvaro_Setup.exe") + L"\" /S", App::Path()), 0)
      << "the setup's program back for the next cases";
}

// A setup program started from a folder that holds some "base.dll" and "7zdec.dll", marked copies
// that leave a mark when the one is loaded or the other run, installs in its window to the end
// (its installed copy starts the program) and loads neither: it runs the decoder and loads the
// engine of the install folder, which it writes there again.
TEST_F(Actualizacion, ASetupBesideSomeBaseDllInstallsAndLoadsNeither) {
  for (const wchar_t* archivo : {L"7zdec.dll", L"base.dll", L"Quenvaro.exe"}) {
    ASSERT_TRUE(DeleteFileW(Instalado(archivo).c_str())) << Estrecho(archivo);
  }
  CarpetaTemporal descargas;
  ASSERT_TRUE(CopyFileW(Build(L"Quenvaro_Setup.exe").c_str(), (descargas / L"Quenvaro_Setup.exe").c_str(), FALSE));
  for (const wchar_t* archivo : {L"base.dll", L"7zdec.dll"}) {
    ASSERT_TRUE(CopyFileW(Build(L"testdata\\plantadas\\" + std::wstring(archivo)).c_str(),
                          (descargas / archivo).c_str(), FALSE))
        << Estrecho(archivo);
  }
  TrazaCapturada traza;
  ProgramaIniciado setup(Linea(descargas / L"Quenvaro_Setup.exe"), descargas.Ruta());
  HWND ventana = nullptr;
  std::wstring titulo;
  EsperarOContar([&] {
    for (const wchar_t* t : {L"Instalando Quenvaro", kActualizando}) {
      const std::vector<HWND> halladas =
          VentanasVisibles([&](HWND v) { return TituloYProceso(v, t, [&](DWORD id) { return id == setup.Id(); }); });
      if (!halladas.empty()) {
        ventana = halladas.front();
        titulo = t;
        return true;
      }
    }
    return false;
  }, "the setup's window");
  ASSERT_TRUE(ventana) << "the setup's window";
  GuardarCaptura(ventana, L"actualizacion_setup_junto_a_base_dll");
  ASSERT_EQ(titulo, L"Instalando Quenvaro") << "install mode";

  // "Instalar en este computador".
  ClicEn(ventana, 333, 228);
  ASSERT_TRUE(setup.Termino(PlazoDeEspera())) << "the setup ends once its installed copy runs; " << Estrecho(traza.Texto());
  for (const wchar_t* archivo : {L"base.dll", L"7zdec.dll"}) {
    EXPECT_FALSE(ExisteRuta(descargas / (std::wstring(archivo) + L".cargada"))) << "the setup used " << Estrecho(archivo);
  }
  const HWND inicio = EsperarInicioDeSesion();
  ASSERT_TRUE(inicio) << "the installed copy started the program";
  TerminarProcesoDe(inicio);
  for (const wchar_t* archivo : {L"base.dll", L"7zdec.dll"}) {
    EXPECT_EQ(CalcularSHA256(Instalado(archivo)), CalcularSHA256(Build(archivo))) << "the install's own " << Estrecho(archivo);
  }
}

// A hand-over to the installer that does not come back never keeps the user from the dock:
// through the built programs as the shortcut starts them, the first sign-in after the failure
// reaches the dock with one box, and the next start of the day reaches it with none and without
// handing over again. What the launcher's own memory covers holds too for an installer that
// runs as another Windows account, which cannot be had here.

// The installer's window while it runs from the install folder.
HWND EsperarVentanaDelInstalador() { return EsperarVentanaDe(kActualizando, L"Instalador.exe"); }

// The catalogue of a newer launcher that also lists "virtual.dll" (at the installed version),
// before the launcher or, as the cloud lists it, after it.
std::wstring CatalogoConVirtual(int version, bool virtualPrimero) {
  const std::wstring lanzador = L"{\"i\":1,\"v\":" + std::to_wstring(version) + L"}";
  const std::wstring virtual_ = L"{\"i\":" + std::to_wstring(NubeLocal::kIdVirtual) + L",\"v\":1}";
  return L"{\"m\":\"Nueva versión de Quenvaro\",\"c\":[" + (virtualPrimero ? virtual_ + L"," + lanzador : lanzador + L"," + virtual_) +
         L"],\"e\":1}";
}

class EntregaQueNoVuelve : public Actualizacion {
 protected:
  void SetUp() override {
    Actualizacion::SetUp();
    // A failure or a hand-over another case left remembered would hide this one's.
    OlvidarActualizacionDelLanzador();
  }
  void TearDown() override {
    SoltarAlInstalador();
    if (retenido_ != INVALID_HANDLE_VALUE) CloseHandle(retenido_);
    OlvidarActualizacionDelLanzador();
    Actualizacion::TearDown();
  }

  // A Quenvaro.exe of the install folder that the installer started by the sign-in waits for,
  // so that the case acts while it waits.
  void RetenerAlInstalador() {
    CreateDirectoryW(Instalado(L"modulos").c_str(), nullptr);
    copia_ = std::make_unique<CopiaDePrueba>(Instalado(L"modulos"), L"Quenvaro.exe");
    copia_->Iniciar(L"esperar");
  }
  // It ends: the installer goes on.
  void SoltarAlInstalador() {
    if (!copia_) return;
    copia_.reset();
    RemoveDirectoryW(Instalado(L"modulos").c_str());
  }
  // Signs in through the shortcut as ana; the launcher hands over to the installer, whose window
  // shows (it waits for the Quenvaro.exe that RetenerAlInstalador started).
  void EntregarAlInstalador(Quenvaro& q, HWND& ventana) {
    ASSERT_TRUE(AbrirAccesoDirecto());
    ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the sign-in";
    ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
    ASSERT_TRUE(q.Termino(PlazoDeEspera())) << "the launcher hands over to the installer";
    ventana = EsperarVentanaDelInstalador();
    ASSERT_TRUE(ventana) << "the installer's window, waiting for the launcher's end";
  }
  std::unique_ptr<CopiaDePrueba> copia_;
  HANDLE retenido_ = INVALID_HANDLE_VALUE;
};

// An installer that ends at once without updating: ended in the Task Manager while it waits
// (as a crash or a power cut would end it), it says nothing and starts nothing.
TEST_F(EntregaQueNoVuelve, AnInstallerThatEndsWithoutAWordIsToldOnceAtTheNextSignIn) {
  const int version = version_ + 1;
  Servir(L"/1/l", Cuerpo(Catalogo(version)));
  RetenerAlInstalador();
  TrazaCapturada traza;
  Quenvaro q;
  HWND ventana = nullptr;
  ASSERT_NO_FATAL_FAILURE(EntregarAlInstalador(q, ventana));
  GuardarCaptura(ventana, L"entrega_terminada_instalador");
  TerminarProcesoDe(ventana);
  SoltarAlInstalador();

  ASSERT_NO_FATAL_FAILURE(AvisoYDock(q, L"La actualización de Quenvaro a la versión " + std::to_wstring(version) +
                                            L" no terminó." + kSigueInstalada,
                                     L"entrega_terminada", traza));
  ASSERT_NO_FATAL_FAILURE(HastaElDock(q, L"entrega_terminada_siguiente"));
  const std::wstring t = traza.Texto();
  EXPECT_EQ(Veces(t, L"RevisarAPP — Sin entregar al instalador: la entrega de hoy a la versión " +
                         std::to_wstring(version) + L" no volvió"),
            1u)
      << "told once; " << Estrecho(t);
  EXPECT_EQ(Veces(t, L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                         std::to_wstring(version) + L" falló hoy"),
            1u)
      << "the next start goes on without a word; " << Estrecho(t);
  EsperarInstalacionIntacta();
}

// A component that another program holds past the installer's wait (an antivirus that keeps
// "virtual.dll"): the digest of the component check raises. The installer tells it once, in a
// box in front of its own window that names the file and the error, and starts the installed
// program, which reaches the dock; the next start of the day does too, without a hand-over.
TEST_F(EntregaQueNoVuelve, AComponentThatCannotBeReadIsToldInOneBoxAndTheDockShows) {
  const int version = version_ + 1;
  TrazaCapturada traza;
  // The installed copy brings in the host's catalogue, as it does after an install in its
  // window: "virtual.dll" gets its row.
  {
    ProgramaIniciado instalador(Linea(Instalado(L"Instalador.exe")), Instalacion());
    const HWND inicio = EsperarInicioDeSesion();
    ASSERT_TRUE(inicio) << "the installed program started; " << Estrecho(traza.Texto());
    EXPECT_TRUE(instalador.Termino(PlazoDeEspera()));
    TerminarProcesoDe(inicio);
  }
  ASSERT_TRUE(!FilaDe(NubeLocal::kIdVirtual).empty()) << Estrecho(traza.Texto());
  Quenvaro q;
  // The launcher reads a catalogue of the new launcher alone: it checks no component before
  // handing over. The installer's lists "virtual.dll" first.
  Servir(L"/1/l", Cuerpo(Catalogo(version)));
  RetenerAlInstalador();
  HWND ventana = nullptr;
  ASSERT_NO_FATAL_FAILURE(EntregarAlInstalador(q, ventana));
  const int catalogo = Servir(L"/1/l", Cuerpo(CatalogoConVirtual(version, true)));
  retenido_ = CreateFileW(Instalado(L"virtual.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(retenido_, INVALID_HANDLE_VALUE) << "virtual.dll is held";
  SoltarAlInstalador();

  const HWND aviso = EsperarAvisoDelInstalador();
  ASSERT_TRUE(aviso) << "the installer tells why; " << Estrecho(traza.Texto());
  const std::wstring texto = TextoDeAviso(aviso);
  const std::wstring inicio = L"Error actualizando Quenvaro: error 75 (Path/File access error) en \"";
  const std::wstring fin = L"\".\r\n\r\nQuenvaro se iniciará con la versión instalada.";
  ASSERT_TRUE(texto.starts_with(inicio) && texto.ends_with(fin)) << Estrecho(texto);
  EXPECT_TRUE(MismaRuta(texto.substr(inicio.size(), texto.size() - inicio.size() - fin.size()), Instalado(L"virtual.dll")))
      << Estrecho(texto);
  EXPECT_EQ(GetWindow(aviso, GW_OWNER), ventana) << "the box belongs to the installer's window";
  EXPECT_EQ(GetForegroundWindow(), aviso) << "and stands in front";
  GuardarCaptura(aviso, L"entrega_componente_retenido_aviso");
  EXPECT_EQ(NubeLocal::VecesServida(catalogo), 1u) << "the installer read the catalogue that lists virtual.dll first";
  CloseHandle(retenido_);
  retenido_ = INVALID_HANDLE_VALUE;
  Servir(L"/1/l", Cuerpo(CatalogoConVirtual(version, false)));
  Aceptar(aviso);

  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the installed program starts";
  ASSERT_TRUE(q.IniciarSesion(L"ana", L"ana123")) << "its sign-in reaches the dock; " << Estrecho(traza.Texto());
  CapturarDock(q, L"entrega_componente_retenido_dock");
  ASSERT_NO_FATAL_FAILURE(Salir(q));
  ASSERT_NO_FATAL_FAILURE(HastaElDock(q, L"entrega_componente_retenido_siguiente"));
  EXPECT_EQ(Veces(traza.Texto(), L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                                     std::to_wstring(version) + L" falló hoy"),
            2u)
      << "remembered: neither start hands over; " << Estrecho(traza.Texto());
  EsperarInstalacionIntacta();
}

// An installer copy that cannot be started: taken away, or replaced by a damaged file, as an
// antivirus may leave it. No retry mends that: the box says to install Quenvaro again. No road of the programs leaves it so, and the prompt for
// administrator rights that a user declines does not exist under Wine (it runs the program):
// the case does to the file what that other program would, and puts it back at its end.
enum class Instalador { Falta, NoEsPrograma };

struct SinInstalador {
  const char* caso;
  Instalador estado;
  const wchar_t* motivo;  // why the box says it could not start
};

class InstaladorQueNoInicia : public EntregaQueNoVuelve, public testing::WithParamInterface<SinInstalador> {
 protected:
  void SetUp() override {
    EntregaQueNoVuelve::SetUp();
    ASSERT_TRUE(MoveFileExW(Instalado(L"Instalador.exe").c_str(), Instalado(L"Instalador.apartado").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    if (GetParam().estado == Instalador::NoEsPrograma) EscribirArchivo(Instalado(L"Instalador.exe"), "no es un programa");
  }
  void TearDown() override {
    DeleteFileW(Instalado(L"Instalador.exe").c_str());
    MoveFileExW(Instalado(L"Instalador.apartado").c_str(), Instalado(L"Instalador.exe").c_str(), MOVEFILE_REPLACE_EXISTING);
    EntregaQueNoVuelve::TearDown();
  }
};

TEST_P(InstaladorQueNoInicia, IsToldWhyOnceAndTheSignInGoesOnToTheDock) {
  const int version = version_ + 1;
  Servir(L"/1/l", Cuerpo(Catalogo(version)));
  TrazaCapturada traza;
  Quenvaro q;
  ASSERT_TRUE(AbrirAccesoDirecto());
  ASSERT_TRUE(q.Adoptar(Instalacion(), PlazoDeEspera())) << "the sign-in";
  ASSERT_TRUE(q.Entrar(L"ana", L"ana123"));
  const HWND aviso = EsperarAvisoDelLanzador();
  ASSERT_TRUE(aviso) << "the sign-in tells why; " << Estrecho(traza.Texto());
  const std::wstring texto = TextoDeAviso(aviso);
  const std::wstring inicio = L"Hay una versión nueva de Quenvaro (" + std::to_wstring(version) +
                              L"), pero no se pudo iniciar su actualizador \"";
  const std::wstring fin = L"\": " + std::wstring(GetParam().motivo) +
                           L".\r\n\r\nQuenvaro seguirá con la versión instalada. Instale Quenvaro de nuevo con su "
                           L"instalador (Quenvaro_Setup).";
  ASSERT_TRUE(texto.starts_with(inicio) && texto.ends_with(fin)) << Estrecho(texto);
  EXPECT_TRUE(MismaRuta(texto.substr(inicio.size(), texto.size() - inicio.size() - fin.size()), Instalado(L"Instalador.exe")))
      << Estrecho(texto);
  const HWND dueno = GetWindow(aviso, GW_OWNER);
  EXPECT_EQ(dueno, q.EsperarTitulo(kInicioDeSesion, 0)) << "the box belongs to the sign-in";
  EXPECT_TRUE(IsWindowVisible(dueno));
  EXPECT_EQ(GetForegroundWindow(), aviso) << "and stands in front";
  const std::wstring caso = L"entrega_sin_instalador_" + Utf8ATexto(GetParam().caso);
  GuardarCaptura(aviso, caso + L"_aviso");
  Aceptar(aviso);
  ASSERT_TRUE(q.EsperarFinDelInicio()) << "this sign-in goes on to the dock; " << Estrecho(traza.Texto());
  CapturarDock(q, caso + L"_dock");
  ASSERT_NO_FATAL_FAILURE(Salir(q));

  ASSERT_NO_FATAL_FAILURE(HastaElDock(q, caso + L"_siguiente"));
  const std::wstring t = traza.Texto();
  EXPECT_EQ(Veces(t, L"RevisarAPP — No se pudo iniciar el instalador"), 1u) << "told once; " << Estrecho(t);
  EXPECT_EQ(Veces(t, L"RevisarAPP — Sin entregar al instalador: la actualización a la versión " +
                         std::to_wstring(version) + L" falló hoy"),
            1u)
      << "remembered for the day; " << Estrecho(t);
  EsperarInstalacionIntacta();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, InstaladorQueNoInicia,
    testing::Values(SinInstalador{"falta", Instalador::Falta, L"el archivo no existe"},
                    SinInstalador{"no_es_programa", Instalador::NoEsPrograma, L"el archivo no es un programa válido"}),
    [](const testing::TestParamInfo<SinInstalador>& i) { return std::string(i.param.caso); });

}  // namespace
