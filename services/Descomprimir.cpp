#include "Descomprimir.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "Archivos.h"
#include "Manija.h"
#include "Procesos.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"

namespace {

constexpr std::wstring_view kExtension7z = L".7z";
constexpr wchar_t kCabecera[] = L"7z Decoder ";
constexpr wchar_t kResumen[] = L"Everything is Ok";
// An entry's line: the date and time, a blank, the attributes, a blank, then the size.
constexpr wchar_t kFormaFecha[] = L"0000-00-00 00:00:00";
constexpr size_t kLargoFecha = 19;
constexpr wchar_t kAtributos[] = L"DRHSA";
constexpr size_t kLargoAtributos = 5;
constexpr size_t kInicioTamano = kLargoFecha + 1 + kLargoAtributos + 1;
// A decoder that hangs must not hold the program forever; it usually ends within seconds.
constexpr DWORD kLimiteDecodificadorMs = 10 * 60 * 1000;
// How long a decoder or an archive held by someone else (an antivirus that scans it) is waited for.
constexpr DWORD kEsperaDecodificadorMs = 10000;
constexpr int16_t kEsperaArchivo = 10;
constexpr DWORD kPasoEsperaMs = 100;
// How long the unpacked file may stay held (an antivirus scanning it) before it is read.
constexpr int16_t kEsperaDesempacado = 20;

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

// "YYYY-MM-DD HH:MM:SS", or blanks when the archive stores no date. A year past 9999 widens it
// and the line no longer fits.
bool EsFecha(std::wstring_view texto) {
  if (texto.find_first_not_of(L' ') == std::wstring_view::npos) return true;
  for (size_t i = 0; i < kLargoFecha; ++i) {
    if (kFormaFecha[i] == L'0' ? !std::iswdigit(texto[i]) : texto[i] != kFormaFecha[i]) return false;
  }
  return true;
}

// One entry's line of the listing.
bool LeerEntrada(const std::wstring& linea, std::wstring& nombre) {
  if (linea.size() < kInicioTamano + 4 || !EsFecha(std::wstring_view(linea).substr(0, kLargoFecha)) ||
      linea[kLargoFecha] != L' ' || linea[kInicioTamano - 1] != L' ') {
    return false;
  }
  for (size_t i = 0; i < kLargoAtributos; ++i) {
    const wchar_t c = linea[kLargoFecha + 1 + i];
    if (c != L'.' && c != kAtributos[i]) return false;
  }
  // The size is right-aligned in a column of 10 (wider for a larger number).
  size_t p = linea.find_first_not_of(L' ', kInicioTamano);
  const size_t cifras = p;
  while (p < linea.size() && std::iswdigit(linea[p])) ++p;
  if (p == cifras || linea.compare(p, 2, L"  ") != 0 || p + 2 >= linea.size()) return false;
  nombre = linea.substr(p + 2);
  if (linea[kLargoFecha + 1] == L'D' && !nombre.ends_with(L"/")) nombre += L"/";
  return true;
}

// A bare file name: no folder, drive or control character.
bool EsNombreSimple(const std::wstring& nombre) {
  return nombre.find_first_of(L"\\/:") == std::wstring::npos &&
         std::none_of(nombre.begin(), nombre.end(), [](wchar_t c) { return std::iswcntrl(c); });
}

// What the decoder prints for a name in its listing: the name in the OEM code page, each letter
// the code page lacks written as the system's nearest one or as "_". A name outside the code page
// (Spanish names often are) is compared in that form; what comes out is then checked by its
// whole name. Where the conversion fails (a UTF-8 code page takes no replacement letter), the
// name is compared as it is.
std::wstring ComoLoImprime(const std::wstring& nombre) {
  if (nombre.empty()) return nombre;
  const int largo = static_cast<int>(nombre.size());
  const int n = WideCharToMultiByte(CP_OEMCP, 0, nombre.data(), largo, nullptr, 0, "_", nullptr);
  if (n <= 0) return nombre;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, nombre.data(), largo, bytes.data(), n, "_", nullptr);
  return BytesATexto(bytes, CP_OEMCP);
}

// A name that an ANSI program receives unchanged as its argument.
bool CabeEnAnsi(const std::wstring& nombre) {
  BOOL perdido = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, nombre.data(), static_cast<int>(nombre.size()),
                                    nullptr, 0, nullptr, &perdido);
  return n > 0 && !perdido;
}

