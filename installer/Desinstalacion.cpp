// Instalacion: the uninstall.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "App.h"
#include "ArchivoConfig.h"
#include "BaseConfig.h"
#include "CarpetasShell.h"
#include "Err.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "MsgBox.h"
#include "Preparacion.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"

namespace {

// Where the work modules store the documents they produce: kept when they hold any.
constexpr const wchar_t* kCarpetasDeDocumentos[] = {L"PDF", L"XML"};
// The settings entries of the output folders the user chose in the program (PDF, XML).
constexpr int32_t kConfigCarpetasDeSalida[] = {3, 4};
constexpr wchar_t kTitulo[] = L"Desinstalar Quenvaro";
// At most this many of the files left behind are named in the message.
constexpr size_t kRestosNombrados = 10;
// How many times, about a second apart, the installer's own file is tried once it has ended.
constexpr int kRondasDeBorrado = 300;

bool TieneArchivos(const std::wstring& carpeta) {
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    if (!e.carpeta || (!e.enlace && TieneArchivos(carpeta + L"\\" + e.nombre))) return true;
  }
  return false;
}

// Whether ruta lies inside carpeta (below it, not carpeta itself).
bool Dentro(const std::wstring& ruta, const std::wstring& carpeta) {
  const std::wstring prefijo = LCase(SinBarraFinal(carpeta)) + L"\\";
  return LCase(ruta).starts_with(prefijo) && ruta.size() > prefijo.size();
}

bool MismaRuta(const std::wstring& a, const std::wstring& b) {
  return IgualesSinMayusculas(SinBarraFinal(RutaLarga(a)), SinBarraFinal(RutaLarga(b)));
}

// The output folders chosen in the program, read from the install folder's settings file once
// its engine is the one this installer carries; none when they cannot be read, and then motivo
// says why.
std::optional<std::vector<std::wstring>> CarpetasDeSalida(const std::wstring& carpeta, std::wstring& motivo) {
  if (!PrepararMotor(carpeta + L"\\")) {
    motivo = L"base.dll no es la de este instalador o no se pudo abrir";
    return std::nullopt;
  }
  AbrirBaseConfig(carpeta);
  std::vector<std::wstring> rutas;
  for (const int32_t id : kConfigCarpetasDeSalida) {
    if (!BaseConfig->Abierta()) break;
    const Variant valor = BaseConfig->Escalar(L"SELECT Valor FROM Config WHERE ID_Config = ?", Variant(id));
    if (const std::wstring* texto = valor.Texto(); texto && !texto->empty()) rutas.push_back(RutaLarga(*texto));
  }
  // Every step of the file, from its opening on, leaves its error here.
  const bool leidas = BaseConfig->Abierta() && BaseConfig->UltimoError().empty();
  if (!leidas) motivo = L"no se pudo abrir " + carpeta + L"\\" + kArchivoConfig + L": " + BaseConfig->UltimoError();
  // The file goes with the rest of the folder.
  CerrarBase();
  if (!leidas) return std::nullopt;
  return rutas;
}

// The folders the uninstall keeps, as full paths: the document folders inside the install
// folder that hold files; when the output folders cannot be read, any folder that holds files
// may be one, so every one but the installer's own is kept, and motivo says why.
struct Conservadas {
  std::vector<std::wstring> carpetas;
  std::wstring motivo;
};

Conservadas DocumentosQueQuedan(const std::wstring& carpeta) {
  Conservadas conservadas;
  std::vector<std::wstring> candidatas;
  for (const wchar_t* nombre : kCarpetasDeDocumentos) candidatas.push_back(carpeta + L"\\" + nombre);
  if (const auto salida = CarpetasDeSalida(carpeta, conservadas.motivo)) {
    for (const std::wstring& ruta : *salida) {
      if (Dentro(RutaLarga(ruta), RutaLarga(carpeta))) candidatas.push_back(ruta);
    }
  } else {
    Traza({L"Desinstalar", L"Sin leer las carpetas de salida: se conservan las carpetas con archivos", conservadas.motivo});
    for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
      if (e.carpeta && !e.enlace && !LCase(e.nombre).starts_with(kPrefijoPreparacion)) {
        candidatas.push_back(carpeta + L"\\" + e.nombre);
      }
    }
  }
  for (const std::wstring& ruta : candidatas) {
    if (!ExisteCarpeta(ruta) || !TieneArchivos(ruta)) continue;
    bool repetida = false;
    for (const std::wstring& q : conservadas.carpetas) repetida = repetida || MismaRuta(q, ruta);
    if (!repetida) conservadas.carpetas.push_back(ruta);
  }
  return conservadas;
}

std::wstring Pregunta(const std::wstring& nombre, const Conservadas& conservadas) {
  std::wstring texto = L"¿Desea desinstalar " + nombre + L"?";
  if (!conservadas.motivo.empty()) {
    texto += L"\n\nNo se pudieron leer las carpetas de salida elegidas en " + nombre + L" (" + conservadas.motivo +
             L"); para no borrar documentos se conserva toda carpeta que guarde archivos.";
  }
  if (conservadas.carpetas.empty()) return texto;
  texto += L"\n\nSus documentos no se borrarán; quedan en:";
  for (const std::wstring& ruta : conservadas.carpetas) texto += L"\n" + ruta;
  return texto;
}

