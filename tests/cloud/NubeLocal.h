#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What tests need to know about and do to the local cloud (tests/cloud), which the CTest
// fixture "nube" starts. A test's faults reach only its own programs; the request log is read
// per path, so a test that reads it uses paths of its own.
namespace NubeLocal {

inline constexpr wchar_t kPasarela[] = L"pasarela.quenvaro.test";
inline constexpr wchar_t kActualizaciones[] = L"actualizaciones.quenvaro.test";
// Used only by the proxy tests, so the proxy's log shows only their connections to it, and as
// the update host of the installer's end-to-end update test, whose faults are armed for it alone.
inline constexpr wchar_t kAlmacen[] = L"almacen.quenvaro.test";
inline constexpr wchar_t kControl[] = L"control.quenvaro.test";
inline constexpr wchar_t kPortal[] = L"portal.quenvaro.test";
// Signed by an authority that nobody trusts.
inline constexpr wchar_t kAjeno[] = L"ajeno.quenvaro.test";
// Accepts connections and never answers (tests/cloud/mudo).
inline constexpr wchar_t kMudo[] = L"mudo.quenvaro.test";
inline constexpr wchar_t kProxy[] = L"127.88.0.1:3128";
inline constexpr wchar_t kPac[] = L"http://pac.quenvaro.test:8080/proxy.pac";
inline constexpr wchar_t kPacDirecto[] = L"http://pac.quenvaro.test:8080/directo.pac";
// A PAC script on the silent host: its download never gets an answer.
inline constexpr wchar_t kPacMudo[] = L"http://mudo.quenvaro.test:443/proxy.pac";

// The catalogue of app 1 lists the build's launcher and "virtual.dll" (component kIdVirtual) at
// the versions the installer records for them (tests/cloud/nube/programas.py).
inline constexpr int32_t kVersionPrograma = QUENVARO_VERSION_PROGRAMA;
inline constexpr int32_t kIdVirtual = 5990;
inline constexpr int32_t kVersionVirtual = QUENVARO_VERSION_VIRTUAL;

// The owner of this test's run, which the harness names (QUENVARO_DUENO, "<process id>-<start
// time>", see tests/harness/ejecucion): what the cloud does for a test reaches only the programs
// of its run. "" outside the harness.
std::wstring DuenoDeLaPrueba();
// The JSON member that names that owner, with its comma (L"\"dueno\":\"P\","); "" outside the harness.
std::wstring MiembroDelDueno();

// Serves a fault on Ruta (any host, or only the one a member "host" names) to the programs of
// this test's run alone (this program and what it starts), until it is removed or the run
// ends; other tests may fault the same path at the same time. Miembros: further JSON members of
// the fault, for example L"\"tipo\":\"corte\",\"largo\":1000" (see tests/cloud/nube/control.py).
// Returns the fault's number, for VecesServida.
int ArmarFalla(const std::wstring& ruta, const std::wstring& miembros);
void QuitarFalla(const std::wstring& ruta, const std::wstring& host = L"");
// How many requests the cloud answered with that fault. A test whose outcome would be the same
// without its fault shows this way that the fault reached its program.
size_t VecesServida(int falla);
// How many requests a "demora" fault let through once their pause had ended: the program's wait
// on such a request is over from then (its answer is on its way).
size_t DemorasCumplidas(int falla);

// A fault on Ruta (any host) armed while this lives, as ArmarFalla arms it.
class FallaArmada {
 public:
  FallaArmada(std::wstring ruta, const std::wstring& miembros);
  ~FallaArmada();
  FallaArmada(const FallaArmada&) = delete;
  FallaArmada& operator=(const FallaArmada&) = delete;

  // How many requests it answered.
  size_t Veces() const { return VecesServida(numero_); }
  size_t Cumplidas() const { return DemorasCumplidas(numero_); }

