// Instalacion: the uninstall.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App.h"
#include "ArchivoConfig.h"
#include "Archivos.h"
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
// The settings entries of the output folders the user chose in the program, and the kind of
// document each receives.
struct CarpetaDeSalida {
  int32_t id;
  const wchar_t* tipo;
};
constexpr CarpetaDeSalida kCarpetasDeSalida[] = {{3, L".pdf"}, {4, L".xml"}};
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

// A path as the uninstall compares it: long form, lower case, without a trailing backslash.
std::wstring Comparable(const std::wstring& ruta) { return LCase(SinBarraFinal(RutaLarga(ruta))); }

// Whether ruta lies inside carpeta (below it, not carpeta itself); both comparable.
bool Dentro(const std::wstring& ruta, const std::wstring& carpeta) {
  return ruta.size() > carpeta.size() + 1 && ruta.starts_with(carpeta + L"\\");
}

// Where the user's documents may lie, read once before the uninstall asks, so that it keeps what
// its question named: the document folders and the output folders inside the install folder, and
// the kinds of document kept wherever they lie in it when an output folder is the install folder
// itself. When the output folders cannot be read, any folder may be one, the install folder too:
// every folder but a preparation folder is a candidate, documents of every kind are kept, and
// motivo says why.
struct Documentos {
  std::vector<std::wstring> carpetas;
  std::vector<const wchar_t*> tipos;
  std::wstring motivo;
};

// The output folders chosen in the program, read from the install folder's settings file once
// its engine is the one this installer carries; false when they cannot be read, and then motivo
// says why.
bool LeerCarpetasDeSalida(const std::wstring& carpeta, Documentos& documentos) {
  if (!PrepararMotor(carpeta + L"\\")) {
    documentos.motivo = L"base.dll no es la de este instalador o no se pudo abrir";
    return false;
  }
  AbrirBaseConfig(carpeta);
  const std::wstring instalacion = Comparable(carpeta);
  for (const CarpetaDeSalida& salida : kCarpetasDeSalida) {
    if (!BaseConfig->Abierta()) break;
    const Variant valor = BaseConfig->Escalar(L"SELECT Valor FROM Config WHERE ID_Config = ?", Variant(salida.id));
    const std::wstring* texto = valor.Texto();
    if (!texto || texto->empty()) continue;
    const std::wstring ruta = RutaLarga(*texto);
    if (Comparable(ruta) == instalacion) {
      documentos.tipos.push_back(salida.tipo);
    } else if (Dentro(Comparable(ruta), instalacion)) {
      documentos.carpetas.push_back(ruta);
    }
  }
  // Every step of the file, from its opening on, leaves its error here.
  const bool leidas = BaseConfig->Abierta() && BaseConfig->UltimoError().empty();
  if (!leidas) {
    documentos.motivo = L"no se pudo abrir " + carpeta + L"\\" + kArchivoConfig + L": " + BaseConfig->UltimoError();
  }
  // The file goes with the rest of the folder.
  CerrarBase();
  return leidas;
}

Documentos DondeHayDocumentos(const std::wstring& carpeta) {
  Documentos documentos;
  for (const wchar_t* nombre : kCarpetasDeDocumentos) documentos.carpetas.push_back(carpeta + L"\\" + nombre);
  if (LeerCarpetasDeSalida(carpeta, documentos)) return documentos;
  Traza({L"Desinstalar", L"Sin leer las carpetas de salida: se conservan las carpetas con archivos",
         documentos.motivo});
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    if (e.carpeta && !e.enlace && !LCase(e.nombre).starts_with(kPrefijoPreparacion)) {
      documentos.carpetas.push_back(carpeta + L"\\" + e.nombre);
    }
  }
  documentos.tipos.clear();
  for (const CarpetaDeSalida& salida : kCarpetasDeSalida) documentos.tipos.push_back(salida.tipo);
  return documentos;
}

bool EsDeTipo(const std::wstring& nombre, const std::vector<const wchar_t*>& tipos) {
  const std::wstring minusculas = LCase(nombre);
  return std::any_of(tipos.begin(), tipos.end(), [&](const wchar_t* tipo) { return minusculas.ends_with(tipo); });
}

// Every file of those kinds below carpeta, outside the preparation folders.
void BuscarDocumentos(const std::wstring& carpeta, const std::vector<const wchar_t*>& tipos,
                      std::vector<std::wstring>& archivos) {
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + e.nombre;
    if (!e.carpeta && EsDeTipo(e.nombre, tipos)) archivos.push_back(ruta);
    if (e.carpeta && !e.enlace && !LCase(e.nombre).starts_with(kPrefijoPreparacion)) {
      BuscarDocumentos(ruta, tipos, archivos);
    }
  }
}