// The decoder takes its archive's path as an ANSI argument, so it cannot open one whose path holds
// a letter outside the ANSI code page. It runs in carpeta and gets the archive's bare name there;
// an archive named outside the code page, or lying elsewhere, takes the name kArchivoEntregado in
// carpeta while the decoder reads it and gets its own name back when it stays.
class Entrega {
 public:
  Entrega(const std::wstring& archivo7z, const std::wstring& carpeta) : original_(archivo7z) {
    const size_t barra = archivo7z.find_last_of(L'\\');
    const std::wstring nombre = archivo7z.substr(barra + 1);
    if (barra != std::wstring::npos && MismaCarpeta(archivo7z.substr(0, barra), carpeta) && CabeEnAnsi(nombre)) {
      nombre_ = nombre;
      ruta_ = archivo7z;
      return;
    }
    ruta_ = SinBarraFinal(carpeta) + L"\\" + kArchivoEntregado;
    if (!MoveFileExW(archivo7z.c_str(), ruta_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Traza({L"Descomprimir", L"No se pudo renombrar (" + std::to_wstring(GetLastError()) + L")", archivo7z});
      ruta_.clear();
      return;
    }
    nombre_ = kArchivoEntregado;
    movido_ = true;
  }
  ~Entrega() {
    if (movido_ && ExisteArchivo(ruta_)) MoveFileExW(ruta_.c_str(), original_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  Entrega(const Entrega&) = delete;
  Entrega& operator=(const Entrega&) = delete;

  bool Lista() const { return !ruta_.empty(); }
  // The archive's name in carpeta, for the decoder's command line.
  const std::wstring& Nombre() const { return nombre_; }
  // Where the archive lies while the decoder reads it.
  const std::wstring& Ruta() const { return ruta_; }

 private:
  static bool MismaCarpeta(const std::wstring& a, const std::wstring& b) {
    return IgualesSinMayusculas(SinBarraFinal(a), SinBarraFinal(b));
  }

  std::wstring original_;
  std::wstring nombre_;
  std::wstring ruta_;
  bool movido_ = false;
};

// How the decoder's run ended, for the trace.
std::wstring ComoTermino(const CorridaOculta& corrida) {
  switch (corrida.fin) {
    case CorridaOculta::Fin::NoInicio:
      return L"no se inició (error " + std::to_wstring(corrida.codigo) + L")";
    case CorridaOculta::Fin::Agotado:
      return L"tiempo agotado";
    case CorridaOculta::Fin::Termino:
      break;
  }
  return L"código " + std::to_wstring(corrida.codigo);
}

bool Listar(const Decodificador& decodificador, const Entrega& entrega, const std::wstring& carpeta,
            std::vector<std::wstring>& entradas) {
  std::string salida;
  const CorridaOculta corrida =
      CorrerOculto(decodificador.ruta, L"l \"" + entrega.Nombre() + L"\"", carpeta, kLimiteDecodificadorMs, &salida);
  // A console program writes in the OEM code page.
  const std::wstring listado = BytesATexto(salida, CP_OEMCP);
  if (corrida.fin == CorridaOculta::Fin::Termino && corrida.codigo == 0 && LeerListado(listado, entradas)) return true;
  Traza({L"Descomprimir", L"El listado no se lee", entrega.Ruta(), ComoTermino(corrida), listado});
  return false;
}

}  // namespace

bool LeerListado(const std::wstring& listado, std::vector<std::wstring>& entradas) {
  std::vector<std::wstring> lineas = Split(listado, L"\n");
  for (std::wstring& linea : lineas) {
    if (!linea.empty() && linea.back() == L'\r') linea.pop_back();
  }
  size_t inicio = 0, fin = lineas.size();
  while (inicio < fin && lineas[inicio].empty()) ++inicio;
  while (fin > inicio && lineas[fin - 1].empty()) --fin;
  if (fin - inicio < 4 || !lineas[inicio].starts_with(kCabecera) || !lineas[inicio + 1].empty() ||
      lineas[fin - 1] != kResumen || !lineas[fin - 2].empty()) {
    return false;
  }
  std::vector<std::wstring> leidas;
  for (size_t i = inicio + 2; i < fin - 2; ++i) {
    std::wstring nombre;
    if (!LeerEntrada(lineas[i], nombre)) return false;
    leidas.push_back(nombre);
  }
  entradas = std::move(leidas);
  return true;
}

bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta, const Decodificador& decodificador,
                  std::wstring* motivo) {
  const std::wstring archivo = NombreEnRuta(archivo7z);
  const auto falla = [&](const std::wstring& texto) {
    if (motivo) *motivo = texto;
    return false;
  };
  Traza({L"Descomprimir", L"Iniciando", archivo7z});
  if (archivo.size() <= kExtension7z.size() || !ExisteArchivo(archivo7z)) return falla(L"falta el archivo " + archivo);
  const std::wstring nombre = archivo.substr(0, archivo.size() - kExtension7z.size());
  const std::wstring destino = SinBarraFinal(carpeta) + L"\\" + nombre;
  if (decodificador.ruta.empty() || !ExisteArchivo(decodificador.ruta)) {
    Traza({L"Descomprimir", L"7zdec.dll no encontrado", decodificador.ruta});
    return falla(L"falta el desempacador 7zdec.dll");
  }
  const Manija retenido = Retener(decodificador.ruta);
  if (!retenido) {
    Traza({L"Descomprimir", L"No se pudo abrir el decodificador (" + std::to_wstring(GetLastError()) + L")",
           decodificador.ruta});
    return falla(L"no se pudo abrir el desempacador 7zdec.dll (¿lo retiene un antivirus?)");
  }
  if (!decodificador.sha.empty() && !IgualesSinMayusculas(CalcularSHA256(decodificador.ruta), decodificador.sha)) {
    Traza({L"Descomprimir", L"El decodificador no es el que trae el instalador", decodificador.ruta});
    return falla(L"el desempacador 7zdec.dll no es el del instalador");
  }
  // An archive just written may still be held by an antivirus that scans it.
  if (!EsperarArchivo(archivo7z, kEsperaArchivo, false)) return falla(L"el archivo " + archivo + L" está en uso");

  const Entrega entrega(archivo7z, carpeta);
  if (!entrega.Lista()) return falla(L"el archivo " + archivo + L" está en uso");
  std::vector<std::wstring> entradas;
  if (!Listar(decodificador, entrega, carpeta, entradas)) return falla(L"el archivo " + archivo + L" no se pudo leer");
  if (!std::all_of(entradas.begin(), entradas.end(), EsNombreSimple)) {
    Traza({L"Descomprimir", L"Nombre no válido en el archivo", archivo7z, Join(entradas, L", ")});
    return falla(L"el archivo " + archivo + L" guarda un nombre no válido");
  }
  if (entradas.size() != 1 || !IgualesSinMayusculas(entradas.front(), ComoLoImprime(nombre))) {
    Traza({L"Descomprimir", L"El archivo no contiene solo " + nombre, archivo7z, Join(entradas, L", ")});
    return falla(L"el archivo " + archivo + L" no contiene solo " + nombre);
  }

  if (ExisteArchivo(destino)) {
    Traza({L"Descomprimir", L"Eliminando anterior", destino});
    DeleteFileW(destino.c_str());
    if (ExisteArchivo(destino)) {
      Traza({L"Descomprimir", L"No se pudo eliminar", destino});
      return falla(L"no se pudo borrar el " + nombre + L" anterior");
    }
  }
  // Without stored paths: whatever the archive says, nothing is written outside carpeta.
  Traza({L"Descomprimir", L"Ejecutando 7zdec", archivo7z});
  const CorridaOculta corrida =
      CorrerOculto(decodificador.ruta, L"e \"" + entrega.Nombre() + L"\"", carpeta, kLimiteDecodificadorMs);
  if (corrida.fin != CorridaOculta::Fin::Termino || corrida.codigo != 0) {
    Traza({L"Descomprimir", L"7zdec falló", ComoTermino(corrida)});
    return falla(L"el archivo " + archivo + L" no se pudo desempacar");
  }
  Traza({L"Descomprimir", L"7zdec completado"});
  // The listing showed the name as the code page prints it; what came out has the whole name.
  if (!ExisteArchivo(destino)) {
    Traza({L"Descomprimir", L"No salió " + nombre, carpeta});
    return falla(L"el archivo " + archivo + L" no contiene solo " + nombre);
  }
  Traza({L"Descomprimir", L"Esperando AV", destino});
  if (!EsperarArchivo(destino, kEsperaDesempacado, false)) {
    Traza({L"Descomprimir", L"Timeout AV"});
    return falla(L"no se pudo leer el " + nombre + L" desempacado (¿lo retiene un antivirus?)");
  }
  const long long longitud = LongitudArchivo(destino);
  if (longitud <= 0) {
    Traza({L"Descomprimir", L"Archivo vacío"});
    return falla(L"el archivo " + archivo + L" dejó " + nombre + L" vacío");
  }
  Traza({L"Descomprimir", L"Tamaño: " + std::to_wstring(longitud) + L" bytes"});
  // Read-only, hidden or system as the archive stored it would stay on the installed file.
  SetFileAttributesW(destino.c_str(), FILE_ATTRIBUTE_NORMAL);
  // An archive someone still holds (an antivirus scanning it) stays; the file came out whole.
  if (!BorrarArchivoConReintento(entrega.Ruta(), nullptr)) {
    Traza({L"Descomprimir", L"No se pudo borrar el archivo", entrega.Ruta()});
  }
  Traza({L"Descomprimir", L"Completado OK"});
  return true;
}
