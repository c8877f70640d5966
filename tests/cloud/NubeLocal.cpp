/*
 * Drives the local test cloud mostly through its control host. Most helpers build a small JSON
 * body or query by string concatenation, send it with cInternet, throw std::runtime_error on any
 * status but 200, and pick numbers or texts out of the reply by plain text search rather than a
 * parser. Faults, users, ids, publications and disks are all made this way, and some calls carry
 * this run's owner from QUENVARO_DUENO. Proxy settings are instead written straight into the
 * current user's registry as a binary Connections blob. FallaArmada and DiscoPequeno tie a fault
 * or a disk to an object's lifetime and remove it in their destructors.
 */
#include "NubeLocal.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "CarpetaTemporal.h"
#include "Dictionary.h"
#include "Texto.h"
#include "cInternet.h"

namespace {

// Registry key under HKEY_CURRENT_USER whose DefaultConnectionSettings value ConfigurarProxy
// writes and QuitarConfiguracionProxy deletes.
constexpr wchar_t kConexiones[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// Sends one request to the control host: DELETE for that method, and POST with cuerpo for any
// other. Any status but 200 throws, with the method, path, status and reply in the message, so a
// test sees why the cloud refused.
std::wstring Control(const std::wstring& metodo, const std::wstring& ruta, const std::wstring& cuerpo) {
  cInternet c;
  c.Iniciar(NubeLocal::kControl, L"");
  long estado = 0;
  std::wstring r = metodo == L"DELETE" ? c.EnviarDelete(ruta, estado) : c.EnviarPost(ruta, cuerpo, estado);
  if (estado != 200) {
    throw std::runtime_error("la nube local no atendió " + TextoAUtf8(metodo + L" " + ruta) + " (estado " +
                             std::to_string(estado) + "): " + TextoAUtf8(r));
  }
  return r;
}

// The whole number of a member of a control reply, 0 when it has none.
long Numero(const std::wstring& respuesta, const std::wstring& miembro) {
  const size_t p = respuesta.find(L"\"" + miembro + L"\":");
  // The offset skips the quote, name, quote and colon: for miembro "id" and reply {"id":42}, p is
  // 1 and parsing starts at 1 + 2 + 3 = 6, on "42}", which gives 42. A member whose value is not a
  // number makes std::stol throw.
  return p == std::wstring::npos ? 0 : std::stol(respuesta.substr(p + miembro.size() + 3));
}

// A path the cloud is asked for always begins with "/": one without it would never match.
void ComprobarRuta(const std::wstring& ruta) {
  if (ruta.empty() || ruta[0] != L'/') throw std::invalid_argument("una ruta de la nube local empieza por \"/\"");
}

// Makes the user these JSON members describe; its id.
long NuevoUsuario(const std::wstring& miembros) {
  const long id = Numero(Control(L"POST", L"/usuario", L"{" + miembros + L"}"), L"id");
  // A reply with no id, or with 0 or less, throws instead of handing a test an id it cannot use.
  if (id <= 0) throw std::runtime_error("la nube local no dio el id del usuario");
  return id;
}


// Turns a Unix path from the cloud into a path on drive Z: by swapping each slash for a backslash,
// so "/tmp/d" gives "Z:\tmp\d". Each byte becomes one character as it stands, without UTF-8
// decoding.
std::wstring RutaWindows(std::string unix) {
  for (char& c : unix) {
    if (c == '/') c = '\\';
  }
  return L"Z:" + std::wstring(unix.begin(), unix.end());
}

// Appends the DWORD's four bytes in the machine's byte order.
void Agregar(std::vector<BYTE>& blob, DWORD valor) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&valor);
  blob.insert(blob.end(), p, p + sizeof(valor));
}

// Appends a DWORD character count, then one byte per character, the low byte of each; the proxy
// and PAC texts passed here are plain ASCII.
void AgregarTexto(std::vector<BYTE>& blob, const std::wstring& texto) {
  Agregar(blob, static_cast<DWORD>(texto.size()));
  for (wchar_t c : texto) blob.push_back(static_cast<BYTE>(c));
}

}  // namespace