// "archivos PDF y XML" for the kinds ".pdf" and ".xml".
std::wstring TiposMostrados(const std::vector<const wchar_t*>& tipos) {
  std::vector<std::wstring> nombres;
  for (const wchar_t* tipo : tipos) nombres.push_back(UCase(tipo + 1));
  return L"archivos " + Join(nombres, L" y ");
}

// What the uninstall keeps, as it is now: the candidate folders that hold files, whole, and the
// documents of the install folder's own kinds that lie outside them. mostradas names them for the
// question: each folder, and the install folder when it keeps documents of its own.
struct Conservadas {
  std::vector<std::wstring> rutas;
  std::vector<std::wstring> mostradas;
};

Conservadas QueSeConserva(const std::wstring& carpeta, const Documentos& documentos) {
  Conservadas conservadas;
  std::vector<std::wstring> comparables;
  const auto yaEsta = [&](const std::wstring& ruta) {
    const std::wstring c = Comparable(ruta);
    return std::any_of(comparables.begin(), comparables.end(),
                       [&](const std::wstring& q) { return q == c || Dentro(c, q); });
  };
  for (const std::wstring& ruta : documentos.carpetas) {
    if (!ExisteCarpeta(ruta) || !TieneArchivos(ruta) || yaEsta(ruta)) continue;
    conservadas.rutas.push_back(ruta);
    conservadas.mostradas.push_back(ruta);
    comparables.push_back(Comparable(ruta));
  }
  std::vector<std::wstring> archivos;
  if (!documentos.tipos.empty()) BuscarDocumentos(carpeta, documentos.tipos, archivos);
  bool propios = false;
  for (const std::wstring& archivo : archivos) {
    if (yaEsta(archivo)) continue;
    conservadas.rutas.push_back(archivo);
    propios = true;
  }
  if (propios) conservadas.mostradas.push_back(carpeta + L" (" + TiposMostrados(documentos.tipos) + L")");
  return conservadas;
}

std::wstring Pregunta(const std::wstring& nombre, const Documentos& documentos, const Conservadas& conservadas) {
  std::wstring texto = L"¿Desea desinstalar " + nombre + L"?";
  if (!documentos.motivo.empty()) {
    texto += L"\n\nNo se pudieron leer las carpetas de salida elegidas en " + nombre + L" (" + documentos.motivo +
             L"); para no borrar documentos se conserva toda carpeta que guarde archivos y todo archivo PDF o XML.";
  }
  if (conservadas.mostradas.empty()) return texto;
  texto += L"\n\nSus documentos no se borrarán; quedan en:";
  for (const std::wstring& ruta : conservadas.mostradas) texto += L"\n" + ruta;
  return texto;
}

