// modApps: opening and updating a work module, and the dock's texts to modules.
#include "modAppsModulo.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BaseConfig.h"
#include "ClienteModulos.h"
#include "Dictionary.h"
#include "Formularios.h"
#include "DockModulos.h"
#include "HostsNube.h"
#include "MsgBox.h"
#include "Procesos.h"
#include "Traza.h"
#include "Virtualizacion.h"
#include "cInternet.h"
#include "modApps.h"
#include "modInicio.h"

namespace {

// A module that does not take a text within this time is treated as one that did not answer.
constexpr UINT kEsperaEnvioMs = 5000;
// How long a module told "CLOSE|" has to end, and one that was ended to be gone.
constexpr DWORD kEsperaCierreMs = 3000;
constexpr DWORD kEsperaFinMs = 2000;
constexpr int16_t kSegundosEsperaArchivo = 15;

constexpr wchar_t kTituloError[] = L"Error al abrir";
constexpr wchar_t kEnDesarrollo[] = L"Este modulo aun se encuentra en fase de desarrollo";

// The modules whose check runs; a check pumps messages, so a second click can arrive.
std::set<int32_t> revisiones;

class RevisionEnCurso {
 public:
  explicit RevisionEnCurso(int32_t id) : id_(id), propia_(revisiones.insert(id).second) {}
  ~RevisionEnCurso() {
    if (propia_) revisiones.erase(id_);
  }
  RevisionEnCurso(const RevisionEnCurso&) = delete;
  RevisionEnCurso& operator=(const RevisionEnCurso&) = delete;

  bool Propia() const { return propia_; }

 private:
  int32_t id_;
  bool propia_;
};

// Waits up to milisegundos for the program exe to stop running, letting messages run (a
// closing module tells the dock so with a message the dock must take).
bool EsperarFin(const std::wstring& exe, DWORD milisegundos) {
  Traza({L"RevisarAPP", L"Esperando el fin de " + exe});
  const ULONGLONG limite = GetTickCount64() + milisegundos;
  while (ProcesoCorriendo(exe)) {
    if (GetTickCount64() >= limite) {
      Traza({L"RevisarAPP", L"Sigue corriendo " + exe});
      return false;
    }
    DoEvents();
    Sleep(50);
  }
  return true;
}

// A whole number of a JSON document (read as a Double) within the 32-bit range.
bool Entero32(const Variant& valor, int32_t& numero) {
  const double* doble = valor.Si<double>();
  if (!doble || *doble != std::floor(*doble) || *doble < INT32_MIN || *doble > INT32_MAX) return false;
  numero = static_cast<int32_t>(*doble);
  return true;
}

}  // namespace

std::wstring LeerCatalogo(const Dictionary& documento, Catalogo& catalogo) {
  const auto lista = documento.Item(L"c").Como<Collection>();
  if (!lista) return L"\"c\" no es una lista";
  long posicion = 0;
  for (const Variant& elemento : *lista) {
    ++posicion;
    const std::wstring donde = L"la entrada " + std::to_wstring(posicion) + L" de \"c\"";
    const auto entrada = elemento.Como<Dictionary>();
    if (!entrada) return donde + L" no es un objeto";
    Componente c;
    if (!ExisteClave(*entrada, L"i") || !Entero32(entrada->Item(L"i"), c.id)) return donde + L" no tiene un \"i\" entero";
    if (!ExisteClave(*entrada, L"v") || !Entero32(entrada->Item(L"v"), c.version))
      return donde + L" no tiene un \"v\" entero";
    if (ExisteClave(*entrada, L"r")) {
      int32_t r = 0;
      if (!Entero32(entrada->Item(L"r"), r)) return donde + L" tiene un \"r\" que no es entero";
      c.registrar = r == 1;
    }
    catalogo.componentes.push_back(c);
  }
  if (ExisteClave(documento, L"e")) {
    int32_t e = 0;
    if (!Entero32(documento.Item(L"e"), e)) return L"\"e\" no es un número entero";
    catalogo.programa = e;
  }
  return L"";
}

std::optional<std::wstring> NombreInstalado(int32_t id) {
  if (!BaseConfig) return std::nullopt;
  const Variant nombre = BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(id));
  const std::wstring* texto = nombre.Texto();
  if (!texto) return std::nullopt;
  return *texto;
}

