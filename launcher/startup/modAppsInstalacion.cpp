// modApps: whether an installed module is current, and installing one from its manifest.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <string>

#include "BaseConfig.h"
#include "ClienteModulos.h"
#include "Dictionary.h"
#include "Traza.h"
#include "modApps.h"

namespace {

constexpr wchar_t kExtension[] = L".7z";
constexpr size_t kLargoExtension = 3;
// A temporary name beside the archive's; it becomes the archive only once verified.
constexpr wchar_t kSufijoDescarga[] = L".descarga";

bool IgualesSinMayusculas(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool TerminaEn7z(const std::wstring& nombre) {
  return nombre.size() >= kLargoExtension && IgualesSinMayusculas(nombre.substr(nombre.size() - kLargoExtension), kExtension);
}

std::wstring Mayusculas(std::wstring texto) {
  std::transform(texto.begin(), texto.end(), texto.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
  return texto;
}

bool EsNombreDeDispositivo(const std::wstring& nombre) {
  // The system reserves these names with any extension ("CON.exe" is the console too).
  std::wstring base = nombre.substr(0, nombre.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  base = Mayusculas(base);
  static constexpr std::array<const wchar_t*, 6> kFijos = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find_if(kFijos.begin(), kFijos.end(), [&](const wchar_t* r) { return base == r; }) != kFijos.end()) return true;
  return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'0' && base[3] <= L'9';
}

// The manifest's "nombre" becomes a path in the program folder and a process name, so only a
// bare file name "<file>.7z" is taken: no folder, drive, "..", reserved device or odd character.
bool EsNombreDeArchivoSeguro(const std::wstring& nombre) {
  if (!TerminaEn7z(nombre)) return false;
  if (nombre.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return false;
  if (std::any_of(nombre.begin(), nombre.end(), [](wchar_t c) { return c < 32; })) return false;
  if (nombre.find(L"..") != std::wstring::npos) return false;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);
  if (instalado.empty() || instalado.front() == L' ' || instalado.back() == L' ' || instalado.back() == L'.') return false;
  return !EsNombreDeDispositivo(instalado);
}

long long Longitud(const std::wstring& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA datos;
  if (!GetFileAttributesExW(ruta.c_str(), GetFileExInfoStandard, &datos)) return -1;
  return (static_cast<long long>(datos.nFileSizeHigh) << 32) | datos.nFileSizeLow;
}

// A stored or published number; false when the value is not one (a damaged row counts as not current).
bool Entero(const Variant& valor, long long& numero) {
  if (valor.IsNull() || valor.IsEmpty() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

// The file has the size and the digest (case ignored) that the manifest gives; the size is
// checked first so that a wrong file is not read through.
bool CoincideCon(const std::wstring& ruta, const Variant& sha, const Variant& tam) {
  long long esperado = 0;
  if (!ExisteArchivo(ruta) || !Entero(tam, esperado) || Longitud(ruta) != esperado) return false;
  const std::wstring* digesto = sha.Texto();
  return digesto && IgualesSinMayusculas(CalcularSHA256(ruta), *digesto);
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
  if (!Entero(fila->Item(L"Tam"), tam) || Longitud(ruta) != tam) return false;
  const std::wstring* sha = fila->Item(L"Sha").Texto();
  return sha && IgualesSinMayusculas(CalcularSHA256(ruta), *sha);
}

bool InstalarApp(int32_t id, ClienteModulos& cliente, const std::wstring& carpeta) {
  const auto manifiesto = cliente.ObtenerJson(L"/" + std::to_wstring(id) + L"/v");
  if (!manifiesto || !ExisteClave(*manifiesto, L"nombre")) return false;
  const std::wstring* texto = manifiesto->Item(L"nombre").Texto();
  if (!texto || !EsNombreDeArchivoSeguro(*texto)) {
    Traza({L"InstalarApp", L"Nombre no válido para ID=" + std::to_wstring(id)});
    return false;
  }
  const std::wstring nombre = *texto;
  const std::wstring archivo = UnirRuta(carpeta, nombre);
  const std::wstring descarga = archivo + kSufijoDescarga;

  if (!cliente.DescargarArchivo(UnirURL(CStr(manifiesto->Item(L"url")), nombre), descarga)) return false;
  if (!EsperarArchivo(descarga, 10, false) ||
      !CoincideCon(descarga, manifiesto->Item(L"shazip"), manifiesto->Item(L"tamzip"))) {
    Traza({L"InstalarApp", L"Archivo no coincide con el manifiesto", nombre});
    BorrarArchivo(descarga, L"");
    return false;
  }
  if (!MoveFileExW(descarga.c_str(), archivo.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    BorrarArchivo(descarga, L"");
    return false;
  }

  const std::wstring instalado = archivo.substr(0, archivo.size() - kLargoExtension);
  const Variant& sha = manifiesto->Item(L"sha256");
  const Variant& tam = manifiesto->Item(L"tambytes");
  if (!Descomprimir(archivo, carpeta) || !CoincideCon(instalado, sha, tam)) {
    // Nothing unverified may stay where the module start and RegControl would run it. A
    // running older copy that the decoder could not replace cannot be deleted either.
    Traza({L"InstalarApp", L"Archivo desempacado no verificado", nombre});
    BorrarArchivo(instalado, L"");
    BorrarArchivo(archivo, L"");
    return false;
  }

  if (BaseConfig) {
    BaseConfig->EjecutarInsercion(
        L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
        Arreglo({Variant(id), Variant(nombre.substr(0, nombre.size() - kLargoExtension)),
                 Variant(CLng(manifiesto->Item(L"version"))), Variant(CLng(manifiesto->Item(L"TamBytes"))), sha}));
  }
  return true;
}

std::wstring UnirURL(const std::wstring& base, const std::wstring& nombre) {
  if (!base.empty() && base.back() == L'/') return base + nombre;
  return base + L"/" + nombre;
}

bool ExisteClave(const Dictionary& dic, const std::wstring& clave) {
  const std::vector<std::wstring> claves = dic.Keys();
  return std::any_of(claves.begin(), claves.end(), [&](const std::wstring& k) { return IgualesSinMayusculas(k, clave); });
}

bool ExisteArchivo(const std::wstring& ruta) { return !ruta.empty() && PathFileExistsW(ruta.c_str()); }