 private:
  std::wstring ruta_;
  int numero_;
};

// Makes a user of agency 7 for the gateway's "Login": expira "" never expires. Returns its id,
// the next free test id. The cloud refuses a user name that exists (throws): tests running beside
// each other never share a user, so give each a name of its own (NombreUnico).
// Nivel is the profile level "Perfil" answers ("Admin"): 0 opens no administration window, 2 is a
// plain user's, 4 an administrator's; above 0 "Perfil" also answers the password, as it does for
// the seeded users.
long CrearUsuario(const std::wstring& usuario, const std::wstring& clave, const std::wstring& expira, int nivel = 0);
// The same for internal staff, under an id below 10 that no user of a running test holds; it is
// free again once this test's run has ended. Throws when none is free.
long CrearUsuarioInterno(const std::wstring& usuario, const std::wstring& clave);

// The request log of one path: {"solicitudes": [{"host", "metodo", "ruta", "cabeceras": {...},
// "cuerpo_hex"}, ...]} as JSON text.
std::wstring Registro(const std::wstring& ruta);

// The first of cantidad application ids in a row that the cloud gives no other test: a module
// a test publishes under them meets no other test's, whatever runs beside it.
int32_t IdsPropios(int cantidad);

// Publishes the test work module ModPrueba.exe (tests/modules) at version 1 or 2 under
// application id (its COM library under id + 1); variante names a damaged form (see
// tests/cloud/nube/modulos.py), empty for the module as built. Needs the fixture modpruebanube.
void PublicarModPrueba(int32_t id, int version, const std::wstring& variante = L"");
// The same, also giving user idUsuario the module in the dock; programa names one of the
// copies under another file name ("ModPruebaB.exe", "ModPruebaC.exe", or "Facturación_ñ€ő.exe",
// whose letters the OEM and ANSI code pages lack), empty for ModPrueba.exe.
void PublicarModPruebaPara(int32_t id, int version, long idUsuario, const std::wstring& programa = L"");
// The path of that module's archive on the update host, for faults and the request log.
std::wstring RutaArchivoModPrueba(int32_t id, int version);

// Publishes the demo agency's module id (tests/cloud/nube/demo.py: 20, 21 or 22, as the cloud
// publishes them when it starts) at version, as `scripts/publicar-modulo` does.
void PublicarDemo(int32_t id, int version);

// The byte that the update host's test downloads ("/pruebas/...") carry at position i.
inline unsigned char BytePatron(long long i) { return static_cast<unsigned char>(i % 251); }

// The queries the web portal received from the user with this id, each as its key and value
// pairs in order (see tests/cloud/nube/portal.py).
std::vector<std::vector<std::pair<std::wstring, std::wstring>>> VisitasDelPortal(long usuario);

// The proxy's log (connections it made), read from the cloud's state folder.
std::string RegistroDelProxy();

// The current user's Internet settings that WinHTTP reads (the Connections blob).
enum class ModoProxy { Directo, Explicito, Pac, PacDirecto, PacMudo, AutoDetectar, ExplicitoYPac };
void ConfigurarProxy(ModoProxy modo);
// Removes the settings again (the platform's default then applies).
void QuitarConfiguracionProxy();

// A small disk (a memory file system the cloud mounts, tests/cloud/nube/disco.py) that a test
// makes a program folder on and then fills, so that the program finds its disk full. It goes with
// this object, or with the test's run.
class DiscoPequeno {
 public:
  DiscoPequeno();
  ~DiscoPequeno();
  DiscoPequeno(const DiscoPequeno&) = delete;
  DiscoPequeno& operator=(const DiscoPequeno&) = delete;

  // Its root, as programs under Wine name it.
  const std::wstring& Ruta() const { return ruta_; }
  // Leaves libres bytes free (in whole memory pages) beside what it holds now; what it then has free.
  long long Llenar(long long libres);

 private:
  int numero_;
  std::wstring ruta_;
};

}  // namespace NubeLocal