namespace {

bool TerminaEn(const std::wstring& texto, const std::wstring& final) {
  return texto.size() >= final.size() &&
         CompareStringOrdinal(texto.c_str() + texto.size() - final.size(), static_cast<int>(final.size()), final.c_str(),
                              static_cast<int>(final.size()), TRUE) == CSTR_EQUAL;
}

// The program's file name for a module that was never installed: the manifest's "nombre"
// without ".7z".
std::wstring NombreDelManifiesto(ClienteModulos& cliente, int32_t id) {
  const auto manifiesto = cliente.ObtenerJson(L"/" + std::to_wstring(id) + L"/v");
  if (!manifiesto || !ExisteClave(*manifiesto, L"nombre")) return L"";
  const std::wstring* nombre = manifiesto->Item(L"nombre").Texto();
  if (!nombre) return L"";
  return TerminaEn(*nombre, L".7z") ? nombre->substr(0, nombre->size() - 3) : *nombre;
}

void Iniciar(DockModulos& dock, const std::wstring& ruta) {
  Traza({L"RevisarAPP", L"Iniciando " + ruta});
  const std::wstring argumentos = dock.ArgumentosDock();
  const std::wstring carpeta = dock.CarpetaProgramas();
  SHELLEXECUTEINFOW inicio{};
  inicio.cbSize = sizeof inicio;
  inicio.fMask = SEE_MASK_NOCLOSEPROCESS;
  inicio.hwnd = dock.Ventana();
  inicio.lpVerb = L"open";
  inicio.lpFile = ruta.c_str();
  inicio.lpParameters = argumentos.c_str();
  inicio.lpDirectory = carpeta.c_str();
  inicio.nShow = SW_SHOWNORMAL;
  if (!IniciarConShell(inicio)) {
    Traza({L"RevisarAPP", L"No se pudo iniciar " + ruta, L"error " + std::to_wstring(GetLastError())});
    return;
  }
  // Only the process started here speaks for the module (its messages name their window).
  if (inicio.hProcess) dock.ProcesoIniciado(ruta, inicio.hProcess);
}

bool ListoEn(DockModulos& dock, int16_t k) { return k >= 0 && k < dock.NumModulos() && dock.Listo(k); }

void AlFrente(DockModulos& dock, int16_t k) {
  TraerAlFrente(dock.VentanaModulo(k), static_cast<int16_t>(std::clamp<int32_t>(dock.UltimoEstado(k), INT16_MIN, INT16_MAX)));
}

// An outdated module that runs: asks, and either leaves it (false: the check ends after
// bringing it forward or starting it) or closes it for the update (true).
bool CerrarParaActualizar(DockModulos& dock, int16_t k, const std::wstring& nombre, const std::wstring& ruta) {
  const long respuesta =
      MsgBox(L"Hay Actualizaciones pendientes,\r\ndesea actualizar el modulo inmediatamente?", vbYesNo | vbQuestion,
             L"Actualizaciones pendientes");
  if (respuesta != vbYes) {
    if (ListoEn(dock, k)) {
      AlFrente(dock, k);
    } else {
      Iniciar(dock, ruta);
    }
    return false;
  }
  if (ListoEn(dock, k)) {
    EnviarAModulo(dock, k, L"CLOSE|");
    if (EsperarFin(nombre, kEsperaCierreMs)) return true;
  }
  if (ProcesoCorriendo(nombre)) {
    MatarProceso(nombre, dock.CarpetaProgramas());
    EsperarFin(nombre, kEsperaFinMs);
  }
  return true;
}

// The module's own program was installed: the item and its module take the new file.
void AdoptarPrograma(DockModulos& dock, int16_t indice, int16_t k, const std::wstring& ruta, const std::wstring& nombre) {
  const std::wstring clave = L"QNV" + nombre.substr(0, nombre.find_last_of(L'.'));
  Traza({std::to_wstring(k)});
  HICON grande = nullptr;
  HICON pequeno = nullptr;
  ExtractIconExW(ruta.c_str(), 0, &grande, &pequeno, 1);
  if (pequeno) DestroyIcon(pequeno);
  dock.ProgramaNuevo(indice, k, ruta, clave, grande);
}

// What the user can do about a failed install.
const wchar_t* Consejo(FalloInstalacion::Causa causa) {
  switch (causa) {
    case FalloInstalacion::Causa::SinEspacio:
      return L"Libere espacio en el disco e intente nuevamente.";
    case FalloInstalacion::Causa::Descarga:
      return L"Revise la conexión e intente nuevamente.";
    case FalloInstalacion::Causa::Carpeta:
      return L"Cierre los programas que puedan usarlo e intente nuevamente.";
    default:
      return L"Intente nuevamente; si vuelve a fallar, avise a soporte.";
  }
}

// An install that failed, told in the words of the other boxes of the opening; conInstalado: the
// module opens all the same with what is installed.
void AvisarFallo(const FalloInstalacion& fallo, bool conInstalado) {
  MsgBox(L"No se pudo instalar el modulo: " + fallo.motivo + L". " + Consejo(fallo.causa) +
             (conInstalado ? L"\r\n\r\nSe abrirá la versión instalada." : L""),
         vbExclamation, kTituloError);
}

void Registrar(const std::wstring& ruta, bool nuevo) {
  if (!ExisteArchivo(ruta) || !EsperarArchivo(ruta, kSegundosEsperaArchivo, nuevo)) return;
  RegControlConReintentos(ruta);
}

// Where a check's install loop stands, for its progress. Each check keeps its own: another
// module's check may run during this one's downloads.
struct Avance {
  int16_t indice = 0;
  int16_t total = 0;
};

// Installs and registers every outdated entry; false when a manifest is unusable (after its
// message). fallo receives the first install that failed with something to tell; the others
// are still tried, as the module may open with what is installed.
bool Instalar(DockModulos& dock, int16_t indice, int16_t k, int32_t id, const Catalogo& catalogo,
              ClienteModulos& cliente, Avance& avance, FalloInstalacion& fallo) {
  const std::wstring carpeta = dock.CarpetaProgramas();
  avance.total = static_cast<int16_t>(catalogo.componentes.size());
  for (avance.indice = 1; avance.indice <= avance.total; ++avance.indice) {
    const Componente& e = catalogo.componentes[static_cast<size_t>(avance.indice - 1)];
    std::wstring nombre;
    bool nuevo = false;
    std::wstring instalado;
    if (!AppAlDia(e.id, e.version, instalado, carpeta)) {
      FalloInstalacion esta;
      if (InstalarApp(e.id, cliente, carpeta, &esta)) {
        nuevo = true;
        nombre = NombreInstalado(e.id).value_or(L"");
        const std::wstring ruta = nombre.empty() ? L"" : UnirRuta(carpeta, nombre);
        if (TerminaEn(nombre, L".exe") && e.id == id && ExisteArchivo(ruta)) AdoptarPrograma(dock, indice, k, ruta, nombre);
      } else if (esta.causa == FalloInstalacion::Causa::Manifiesto) {
        MsgBox(L"El manifiesto del modulo no es valido: " + esta.motivo + L".", vbExclamation, kTituloError);
        return false;
      } else if (fallo.causa == FalloInstalacion::Causa::Ninguna) {
        fallo = esta;
      }
    } else if (k >= 0) {
      const double parte = static_cast<double>(avance.indice) / avance.total * 100.0;
      dock.MostrarProgresoModulo(k, static_cast<int16_t>(std::nearbyint(parte)));
    }
    if (!e.registrar) continue;
    if (nombre.empty()) nombre = NombreInstalado(e.id).value_or(L"");
    if (!nombre.empty()) Registrar(UnirRuta(carpeta, nombre), nuevo);
  }
  return true;
}

void Revisar(DockModulos& dock, int16_t indice, int32_t id) {
  auto internet = std::make_shared<cInternet>();
  internet->Iniciar(HostsNube::Actualizaciones(), L"");
  ClienteModulosInternet cliente(*internet);

  const auto documento = cliente.ObtenerJson(L"/" + std::to_wstring(id) + L"/l");
  DoEvents();
  if (!documento || !ExisteClave(*documento, L"m") || !ExisteClave(*documento, L"c")) {
    MsgBox(kEnDesarrollo, vbExclamation, kTituloError);
    return;
  }
  Catalogo catalogo;
  if (const std::wstring error = LeerCatalogo(*documento, catalogo); !error.empty()) {
    Traza({L"RevisarAPP", L"Catálogo no válido", error});
    MsgBox(L"El catalogo del modulo no es valido: " + error + L".", vbExclamation, kTituloError);
    return;
  }

  const std::wstring carpeta = dock.CarpetaProgramas();
  bool pendiente = false;
  for (const Componente& e : catalogo.componentes) {
    std::wstring nombre;
    if (!AppAlDia(e.id, e.version, nombre, carpeta)) {
      pendiente = true;
      break;
    }
  }

  const int16_t k = dock.IndiceModuloDeId(indice);
  Avance avance;
  // The downloads of this check report on the module's card.
  ConexionConAmbito progreso = internet->Progreso.Conectar([&dock, k, &avance](long&, long&, short& porcentaje, bool&) {
    if (k >= 0) dock.MostrarProgresoModulo(k, ProgresoTotal(porcentaje, avance.indice, avance.total));
  });

  if (pendiente) {
    std::wstring nombre = NombreInstalado(id).value_or(L"");
    if (!NombreInstalado(id) && catalogo.programa) nombre = NombreDelManifiesto(cliente, *catalogo.programa);
    const std::wstring ruta = nombre.empty() ? L"" : UnirRuta(carpeta, nombre);
    if (!nombre.empty() && ExisteArchivo(ruta) && ProcesoCorriendo(nombre) &&
        !CerrarParaActualizar(dock, k, nombre, ruta)) {
      return;
    }
  }

  FalloInstalacion fallo;
  if (!Instalar(dock, indice, k, id, catalogo, cliente, avance, fallo)) return;
  DoEvents();

  const std::optional<std::wstring> programa = catalogo.programa ? NombreInstalado(*catalogo.programa) : std::nullopt;
  if (fallo.causa != FalloInstalacion::Causa::Ninguna) AvisarFallo(fallo, programa.has_value());
  if (!programa) {
    // An install that failed was told: the module is not unfinished.
    if (fallo.causa == FalloInstalacion::Causa::Ninguna) MsgBox(kEnDesarrollo, vbExclamation, kTituloError);
    return;
  }
  const std::wstring ruta = UnirRuta(carpeta, *programa);
  if (ListoEn(dock, k)) {
    Traza({L"RevisarAPP", L"Todo OK \u2014 restaurando foco \u2014 " + *programa});
    AlFrente(dock, k);
    return;
  }
  Iniciar(dock, ruta);
}

}  // namespace

