// Instalacion: the uninstall.
#include <windows.h>

#include <string>
#include <vector>

#include "App.h"
#include "CarpetasShell.h"
#include "Err.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "MsgBox.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"

namespace {

// Where the work modules store the documents they produce: kept when they hold any.
constexpr const wchar_t* kCarpetasDeDocumentos[] = {L"PDF", L"XML"};

struct Entrada {
  std::wstring nombre;
  bool carpeta;
};

// The entries of a folder, without "." and "..".
std::vector<Entrada> Entradas(const std::wstring& carpeta) {
  std::vector<Entrada> entradas;
  WIN32_FIND_DATAW datos;
  HANDLE busqueda = FindFirstFileW((carpeta + L"\\*").c_str(), &datos);
  if (busqueda == INVALID_HANDLE_VALUE) return entradas;
  do {
    const std::wstring nombre = datos.cFileName;
    if (nombre == L"." || nombre == L"..") continue;
    entradas.push_back({nombre, (datos.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(busqueda, &datos));
  FindClose(busqueda);
  return entradas;
}

bool TieneArchivos(const std::wstring& carpeta) {
  for (const Entrada& e : Entradas(carpeta)) {
    if (!e.carpeta || TieneArchivos(carpeta + L"\\" + e.nombre)) return true;
  }
  return false;
}

// The document folders of the install folder that hold files, as full paths.
std::vector<std::wstring> DocumentosQueQuedan(const std::wstring& carpeta) {
  std::vector<std::wstring> quedan;
  for (const wchar_t* nombre : kCarpetasDeDocumentos) {
    const std::wstring ruta = carpeta + L"\\" + nombre;
    if (ExisteCarpeta(ruta) && TieneArchivos(ruta)) quedan.push_back(ruta);
  }
  return quedan;
}

bool Queda(const std::wstring& ruta, const std::vector<std::wstring>& quedan) {
  for (const std::wstring& q : quedan) {
    if (IgualesSinMayusculas(q, ruta)) return true;
  }
  return false;
}

std::wstring Pregunta(const std::wstring& nombre, const std::vector<std::wstring>& quedan) {
  std::wstring texto = L"¿Desea desinstalar " + nombre + L"?";
  if (quedan.empty()) return texto;
  texto += L"\n\nSus documentos no se borrarán; quedan en:";
  for (const std::wstring& ruta : quedan) texto += L"\n" + ruta;
  return texto;
}

// What removes the install folder: all of it, or, when documents stay, every entry but theirs.
std::wstring OrdenDeBorrado(const std::wstring& carpeta, const std::vector<std::wstring>& quedan) {
  if (quedan.empty()) return L"rd /s /q \"" + carpeta + L"\"";
  std::wstring orden;
  for (const Entrada& e : Entradas(carpeta)) {
    const std::wstring ruta = carpeta + L"\\" + e.nombre;
    if (Queda(ruta, quedan)) continue;
    if (!orden.empty()) orden += L" & ";
    orden += (e.carpeta ? L"rd /s /q \"" : L"del /f /q /a \"") + ruta + L"\"";
  }
  return orden;
}

std::wstring SinBarraFinal(std::wstring ruta) {
  while (!ruta.empty() && ruta.back() == L'\\') ruta.pop_back();
  return ruta;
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

// The folder is removed by a hidden command processor that outlives the installer: it leaves
// the folder, waits about two seconds for the installer to end, then removes what orden says.
void BorrarCarpetaAlTerminar(const std::wstring& carpeta, const std::wstring& orden) {
  std::wstring linea = L"cmd.exe /c cd /d \"%TEMP%\" & ping -n 3 127.0.0.1 >nul & " + orden;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &inicio,
                      &info)) {
    Traza({L"Desinstalar", L"No se pudo iniciar la eliminación de la carpeta", carpeta});
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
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
  BorrarAccesos(nombre);
  RegDeleteTreeW(HKEY_CURRENT_USER, ClaveDesinstalacion(nombre).c_str());
  TerminarProcesosEnCarpeta(carpeta);
  // Read once the programs have ended, so that nothing they were writing is missed.
  BorrarCarpetaAlTerminar(carpeta, OrdenDeBorrado(carpeta, DocumentosQueQuedan(carpeta)));
  return true;
}