// A file, read-only too; true when it is gone.
bool BorrarSuelto(const std::wstring& ruta) {
  SetFileAttributesW(ruta.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(ruta.c_str());
  return !ExisteArchivo(ruta);
}

bool Contiene(const std::vector<std::wstring>& comparables, const std::wstring& comparable) {
  return std::find(comparables.begin(), comparables.end(), comparable) != comparables.end();
}

// Removes what carpeta holds but what is kept (quedan) and the files the installer itself holds
// (propios), entry by entry, both as comparable paths; what stays is added to restos.
void BorrarContenido(const std::wstring& carpeta, const std::vector<std::wstring>& quedan,
                     const std::vector<std::wstring>& propios, std::vector<std::wstring>& restos) {
  for (const EntradaDeCarpeta& e : EntradasDeCarpeta(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + e.nombre;
    const std::wstring comparable = Comparable(ruta);
    if (Contiene(quedan, comparable) || (!e.carpeta && Contiene(propios, comparable))) continue;
    const bool contiene =
        std::any_of(quedan.begin(), quedan.end(), [&](const std::wstring& q) { return Dentro(q, comparable); });
    if (e.carpeta && !e.enlace && contiene) {
      BorrarContenido(ruta, quedan, propios, restos);
      continue;
    }
    if (e.carpeta ? BorrarArbol(ruta) : BorrarSuelto(ruta)) continue;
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

// Whether a text, written between double quotes on the command processor's line, means itself
// alone whatever the user's settings: with delayed expansion off only "%" expands there (a
// variable, or the loop's own "%i").
bool SinExpansion(const std::wstring& texto) {
  return texto.find_first_of(L"%\"") == std::wstring::npos &&
         std::none_of(texto.begin(), texto.end(), [](wchar_t c) { return c < L' '; });
}

// The folder that holds ruta, with its backslash when it is a drive's root.
std::wstring CarpetaDe(const std::wstring& ruta) {
  std::wstring carpeta = ruta.substr(0, ruta.find_last_of(L'\\'));
  if (carpeta.ends_with(L':')) carpeta += L'\\';
  return carpeta;
}

// The installer cannot delete its own file, nor the engine it loaded, while it runs: a hidden
// command processor that outlives it tries to delete them about once a second until the
// installer has let go of its file (at most kRondasDeBorrado times), then removes the folder
// when nothing else is left there. Its line means one thing on every machine: /d runs no AutoRun
// command, /e:on and /v:off give it the extensions its loop needs and no delayed expansion
// whatever the user's defaults for the command processor, and no path of the user's folders is
// written in it (a "%" or "!" in a folder's name would change it): it runs in the folder that
// holds the install folder and names the files by the install folder's name and their own. (Not
// in the install folder itself: its console would hold that folder until it ends.) It names ping
// by its path in System32: a "ping" that anyone left in the user's folders never runs with the
// installer's rights. The command is short whatever the folder holds.
void BorrarPropiosAlTerminar(const std::wstring& carpeta, const std::vector<std::wstring>& propios) {
  wchar_t ruta[MAX_PATH];
  const UINT largo = GetSystemDirectoryW(ruta, MAX_PATH);
  if (largo == 0 || largo >= MAX_PATH) return;
  const std::wstring sistema(ruta, largo);
  const std::wstring cmd = sistema + L"\\cmd.exe";
  const std::wstring instalacion = NombreEnRuta(carpeta);
  std::vector<std::wstring> nombres = {sistema, instalacion};
  for (const std::wstring& propio : propios) nombres.push_back(NombreEnRuta(propio));
  if (!std::all_of(nombres.begin(), nombres.end(), SinExpansion)) {
    Traza({L"Desinstalar", L"Un nombre no se puede escribir en la línea de cmd", Join(nombres, L", ")});
    return;
  }
  std::wstring archivos;
  for (const std::wstring& propio : propios) archivos += L" \"" + instalacion + L"\\" + NombreEnRuta(propio) + L"\"";
  const std::wstring instalador = L"\"" + instalacion + L"\\" + NombreEnRuta(propios.front()) + L"\"";
  const std::wstring borrar = L"del /f /q /a" + archivos + L" 2>nul";
  // One echo request a second is the pause.
  std::wstring linea = L"\"" + cmd + L"\" /d /e:on /v:off /c (for /l %i in (1,1," + std::to_wstring(kRondasDeBorrado) +
                       L") do if exist " + instalador + L" (" + borrar + L" & if exist " + instalador + L" \"" +
                       sistema + L"\\ping.exe\" -n 2 127.0.0.1 >nul)) & " + borrar + L" & rd \"" + instalacion +
                       L"\" 2>nul";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!IniciarProceso(cmd.c_str(), linea, false, CREATE_NO_WINDOW, CarpetaDe(carpeta).c_str(), inicio, info)) {
    Traza({L"Desinstalar", L"No se pudo iniciar la eliminación del instalador", carpeta,
           L"error " + std::to_wstring(GetLastError())});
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
  // Read once: what the question names is what the uninstall keeps.
  const Documentos documentos = DondeHayDocumentos(carpeta);
  if (!silencioso && MsgBox(Pregunta(nombre, documentos, QueSeConserva(carpeta, documentos)),
                            vbQuestion | vbYesNo | vbDefaultButton2) != vbYes) {
    return true;
  }
  TerminarProcesosEnCarpeta(carpeta);
  // Which of those places hold documents is seen once the programs have ended, so that nothing
  // they were writing is missed.
  std::vector<std::wstring> quedan;
  for (const std::wstring& ruta : QueSeConserva(carpeta, documentos).rutas) quedan.push_back(Comparable(ruta));
  const std::vector<std::wstring> propios = {App::Path() + L"\\" + App::EXEName() + L".exe", carpeta + L"\\base.dll"};
  std::vector<std::wstring> comparables;
  for (const std::wstring& propio : propios) comparables.push_back(Comparable(propio));
  std::vector<std::wstring> restos;
  BorrarContenido(carpeta, quedan, comparables, restos);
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
