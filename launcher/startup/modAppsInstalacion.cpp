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

using Causa = FalloInstalacion::Causa;

void Fallar(FalloInstalacion* fallo, Causa causa, const std::wstring& motivo) {
  if (fallo) *fallo = {causa, motivo};
}

// A size as the user reads it: whole kilobytes below a megabyte, else megabytes with one decimal.
std::wstring Tamano(long long bytes) {
  constexpr long long kMega = 1 << 20;
  if (bytes < kMega) return std::to_wstring((bytes + 1023) / 1024) + L" KB";
  const long long decimas = (bytes * 10 + kMega / 2) / kMega;
  return std::to_wstring(decimas / 10) + L"," + std::to_wstring(decimas % 10) + L" MB";
}

// True, having said so in fallo, when the disk of carpeta has less than necesarios bytes free.
bool SinEspacio(const std::wstring& carpeta, long long necesarios, FalloInstalacion* fallo) {
  const long long libres = EspacioLibre(carpeta);
  if (libres < 0 || libres >= necesarios) return false;
  Traza({L"InstalarApp", L"Sin espacio en el disco", carpeta,
         std::to_wstring(libres) + L" bytes libres de " + std::to_wstring(necesarios)});
  Fallar(fallo, Causa::SinEspacio,
         L"no hay espacio suficiente en el disco de \"" + carpeta + L"\": se necesitan " + Tamano(necesarios) +
             L" y quedan " + Tamano(libres) + L" libres");
  return true;
}

// The new file is downloaded, unpacked and verified in a folder of its own; only a verified
// file replaces the installed one, so a failed update leaves the old module working. The archive
// and its file lie there side by side before the archive goes, so the disk must hold both.
bool Traer(const Preparacion& preparacion, const DatosManifiesto& datos, const std::wstring& nombre,
           ClienteModulos& cliente, const std::wstring& carpeta, FalloInstalacion* fallo) {
  const long long necesarios = datos.tamzip + datos.tambytes;
  if (SinEspacio(carpeta, necesarios, fallo)) return false;
  if (!cliente.DescargarArchivo(UnirURL(datos.url, nombre), preparacion.Empacado())) {
    // The disk may have filled meanwhile; what was written of the archive is gone again.
    if (!SinEspacio(carpeta, necesarios, fallo)) {
      Fallar(fallo, Causa::Descarga, L"la descarga de \"" + nombre + L"\" no se completó");
    }
    return false;
  }
  if (!EsperarArchivo(preparacion.Empacado(), kEsperaDescarga, false) ||
      !preparacion.EmpacadoCoincide(datos.shazip, datos.tamzip)) {
    Traza({L"InstalarApp", L"Archivo no coincide con el manifiesto", nombre});
    Fallar(fallo, Causa::Verificacion, L"el archivo descargado \"" + nombre + L"\" no es el publicado");
    return false;
  }
  if (const std::wstring error = preparacion.Desempacar(Decodificador(UnirRuta(App::Path(), L"7zdec.dll")));
      !error.empty()) {
    Traza({L"InstalarApp", L"Archivo no desempacado", nombre, error});
    if (!SinEspacio(carpeta, datos.tambytes, fallo)) {
      Fallar(fallo, Causa::Verificacion, L"el archivo \"" + nombre + L"\" no se pudo desempacar");
    }
    return false;
  }
  if (!preparacion.NuevoCoincide(datos.sha256, datos.tambytes)) {
    Traza({L"InstalarApp", L"Archivo desempacado no verificado", nombre});
    Fallar(fallo, Causa::Verificacion,
           L"el archivo \"" + NombreEnRuta(preparacion.Nuevo()) + L"\" desempacado no es el publicado");
    return false;
  }
  // A running older copy cannot be replaced; it stays, with its row.
  if (preparacion.Reemplazar()) return true;
  Fallar(fallo, Causa::Carpeta, L"no se pudo reemplazar \"" + preparacion.Destino() + L"\", que otro programa usa");
  return false;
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

bool InstalarApp(int32_t id, ClienteModulos& cliente, const std::wstring& carpeta, FalloInstalacion* fallo) {
  const auto manifiesto = cliente.ObtenerJson(L"/" + std::to_wstring(id) + L"/v");
  if (!manifiesto || !ExisteClave(*manifiesto, L"nombre")) return false;
  const std::wstring* texto = manifiesto->Item(L"nombre").Texto();
  if (!texto || !EsNombreDeArchivoSeguro(*texto)) {
    Traza({L"InstalarApp", L"Nombre no válido para ID=" + std::to_wstring(id)});
    Fallar(fallo, Causa::Manifiesto, L"el nombre del archivo no es válido");
    return false;
  }
  DatosManifiesto datos;
  if (const std::wstring falta = LeerManifiesto(*manifiesto, datos); !falta.empty()) {
    Traza({L"InstalarApp", L"Manifiesto no válido para ID=" + std::to_wstring(id), falta});
    Fallar(fallo, Causa::Manifiesto, falta);
    return false;
  }
  const std::wstring nombre = *texto;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);

  const Preparacion preparacion(carpeta, std::to_wstring(id), instalado);
  if (!preparacion.Lista()) {
    Fallar(fallo, Causa::Carpeta, L"no se pudo preparar la carpeta \"" + preparacion.Ruta() + L"\"");
    return false;
  }
  // An installed file that is already the manifest's only lacks its row (an older setup wrote
  // none): fetching it again would replace a file that may be in use, such as a library the
  // launcher has loaded, which Windows refuses.
  if (preparacion.DestinoCoincide(datos.sha256, datos.tambytes)) {
    Traza({L"InstalarApp", L"Ya instalado; se registra sin descargar", instalado});
  } else if (!Traer(preparacion, datos, nombre, cliente, carpeta, fallo)) {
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
    Fallar(fallo, Causa::Carpeta, L"no se pudo anotar \"" + instalado + L"\" en la configuración de Quenvaro");
    return false;
  }
  return true;
}
