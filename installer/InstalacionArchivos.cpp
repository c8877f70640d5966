// Instalacion: unpacking, waiting for and deleting files, folders and paths.
#include "InstalacionArchivos.h"

#include <shlobj.h>

#include "Archivos.h"
#include "Carga.h"
#include "InstalacionProcesos.h"
#include "Manija.h"
#include "Procesos.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr size_t kLargoExtension = 3;  // ".7z"
constexpr int16_t kEsperaDesempacado = 20;
// How long a decoder held by someone else (an antivirus that scans it) is waited for.
constexpr DWORD kEsperaDecodificadorMs = 10000;
constexpr DWORD kPasoEsperaMs = 100;
// The decoder's listing: "<date> <time> <attributes> <size>  <name>", the date and time 19
// characters (blank when the archive stores none), the attributes 5 ("D" first for a folder).
constexpr size_t kInicioAtributos = 20;
constexpr size_t kLargoAtributos = 5;

// Opens the decoder as the system opens a program it starts, waiting while someone else holds
// it (an antivirus scanning it lets go of it again). While the handle lives nobody can write,
// rename or delete it, so the file checked is the file run.
Manija Retener(const std::wstring& decodificador) {
  const ULONGLONG limite = GetTickCount64() + kEsperaDecodificadorMs;
  for (;;) {
    Manija retenido(CreateFileW(decodificador.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (retenido || GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() >= limite) return retenido;
    Sleep(kPasoEsperaMs);
  }
}

// One entry of the listing, or false for the decoder's other lines.
bool LeerEntrada(const std::wstring& linea, std::wstring& nombre) {
  if (linea.size() <= kInicioAtributos + kLargoAtributos + 3 || linea[kInicioAtributos - 1] != L' ') return false;
  const std::wstring atributos = linea.substr(kInicioAtributos, kLargoAtributos);
  if (atributos.find_first_not_of(L".DRHSA") != std::wstring::npos) return false;
  size_t p = kInicioAtributos + kLargoAtributos;
  while (p < linea.size() && linea[p] == L' ') ++p;
  const size_t cifras = p;
  while (p < linea.size() && iswdigit(linea[p])) ++p;
  if (p == cifras || linea.compare(p, 2, L"  ") != 0) return false;
  nombre = linea.substr(p + 2);
  if (atributos[0] == L'D' && !nombre.ends_with(L"/")) nombre += L"/";
  return true;
}

}  // namespace

std::wstring Decodificador(const std::wstring& carpeta) { return UnirRuta(carpeta, L"7zdec.dll"); }

bool ListarArchivo(const std::wstring& decodificador, const std::wstring& archivo7z, std::vector<std::wstring>& entradas) {
  std::string salida;
  const CorridaOculta corrida = CorrerOculto(decodificador, L"l \"" + archivo7z + L"\"", L"", INFINITE, &salida);
  if (corrida.fin != CorridaOculta::Fin::Termino || corrida.codigo != 0) return false;
  entradas.clear();
  // A console program writes in the OEM code page.
  for (std::wstring linea : Split(BytesATexto(salida, CP_OEMCP), L"\n")) {
    while (!linea.empty() && (linea.back() == L'\r' || linea.back() == L' ')) linea.pop_back();
    std::wstring nombre;
    if (LeerEntrada(linea, nombre)) entradas.push_back(nombre);
  }
  return true;
}

bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta, const std::wstring& decodificador,
                  std::wstring* motivo) {
  if (archivo7z.size() <= kLargoExtension || !ExisteArchivo(archivo7z)) return false;
  const std::wstring destino = archivo7z.substr(0, archivo7z.size() - kLargoExtension);
  const std::wstring nombre = destino.substr(destino.find_last_of(L'\\') + 1);
  const std::wstring archivo = nombre + L".7z";
  const auto falla = [&](const std::wstring& texto) {
    if (motivo) *motivo = texto;
    return false;
  };
  if (decodificador.empty() || !ExisteArchivo(decodificador)) return falla(L"falta el desempacador 7zdec.dll");
  // Held from the check of its digest until it has run, so the file checked is the one run.
  const Manija retenido = Retener(decodificador);
  if (!retenido) {
    Traza({L"Descomprimir", L"No se pudo abrir el decodificador (" + std::to_wstring(GetLastError()) + L")", decodificador});
    return falla(L"no se pudo abrir el desempacador 7zdec.dll (¿lo retiene un antivirus?)");
  }
  if (!IgualesSinMayusculas(CalcularSHA256(decodificador), kShaDecodificador)) {
    Traza({L"Descomprimir", L"El decodificador no es el que trae el instalador", decodificador});
    return falla(L"el desempacador 7zdec.dll no es el del instalador");
  }
  std::vector<std::wstring> entradas;
  if (!ListarArchivo(decodificador, archivo7z, entradas)) return falla(L"el archivo " + archivo + L" no se pudo leer");
  if (entradas.size() != 1 || !IgualesSinMayusculas(entradas.front(), nombre)) {
    Traza({L"Descomprimir", L"El archivo no contiene solo " + nombre, archivo7z, Join(entradas, L", ")});
    return falla(L"el archivo " + archivo + L" no contiene solo " + nombre);
  }
  if (ExisteArchivo(destino)) {
    DeleteFileW(destino.c_str());
    if (ExisteArchivo(destino)) return falla(L"no se pudo borrar el " + nombre + L" anterior");
  }
  // Without stored paths: whatever the archive says, nothing is written outside carpeta.
  const CorridaOculta corrida = CorrerOculto(decodificador, L"e \"" + archivo7z + L"\"", carpeta);
  if (corrida.fin != CorridaOculta::Fin::Termino || corrida.codigo != 0 || !EsperarArchivo(destino, kEsperaDesempacado, false) ||
      LongitudArchivo(destino) <= 0) {
    return falla(L"el archivo " + archivo + L" no se pudo desempacar");
  }
  // Read-only, hidden or system as the archive stored it would stay on the installed file.
  SetFileAttributesW(destino.c_str(), FILE_ATTRIBUTE_NORMAL);
  BorrarArchivo(archivo7z, L"");
  return true;
}

bool BorrarArchivo(const std::wstring& ruta, const std::wstring& exe) {
  if (exe.empty()) return BorrarArchivoConReintento(ruta, nullptr);
  return BorrarArchivoConReintento(ruta, [&exe] { MatarProceso(exe); });
}

std::wstring UnirRuta(const std::wstring& carpeta, const std::wstring& nombre) {
  if (!ExisteCarpeta(carpeta) && !CreateDirectoryW(carpeta.c_str(), nullptr)) return L"";
  if (carpeta.back() == L'\\') return carpeta + nombre;
  return carpeta + L"\\" + nombre;
}

std::wstring CarpetaEspecial(int32_t csidl) {
  wchar_t ruta[520] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, ruta))) return L"";
  return ruta;
}
