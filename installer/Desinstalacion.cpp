// Instalacion: the uninstall.
#include <windows.h>

#include <string>
#include <vector>

#include "App.h"
#include "BaseConfig.h"
#include "CarpetasShell.h"
#include "Err.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "MsgBox.h"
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
// its engine is the one this installer carries; none when it cannot be read.
std::vector<std::wstring> CarpetasDeSalida(const std::wstring& carpeta) {
  std::vector<std::wstring> rutas;
  if (!PrepararMotor(carpeta + L"\\")) {
    Traza({L"Desinstalar", L"Sin leer las carpetas de salida: base.dll no es la del instalador"});
    return rutas;
  }
  AbrirBaseConfig(carpeta);
  for (const int32_t id : kConfigCarpetasDeSalida) {
    const Variant valor = BaseConfig->Escalar(L"SELECT Valor FROM Config WHERE ID_Config = ?", Variant(id));
    if (const std::wstring* texto = valor.Texto(); texto && !texto->empty()) rutas.push_back(RutaLarga(*texto));
  }
  // The file goes with the rest of the folder.
  CerrarBase();
  return rutas;
}

// The document folders inside the install folder that hold files, as full paths.
std::vector<std::wstring> DocumentosQueQuedan(const std::wstring& carpeta) {
  std::vector<std::wstring> candidatas;
  for (const wchar_t* nombre : kCarpetasDeDocumentos) candidatas.push_back(carpeta + L"\\" + nombre);
  for (const std::wstring& ruta : CarpetasDeSalida(carpeta)) {
    if (Dentro(RutaLarga(ruta), RutaLarga(carpeta))) candidatas.push_back(ruta);
  }
  std::vector<std::wstring> quedan;
  for (const std::wstring& ruta : candidatas) {
    if (!ExisteCarpeta(ruta) || !TieneArchivos(ruta)) continue;
    bool repetida = false;
    for (const std::wstring& q : quedan) repetida = repetida || MismaRuta(q, ruta);
    if (!repetida) quedan.push_back(ruta);
  }
  return quedan;
}

std::wstring Pregunta(const std::wstring& nombre, const std::vector<std::wstring>& quedan) {
  std::wstring texto = L"¿Desea desinstalar " + nombre + L"?";
  if (quedan.empty()) return texto;
  texto += L"\n\nSus documentos no se borrarán; quedan en:";
  for (const std::wstring& ruta : quedan) texto += L"\n" + ruta;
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
// command processor that outlives it leaves the folder, waits about two seconds for it to end,
// deletes them and removes the folder when nothing else is left there. The command is short
// whatever the folder holds.
void BorrarPropiosAlTerminar(const std::wstring& carpeta, const std::vector<std::wstring>& propios) {
  wchar_t sistema[MAX_PATH];
  const UINT largo = GetSystemDirectoryW(sistema, MAX_PATH);
  if (largo == 0 || largo >= MAX_PATH) return;
  const std::wstring cmd = std::wstring(sistema, largo) + L"\\cmd.exe";
  // /d: no AutoRun command of the registry runs in it.
  std::wstring linea = L"\"" + cmd + L"\" /d /c cd /d \"%TEMP%\" & ping -n 3 127.0.0.1 >nul & del /f /q /a";
  for (const std::wstring& propio : propios) linea += L" \"" + propio + L"\"";
  linea += L" & rd \"" + carpeta + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(cmd.c_str(), linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &inicio,
                      &info)) {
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
  const std::vector<std::wstring> quedan = DocumentosQueQuedan(carpeta);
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
