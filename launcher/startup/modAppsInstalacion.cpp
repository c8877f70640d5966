// modApps: whether an installed module is current, and installing one from its manifest.
#include <windows.h>

#include <string>

#include "Archivos.h"
#include "BaseConfig.h"
#include "ClienteModulos.h"
#include "Dictionary.h"
#include "Manifiesto.h"
#include "Texto.h"
#include "Traza.h"
#include "modApps.h"

namespace {

constexpr size_t kLargoExtension = 3;
// A temporary name beside the archive's; it becomes the archive only once verified.
constexpr wchar_t kSufijoDescarga[] = L".descarga";
// The folder, inside the program folder, where a new file is prepared: "<prefix><app id>".
constexpr wchar_t kPrefijoPreparacion[] = L".preparacion_";

// A stored or published number; false when the value is not one (a damaged row counts as not current).
bool Entero(const Variant& valor, long long& numero) {
  if (valor.IsNull() || valor.IsEmpty() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

// The file has the size and the digest (case ignored) that the manifest gives; the size is
// checked first so that a wrong file is not read through.
bool CoincideCon(const std::wstring& ruta, const std::wstring& sha, long long tam) {
  if (!ExisteArchivo(ruta) || LongitudArchivo(ruta) != tam) return false;
  return IgualesSinMayusculas(CalcularSHA256(ruta), sha);
}

// A folder that is removed with whatever it holds when the installation ends, however it ends;
// a leftover of an interrupted run is removed first.
class CarpetaDePreparacion {
 public:
  explicit CarpetaDePreparacion(std::wstring ruta) : ruta_(std::move(ruta)) {
    if (ExisteArchivo(ruta_)) BorrarCarpeta(ruta_);
    CreateDirectoryW(ruta_.c_str(), nullptr);
  }
  ~CarpetaDePreparacion() { BorrarCarpeta(ruta_); }
  CarpetaDePreparacion(const CarpetaDePreparacion&) = delete;
  CarpetaDePreparacion& operator=(const CarpetaDePreparacion&) = delete;

  const std::wstring& Ruta() const { return ruta_; }

 private:
  std::wstring ruta_;
};

}  // namespace

bool AppAlDia(int32_t id, int32_t version, std::wstring& nombre, const std::wstring& carpeta) {
  if (!BaseConfig) return false;
  const auto filas = BaseConfig->Consultar(L"SELECT Nombre, Version, Tam, Sha FROM Apps WHERE ID_App = ?;", Variant(id));
  if (!filas || filas->Count() == 0) return false;
  const auto fila = filas->Item(1).Como<Collection>();
  if (!fila || !fila->ContieneClave(L"Nombre") || fila->Item(L"Nombre").IsNull()) return false;
  nombre = CStr(fila->Item(L"Nombre"));
  const std::wstring ruta = carpeta + L"\\" + nombre;
  if (!ExisteArchivo(ruta)) return false;
  long long versionInstalada = 0;
  if (!Entero(fila->Item(L"Version"), versionInstalada) || versionInstalada != version) return false;
  long long tam = 0;
  if (!Entero(fila->Item(L"Tam"), tam) || LongitudArchivo(ruta) != tam) return false;
  const std::wstring* sha = fila->Item(L"Sha").Texto();
  return sha && IgualesSinMayusculas(CalcularSHA256(ruta), *sha);
}

bool InstalarApp(int32_t id, ClienteModulos& cliente, const std::wstring& carpeta, std::wstring* motivo) {
  const auto manifiesto = cliente.ObtenerJson(L"/" + std::to_wstring(id) + L"/v");
  if (!manifiesto || !ExisteClave(*manifiesto, L"nombre")) return false;
  const std::wstring* texto = manifiesto->Item(L"nombre").Texto();
  if (!texto || !EsNombreDeArchivoSeguro(*texto)) {
    Traza({L"InstalarApp", L"Nombre no válido para ID=" + std::to_wstring(id)});
    if (motivo) *motivo = L"el nombre del archivo no es válido";
    return false;
  }
  DatosManifiesto datos;
  if (const std::wstring falta = LeerManifiesto(*manifiesto, datos); !falta.empty()) {
    Traza({L"InstalarApp", L"Manifiesto no válido para ID=" + std::to_wstring(id), falta});
    if (motivo) *motivo = falta;
    return false;
  }
  const std::wstring nombre = *texto;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);

  // The new file is downloaded, unpacked and verified in a folder of its own; only a verified
  // file replaces the installed one, so a failed update leaves the old module working.
  const CarpetaDePreparacion preparacion(UnirRuta(carpeta, kPrefijoPreparacion + std::to_wstring(id)));
  const std::wstring archivo = UnirRuta(preparacion.Ruta(), nombre);
  const std::wstring descarga = archivo + kSufijoDescarga;
  if (!cliente.DescargarArchivo(UnirURL(datos.url, nombre), descarga)) return false;
  if (!EsperarArchivo(descarga, 10, false) || !CoincideCon(descarga, datos.shazip, datos.tamzip) ||
      !MoveFileExW(descarga.c_str(), archivo.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    Traza({L"InstalarApp", L"Archivo no coincide con el manifiesto", nombre});
    return false;
  }
  const std::wstring nuevo = UnirRuta(preparacion.Ruta(), instalado);
  if (!Descomprimir(archivo, preparacion.Ruta()) || !CoincideCon(nuevo, datos.sha256, datos.tambytes)) {
    Traza({L"InstalarApp", L"Archivo desempacado no verificado", nombre});
    return false;
  }
  const std::wstring destino = UnirRuta(carpeta, instalado);
  if (!MoveFileExW(nuevo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // A running older copy cannot be replaced; it stays, with its row.
    Traza({L"InstalarApp", L"No se pudo reemplazar", destino});
    return false;
  }

  // Without its row the file counts as not installed: every open would download it again.
  // The row is judged by the rows written: its row id is the catalogue's id, which may be
  // negative.
  if (!BaseConfig ||
      BaseConfig->EjecutarCambio(
          L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
          Arreglo({Variant(id), Variant(instalado), Variant(datos.version),
                   Variant(static_cast<int32_t>(datos.tambytes)), Variant(datos.sha256)})) < 1) {
    Traza({L"InstalarApp", L"No se pudo registrar ID=" + std::to_wstring(id),
           BaseConfig ? BaseConfig->UltimoError() : std::wstring()});
    return false;
  }
  return true;
}
