// modApps: whether an installed module is current, and installing one from its manifest.
#include <windows.h>

#include <string>

#include "Archivos.h"
#include "BaseConfig.h"
#include "ClienteModulos.h"
#include "Dictionary.h"
#include "Manifiesto.h"
#include "Preparacion.h"
#include "Texto.h"
#include "Traza.h"
#include "modApps.h"

namespace {

constexpr size_t kLargoExtension = 3;
// How long a downloaded archive may stay unreadable (an antivirus scanning it).
constexpr int16_t kEsperaDescarga = 10;

// A stored or published number; false when the value is not one (a damaged row counts as not current).
bool Entero(const Variant& valor, long long& numero) {
  if (valor.IsNull() || valor.IsEmpty() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

// The new file is downloaded, unpacked and verified in a folder of its own; only a verified
// file replaces the installed one, so a failed update leaves the old module working.
bool Traer(const Preparacion& preparacion, const DatosManifiesto& datos, const std::wstring& nombre,
           ClienteModulos& cliente) {
  if (!cliente.DescargarArchivo(UnirURL(datos.url, nombre), preparacion.Empacado())) return false;
  if (!EsperarArchivo(preparacion.Empacado(), kEsperaDescarga, false) ||
      !preparacion.EmpacadoCoincide(datos.shazip, datos.tamzip)) {
    Traza({L"InstalarApp", L"Archivo no coincide con el manifiesto", nombre});
    return false;
  }
  if (const std::wstring error = preparacion.Desempacar(Decodificador(UnirRuta(App::Path(), L"7zdec.dll")));
      !error.empty() || !preparacion.NuevoCoincide(datos.sha256, datos.tambytes)) {
    Traza({L"InstalarApp", L"Archivo desempacado no verificado", nombre, error});
    return false;
  }
  // A running older copy cannot be replaced; it stays, with its row.
  return preparacion.Reemplazar();
}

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

  const Preparacion preparacion(carpeta, std::to_wstring(id), instalado);
  if (!preparacion.Lista()) return false;
  // An installed file that is already the manifest's only lacks its row (an older setup wrote
  // none): fetching it again would replace a file that may be in use, such as a library the
  // launcher has loaded, which Windows refuses.
  if (preparacion.DestinoCoincide(datos.sha256, datos.tambytes)) {
    Traza({L"InstalarApp", L"Ya instalado; se registra sin descargar", instalado});
  } else if (!Traer(preparacion, datos, nombre, cliente)) {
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
