#include "Preparacion.h"

#include <windows.h>

#include <vector>

#include "Archivos.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr int kIntentosReemplazo = 20;
constexpr DWORD kPausaReemplazoMs = 250;

// Size first, so a wrong file is not read through; then the digest, case ignored. A difference
// is traced as "<etiqueta><digest>" and the length.
bool Coincide(const std::wstring& ruta, const std::wstring& sha, std::optional<long long> tam, const wchar_t* etiqueta) {
  const long long largo = LongitudArchivo(ruta);
  if (largo < 0 || (tam && largo != *tam)) {
    Traza({etiqueta + std::wstring(L"longitud"), std::to_wstring(largo), ruta});
    return false;
  }
  const std::wstring calculado = CalcularSHA256(ruta);
  if (IgualesSinMayusculas(calculado, sha)) return true;
  Traza({etiqueta + calculado, std::to_wstring(largo), ruta});
  return false;
}

}  // namespace

Preparacion::Preparacion(const std::wstring& carpeta, const std::wstring& etiqueta, const std::wstring& nombre)
    : nombre_(nombre) {
  const std::wstring base = SinBarraFinal(carpeta);
  destino_ = base + L"\\" + nombre;
  if (!ExisteCarpeta(base) && !CreateDirectoryW(base.c_str(), nullptr)) return;
  ruta_ = base + L"\\" + kPrefijoPreparacion + etiqueta;
  // A leftover that stays would be taken for what this run unpacks.
  if (!BorrarArbol(ruta_)) {
    Traza({L"Preparacion", L"No se pudo borrar lo que quedó de otra vez", ruta_});
    return;
  }
  lista_ = CreateDirectoryW(ruta_.c_str(), nullptr) != FALSE;
}

Preparacion::~Preparacion() {
  if (!ruta_.empty() && !BorrarArbol(ruta_)) Traza({L"Preparacion", L"No se pudo borrar", ruta_});
}

bool Preparacion::Lista() const { return lista_; }

bool Preparacion::EmpacadoCoincide(const std::wstring& sha, std::optional<long long> tam) const {
  return Coincide(Empacado(), sha, tam, L"shazip: ");
}

bool Preparacion::NuevoCoincide(const std::wstring& sha, std::optional<long long> tam) const {
  return Coincide(Nuevo(), sha, tam, L"sha256: ");
}

bool Preparacion::DestinoCoincide(const std::wstring& sha, long long tam) const {
  return ExisteArchivo(destino_) && Coincide(destino_, sha, tam, L"instalado: ");
}

std::wstring Preparacion::Desempacar(const Decodificador& decodificador) const {
  std::wstring motivo;
  if (!Descomprimir(Empacado(), ruta_, decodificador, &motivo)) return motivo;
  // The listing said so; what the decoder wrote must say so too. The archive it was given stays
  // when someone still holds it: that is no second file.
  std::vector<EntradaDeCarpeta> entradas = EntradasDeCarpeta(ruta_);
  std::erase_if(entradas, [&](const EntradaDeCarpeta& e) {
    return !e.carpeta &&
           (IgualesSinMayusculas(e.nombre, nombre_ + L".7z") || IgualesSinMayusculas(e.nombre, kArchivoEntregado));
  });
  if (entradas.size() != 1 || entradas.front().carpeta || !IgualesSinMayusculas(entradas.front().nombre, nombre_)) {
    Traza({L"Preparacion", L"El archivo dejó otra cosa que " + nombre_, ruta_});
    return L"el archivo " + nombre_ + L".7z no contiene solo " + nombre_;
  }
  return L"";
}

bool Preparacion::Reemplazar() const {
  // An installed file left read-only would refuse every later update.
  if (ExisteArchivo(destino_)) SetFileAttributesW(destino_.c_str(), FILE_ATTRIBUTE_NORMAL);
  DWORD error = 0;
  for (int intento = 1; intento <= kIntentosReemplazo; ++intento) {
    if (MoveFileExW(Nuevo().c_str(), destino_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error = GetLastError();
    if (intento < kIntentosReemplazo) Sleep(kPausaReemplazoMs);
  }
  Traza({L"Preparacion", L"No se pudo reemplazar", destino_, std::to_wstring(error)});
  return false;
}