// Removes what carpeta holds but the kept folders and the files the installer itself holds,
// entry by entry; what stays is added to restos.
void BorrarContenido(const std::wstring& carpeta, const std::vector<std::wstring>& quedan,
                     const std::vector<std::wstring>& propios, std::vector<std::wstring>& restos) {
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + e.nombre;
    bool guardada = false, contiene = false;
    for (const std::wstring& q : quedan) {
      guardada = guardada || MismaRuta(q, ruta);
      contiene = contiene || Dentro(RutaLarga(q), RutaLarga(ruta));
    }
    bool propio = false;
    for (const std::wstring& p : propios) propio = propio || (!e.carpeta && MismaRuta(ruta, p));
    if (guardada || propio) continue;
    if (e.carpeta && !e.enlace && contiene) {
      BorrarContenido(ruta, quedan, propios, restos);
      continue;
    }
    if (e.carpeta ? BorrarArbol(ruta) : (SetFileAttributesW(ruta.c_str(), FILE_ATTRIBUTE_NORMAL), DeleteFileW(ruta.c_str()),
                                          !ExisteArchivo(ruta))) {
      continue;
    }
    restos.push_back(ruta);
  }
}

void BorrarAccesos(const std::wstring& nombre) {
  try {
    const std::wstring escritorio = AccesoEscritorio(nombre);
    if (ExisteArchivo(escritorio)) DeleteFileW(escritorio.c_str());
    const std::wstring programas = AccesoProgramas(nombre);
    if (ExisteArchivo(programas)) DeleteFileW(programas.c_str());
    const std::wstring carpeta = CarpetaProgramas() + L"\\" + nombre;
    if (ExisteCarpeta(carpeta)) RemoveDirectoryW(carpeta.c_str());
  } catch (const ErrorVB&) {
  }
}

// The installer cannot delete its own file, nor the engine it loaded, while it runs: a hidden
// command processor that outlives it tries to delete them about once a second until the
// installer has let go of its file (at most kRondasDeBorrado times), then removes the folder
// when nothing else is left there. It runs in System32 and names every program by its path
// there: a "ping" that anyone left in the user's folders never runs with the installer's rights.
// The command is short whatever the folder holds.
void BorrarPropiosAlTerminar(const std::wstring& carpeta, const std::vector<std::wstring>& propios) {
  wchar_t ruta[MAX_PATH];
  const UINT largo = GetSystemDirectoryW(ruta, MAX_PATH);
  if (largo == 0 || largo >= MAX_PATH) return;
  const std::wstring sistema(ruta, largo);
  const std::wstring cmd = sistema + L"\\cmd.exe";
  std::wstring archivos;
  for (const std::wstring& propio : propios) archivos += L" \"" + propio + L"\"";
  const std::wstring instalador = L"\"" + propios.front() + L"\"";
  const std::wstring borrar = L"del /f /q /a" + archivos + L" 2>nul";
  // /d: no AutoRun command of the registry runs in it. One echo request a second is the pause.
  std::wstring linea = L"\"" + cmd + L"\" /d /c (for /l %i in (1,1," + std::to_wstring(kRondasDeBorrado) +
                       L") do if exist " + instalador + L" (" + borrar + L" & if exist " + instalador + L" \"" +
                       sistema + L"\\ping.exe\" -n 2 127.0.0.1 >nul)) & " + borrar + L" & rd \"" + carpeta + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(cmd.c_str(), linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, sistema.c_str(),
                      &inicio, &info)) {
    Traza({L"Desinstalar", L"No se pudo iniciar la eliminación del instalador", carpeta});
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

void AvisarRestos(const std::wstring& carpeta, const std::vector<std::wstring>& restos) {
  std::wstring texto = L"No se pudieron borrar " + std::to_wstring(restos.size()) +
                       (restos.size() == 1 ? L" archivo" : L" archivos") + L" de " + carpeta + L":";
  for (size_t i = 0; i < restos.size() && i < kRestosNombrados; ++i) texto += L"\n" + restos[i];
  if (restos.size() > kRestosNombrados) texto += L"\n...";
  texto += L"\n\nCierre los programas que los usan y vuelva a desinstalar Quenvaro.";
  MsgBox(texto, vbExclamation, kTitulo);
}

}  // namespace

bool Desinstalar(const std::wstring& nombre, bool silencioso) {
  if (!CorreDesdeLaInstalacion(nombre)) {
    Traza({L"Desinstalar", L"Rechazado: el desinstalador no corre desde la carpeta de instalación", App::Path()});
    if (!silencioso) {
      MsgBox(L"No se puede desinstalar " + nombre + L" desde " + App::Path() +
                 L".\nEjecute el desinstalador de la carpeta de instalación: " + SinBarraFinal(CarpetaInstalacion(nombre)),
             vbExclamation);
    }
    return false;
  }
  const std::wstring carpeta = SinBarraFinal(App::Path());
  if (!silencioso &&
      MsgBox(Pregunta(nombre, DocumentosQueQuedan(carpeta)), vbQuestion | vbYesNo | vbDefaultButton2) != vbYes) {
    return true;
  }
  TerminarProcesosEnCarpeta(carpeta);
  // Read once the programs have ended, so that nothing they were writing is missed.
  const std::vector<std::wstring> quedan = DocumentosQueQuedan(carpeta).carpetas;
  const std::vector<std::wstring> propios = {App::Path() + L"\\" + App::EXEName() + L".exe", carpeta + L"\\base.dll"};
  std::vector<std::wstring> restos;
  BorrarContenido(carpeta, quedan, propios, restos);
  if (!restos.empty()) {
    Traza({L"Desinstalar", L"Quedaron " + std::to_wstring(restos.size()) + L" archivos", Join(restos, L", ")});
    if (!silencioso) AvisarRestos(carpeta, restos);
    return false;
  }
  BorrarAccesos(nombre);
  RegDeleteTreeW(HKEY_CURRENT_USER, ClaveDesinstalacion(nombre).c_str());
  BorrarPropiosAlTerminar(carpeta, propios);
  return true;
}