namespace NubeLocal {

// A missing variable gives 0, and one too long for the 64-character buffer gives a count of 64 or
// more. Both give "", as does any value holding a character other than a digit or '-'. The value
// goes unescaped into JSON bodies and query strings.
std::wstring DuenoDeLaPrueba() {
  wchar_t dueno[64];
  const DWORD n = GetEnvironmentVariableW(L"QUENVARO_DUENO", dueno, 64);
  if (n == 0 || n >= 64 || wcsspn(dueno, L"0123456789-") != n) return L"";
  return std::wstring(dueno, n);
}

std::wstring MiembroDelDueno() {
  const std::wstring dueno = DuenoDeLaPrueba();
  // The trailing comma lets callers place this before further members; with no owner, nothing is
  // added.
  return dueno.empty() ? L"" : L"\"dueno\":\"" + dueno + L"\",";
}

// Checks the path first, then posts the path, the owner and miembros. The reply's "falla" number
// must be above 0, so callers can use 0 for no fault.
int ArmarFalla(const std::wstring& ruta, const std::wstring& miembros) {
  ComprobarRuta(ruta);
  const std::wstring r =
      Control(L"POST", L"/falla", L"{\"ruta\":\"" + ruta + L"\"," + MiembroDelDueno() + miembros + L"}");
  const long numero = Numero(r, L"falla");
  if (numero <= 0) throw std::runtime_error("la nube local no numeró la falla: " + TextoAUtf8(r));
  return static_cast<int>(numero);
}

void QuitarFalla(const std::wstring& ruta, const std::wstring& host) {
  ComprobarRuta(ruta);
  // The owner always goes in the query, empty outside the harness; the host part goes in only when
  // one is given.
  Control(L"DELETE", L"/falla?ruta=" + ruta + (host.empty() ? L"" : L"&host=" + host) + L"&dueno=" + DuenoDeLaPrueba(), L"");
}

// ruta_ is declared before numero_, so it is already set when ArmarFalla reads it; reordering the
// declarations would hand ArmarFalla an unconstructed string.
FallaArmada::FallaArmada(std::wstring ruta, const std::wstring& miembros)
    : ruta_(std::move(ruta)), numero_(ArmarFalla(ruta_, miembros)) {}

// Removal goes by the fault's path, not by its number.
FallaArmada::~FallaArmada() { QuitarFalla(ruta_); }

namespace {

// Asks the control host for one count of a fault, read from the reply member that cuenta names; a
// status other than 200, or no document, throws.
size_t Servida(int falla, const wchar_t* cuenta) {
  cInternet c;
  c.Iniciar(kControl, L"");
  long estado = 0;
  auto d = c.ObtenerJson(L"/servida?falla=" + std::to_wstring(falla), estado);
  if (estado != 200 || !d) throw std::runtime_error("la nube local no dijo si sirvió la falla");
  return static_cast<size_t>(CLng(d->Item(cuenta)));
}

}  // namespace

size_t VecesServida(int falla) { return Servida(falla, L"veces"); }

size_t DemorasCumplidas(int falla) { return Servida(falla, L"cumplidas"); }

// Unlike CrearUsuarioInterno, this body carries no owner member; nivel goes in as the "admin"
// number.
long CrearUsuario(const std::wstring& usuario, const std::wstring& clave, const std::wstring& expira, int nivel) {
  return NuevoUsuario(L"\"usuario\":\"" + usuario + L"\",\"clave\":\"" + clave + L"\",\"expira\":\"" + expira +
                      L"\",\"admin\":" + std::to_wstring(nivel));
}

long CrearUsuarioInterno(const std::wstring& usuario, const std::wstring& clave) {
  return NuevoUsuario(MiembroDelDueno() + L"\"usuario\":\"" + usuario + L"\",\"clave\":\"" + clave +
                      L"\",\"expira\":\"\",\"interno\":true");
}

// Asks for cantidad consecutive ids and returns the first; a result of 0 or less throws.
int32_t IdsPropios(int cantidad) {
  const long id =
      Numero(Control(L"POST", L"/modprueba/ids", L"{\"cantidad\":" + std::to_wstring(cantidad) + L"}"), L"id");
  if (id <= 0) throw std::runtime_error("la nube local no dio ids");
  return static_cast<int32_t>(id);
}

void PublicarModPrueba(int32_t id, int version, const std::wstring& variante) {
  Control(L"POST", L"/modprueba/publicar",
          L"{\"id\":" + std::to_wstring(id) + L",\"version\":" + std::to_wstring(version) + L",\"variante\":\"" +
              variante + L"\"}");
}

void PublicarModPruebaPara(int32_t id, int version, long idUsuario, const std::wstring& programa) {
  Control(L"POST", L"/modprueba/publicar",
          L"{\"id\":" + std::to_wstring(id) + L",\"version\":" + std::to_wstring(version) + L",\"usuario\":" +
              std::to_wstring(idUsuario) + L",\"programa\":\"" + programa + L"\"}");
}

void PublicarDemo(int32_t id, int version) {
  Control(L"POST", L"/demo/publicar",
          L"{\"id\":" + std::to_wstring(id) + L",\"version\":" + std::to_wstring(version) + L"}");
}

// Id 5970 at version 1 gives /modprueba/5970/v1/ModPrueba.exe.7z.
std::wstring RutaArchivoModPrueba(int32_t id, int version) {
  return L"/modprueba/" + std::to_wstring(id) + L"/v" + std::to_wstring(version) + L"/ModPrueba.exe.7z";
}

std::wstring Registro(const std::wstring& ruta) {
  // Read as a file, so the text arrives exactly as sent (no reply un-escaping).
  CarpetaTemporal carpeta;
  cInternet c;
  c.Iniciar(kControl, L"");
  if (!c.DescargarArchivo(L"/registro?ruta=" + ruta, carpeta / L"registro.json")) {
    throw std::runtime_error("la nube local no dio su registro");
  }
  // The first conversion call sizes the text and the second fills it; an empty file gives n = 0
  // and so an empty text.
  std::vector<char> bytes = LeerArchivo(carpeta / L"registro.json");
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring texto(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(), n);
  return texto;
}

// Each visit's "claves" is a list of two-item lists, read by 1-based position as key, then value.
std::vector<std::vector<std::pair<std::wstring, std::wstring>>> VisitasDelPortal(long usuario) {
  cInternet c;
  c.Iniciar(kPortal, L"");
  long estado = 0;
  auto d = c.ObtenerJson(L"/visitas?usuario=" + std::to_wstring(usuario), estado);
  // Only the status is checked; the reply must then hold "visitas".
  if (estado != 200) throw std::runtime_error("el portal local no dio sus visitas");
  std::vector<std::vector<std::pair<std::wstring, std::wstring>>> r;
  for (const Variant& v : *d->Item(L"visitas").Como<Collection>()) {
    std::vector<std::pair<std::wstring, std::wstring>> claves;
    for (const Variant& par : *v.Como<Dictionary>()->Item(L"claves").Como<Collection>()) {
      auto p = par.Como<Collection>();
      claves.emplace_back(*p->Item(1).Texto(), *p->Item(2).Texto());
    }
    r.push_back(std::move(claves));
  }
  return r;
}

std::string RegistroDelProxy() {
  char estado[MAX_PATH];
  // The variable holds the cloud's state folder as a Unix path. A result of 0 means unset, and
  // MAX_PATH or more means too long for the buffer; both throw.
  DWORD n = GetEnvironmentVariableA("QUENVARO_NUBE_ESTADO", estado, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) throw std::runtime_error("QUENVARO_NUBE_ESTADO no está definida");
  std::vector<char> bytes = LeerArchivo(RutaWindows(std::string(estado, n) + "/proxy.log"));
  return std::string(bytes.begin(), bytes.end());
}

void ConfigurarProxy(ModoProxy modo) {
  // Flags of the Connections blob: direct 1, named proxy 2, PAC address 4, auto-detect 8.
  DWORD banderas = 1;
  std::wstring proxy;
  std::wstring pac;
  switch (modo) {
    case ModoProxy::Directo: break;
    case ModoProxy::Explicito: banderas |= 2, proxy = kProxy; break;
    case ModoProxy::Pac: banderas |= 4, pac = kPac; break;
    case ModoProxy::PacDirecto: banderas |= 4, pac = kPacDirecto; break;
    case ModoProxy::PacMudo: banderas |= 4, pac = kPacMudo; break;
    case ModoProxy::AutoDetectar: banderas |= 8; break;
    case ModoProxy::ExplicitoYPac: banderas |= 2 | 4, proxy = kProxy, pac = kPac; break;
  }
  // Blob layout: three DWORDs, the third being the flags, then three counted texts (proxy, an
  // empty one, PAC address), then 32 zero bytes. For ExplicitoYPac the flags are 1 | 2 | 4 = 7.
  std::vector<BYTE> blob;
  Agregar(blob, 0x46);
  Agregar(blob, 1);
  Agregar(blob, banderas);
  AgregarTexto(blob, proxy);
  AgregarTexto(blob, L"");
  AgregarTexto(blob, pac);
  blob.resize(blob.size() + 32);
  HKEY clave;
  // RegCreateKeyExW creates the key if it is absent and returns a nonzero error code on failure.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kConexiones, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &clave, nullptr)) {
    throw std::runtime_error("no se pudo abrir la configuración de Internet");
  }
  RegSetValueExW(clave, L"DefaultConnectionSettings", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
  RegCloseKey(clave);
}

void QuitarConfiguracionProxy() {
  // Only the value goes; the Connections key itself stays.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kConexiones, L"DefaultConnectionSettings");
}

namespace {

// The text of a member of a control reply that holds no quote or backslash.
std::wstring Texto(const std::wstring& respuesta, const std::wstring& miembro) {
  const size_t p = respuesta.find(L"\"" + miembro + L"\":");
  if (p == std::wstring::npos) return L"";
  // Finds the opening quote after the colon and reads up to the next quote: for miembro "ruta" in
  // "ruta":"/x/d", this gives /x/d.
  const size_t inicio = respuesta.find(L'"', p + miembro.size() + 3) + 1;
  return respuesta.substr(inicio, respuesta.find(L'"', inicio) - inicio);
}

}  // namespace

// Asks for a disk owned by this run and reads its number and Unix root from the reply. A missing
// number or root throws, so no object exists without a disk and no destructor runs for it.
DiscoPequeno::DiscoPequeno() {
  const std::wstring dueno = DuenoDeLaPrueba();
  const std::wstring r = Control(L"POST", L"/disco", L"{\"dueno\":\"" + dueno + L"\"}");
  numero_ = static_cast<int>(Numero(r, L"disco"));
  const std::wstring ruta = Texto(r, L"ruta");
  if (numero_ <= 0 || ruta.empty()) throw std::runtime_error("la nube local no dio un disco: " + TextoAUtf8(r));
  ruta_ = RutaWindows(TextoAUtf8(ruta));
}

DiscoPequeno::~DiscoPequeno() { Control(L"DELETE", L"/disco?disco=" + std::to_wstring(numero_), L""); }

// Returns the free byte count the cloud reports after filling, or 0 if the reply has none.
long long DiscoPequeno::Llenar(long long libres) {
  const std::wstring r =
      Control(L"POST", L"/disco/llenar",
              L"{\"disco\":" + std::to_wstring(numero_) + L",\"libres\":" + std::to_wstring(libres) + L"}");
  return Numero(r, L"libres");
}

}  // namespace NubeLocal
