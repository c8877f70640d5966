/*
 * Validates a parsed manifest object before anything is downloaded. LeerManifiesto pulls each
 * required member through the Texto and Numero helpers, which reject a missing key or a value of
 * the wrong kind, and reports the first failure as a Spanish message. EsNombreDeArchivoSeguro
 * screens the "nombre" member on its own, combining the extension test, a character filter and the
 * reserved-device check.
 */
#include "Manifiesto.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "Texto.h"
#include "Variant.h"

namespace {

constexpr wchar_t kExtension[] = L".7z";
constexpr size_t kLargoExtension = 3;

bool TerminaEn7z(const std::wstring& nombre) {
  return nombre.size() >= kLargoExtension && IgualesSinMayusculas(nombre.substr(nombre.size() - kLargoExtension), kExtension);
}

std::wstring Mayusculas(std::wstring texto) {
  std::transform(texto.begin(), texto.end(), texto.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
  return texto;
}

// Takes the part before the first dot, drops trailing spaces and upper-cases it. For example,
// "com3 .txt" gives "COM3", which then matches the COM-plus-digit rule.
bool EsNombreDeDispositivo(const std::wstring& nombre) {
  // The system reserves these names with any extension ("CON.exe" is the console too).
  std::wstring base = nombre.substr(0, nombre.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  base = Mayusculas(base);
  static constexpr std::array<const wchar_t*, 6> kFijos = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find_if(kFijos.begin(), kFijos.end(), [&](const wchar_t* r) { return base == r; }) != kFijos.end()) return true;
  return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'0' && base[3] <= L'9';
}

// A double counts only when it is whole and no larger than 9e15 in magnitude, a range in which
// every integer is exact in a double; 1.5 or 1e16 fails. Any other value must be numeric and not
// text, null, empty or an object before CLngLng converts it.
bool Numero(const Dictionary& dic, const wchar_t* clave, long long& numero) {
  if (!ExisteClave(dic, clave)) return false;
  const Variant& valor = dic.Item(clave);
  const double* doble = valor.Si<double>();
  if (doble) {
    if (*doble != std::floor(*doble) || std::fabs(*doble) > 9.0e15) return false;
    numero = static_cast<long long>(*doble);
    return true;
  }
  if (valor.EsTexto() || valor.IsNull() || valor.IsEmpty() || valor.IsObject() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

bool Texto(const Dictionary& dic, const wchar_t* clave, std::wstring& texto) {
  if (!ExisteClave(dic, clave)) return false;
  const std::wstring* valor = dic.Item(clave).Texto();
  if (!valor) return false;
  texto = *valor;
  return true;
}

}  // namespace

bool ExisteClave(const Dictionary& dic, const std::wstring& clave) {
  const std::vector<std::wstring> claves = dic.Keys();
  return std::any_of(claves.begin(), claves.end(), [&](const std::wstring& k) { return IgualesSinMayusculas(k, clave); });
}

bool EsNombreDeArchivoSeguro(const std::wstring& nombre) {
  if (!TerminaEn7z(nombre)) return false;
  if (nombre.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return false;
  if (std::any_of(nombre.begin(), nombre.end(), [](wchar_t c) { return c < 32; })) return false;
  if (nombre.find(L"..") != std::wstring::npos) return false;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);
  // instalado is the name without ".7z". For "a .7z" it is "a ", which fails on its trailing
  // space.
  if (instalado.empty() || instalado.front() == L' ' || instalado.back() == L' ' || instalado.back() == L'.') return false;
  return !EsNombreDeDispositivo(instalado);
}

// Members are checked in this order, and the first failure returns. Fields read before that
// failure are already written into datos, while version is stored only after every check has
// passed.
std::wstring LeerManifiesto(const Dictionary& dic, DatosManifiesto& datos) {
  long long version = 0;
  if (!Texto(dic, L"url", datos.url)) return L"falta \"url\" o no es un texto";
  if (!Numero(dic, L"version", version) || version < INT32_MIN || version > INT32_MAX)
    return L"falta \"version\" o no es un número entero";
  if (!Texto(dic, L"sha256", datos.sha256)) return L"falta \"sha256\" o no es un texto";
  if (!Numero(dic, L"tamBytes", datos.tambytes) || datos.tambytes < 0 || datos.tambytes > INT32_MAX)
    return L"falta \"tamBytes\" o no es un número entero";
  if (!Texto(dic, L"shaZip", datos.shazip)) return L"falta \"shaZip\" o no es un texto";
  if (!Numero(dic, L"tamZip", datos.tamzip) || datos.tamzip < 0) return L"falta \"tamZip\" o no es un número entero";
  datos.version = static_cast<int32_t>(version);
  return L"";
}