bool AbrirModulo(DockModulos& dock, int16_t indice) {
  if (indice < 0 || !dock.ItemEsModulo(indice)) return false;
  if (!Formularios::PuedeAbrir()) return true;
  const int16_t k = dock.IndiceModuloDeId(indice);
  if (ListoEn(dock, k)) {
    AlFrente(dock, k);
  } else if (!revisiones.empty()) {
    // The dock answers while a check waits on the network; a click starts no second one.
    Traza({L"RevisarAPP", L"Otra revisión en curso, se ignora el clic: " + std::to_wstring(indice)});
  } else {
    RevisarAPP(dock, indice);
  }
  return true;
}

void RevisarAPP(DockModulos& dock, int16_t indice) {
  if (indice < 0 || !dock.ItemEsModulo(indice)) {
    Traza({L"RevisarAPP", L"No es un módulo: " + std::to_wstring(indice)});
    return;
  }
  const int32_t id = dock.IdApp(indice);
  const RevisionEnCurso revision(id);
  if (!revision.Propia()) {
    Traza({L"RevisarAPP", L"Revisión en curso, se ignora: " + std::to_wstring(id)});
    return;
  }
  Revisar(dock, indice, id);
}

LRESULT EnviarCopyData(HWND hWndDestino, const std::wstring& texto, HWND hWndOrigen) {
  COPYDATASTRUCT registro{};
  registro.dwData = 1;
  registro.cbData = static_cast<DWORD>((texto.size() + 1) * sizeof(wchar_t));
  registro.lpData = const_cast<wchar_t*>(texto.c_str());
  DWORD_PTR resultado = 0;
  if (!SendMessageTimeoutW(hWndDestino, WM_COPYDATA, reinterpret_cast<WPARAM>(hWndOrigen),
                           reinterpret_cast<LPARAM>(&registro), SMTO_ABORTIFHUNG, kEsperaEnvioMs, &resultado)) {
    Traza({L"EnviarCopyData", L"Sin respuesta", texto});
    return 0;
  }
  return static_cast<LRESULT>(resultado);
}

void EnviarAModulo(DockModulos& dock, int16_t indice, const std::wstring& texto) {
  if (indice < 0 || indice >= dock.NumModulos()) return;
  const HWND ventana = dock.VentanaModulo(indice);
  if (!ventana || !IsWindow(ventana)) return;
  EnviarCopyData(ventana, texto, dock.Ventana());
}

void EnviarATodosLosModulos(DockModulos& dock, const std::wstring& texto) {
  for (int16_t i = 0; i < dock.NumModulos(); ++i) {
    if (dock.Listo(i)) EnviarAModulo(dock, i, texto);
  }
}

void AvisarCierreModulos(DockModulos& dock) { EnviarATodosLosModulos(dock, L"CLOSING|"); }

int16_t ProgresoTotal(int16_t porcentaje, int16_t indice, int16_t total) {
  if (total <= 0) return porcentaje;
  const double valor = static_cast<double>(porcentaje) / total + 100.0 * (indice - 1) / total;
  return static_cast<int16_t>(std::nearbyint(std::clamp(valor, -32768.0, 32767.0)));
}
