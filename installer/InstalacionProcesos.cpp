// Instalacion: finding, waiting for and ending processes.
#include "InstalacionProcesos.h"

#include <windows.h>

#include <functional>

#include "App.h"
#include "Procesos.h"
#include "Texto.h"
#include "Traza.h"

namespace {

bool MismoTexto(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool EsPropio(DWORD id) { return id == GetCurrentProcessId(); }

void Terminar(DWORD id, const std::wstring& nombre, const std::wstring& exe) {
  Traza({L"MatarProceso", L"Encontrado PID=" + std::to_wstring(id), nombre});
  if (TerminarProceso(id)) Traza({L"MatarProceso", L"Terminado " + exe});
}

// Visits every other process (of image name exe when given) whose program file lies in carpeta
// or below it, until visitar returns false.
void RecorrerEnCarpeta(const std::wstring& carpeta, const std::wstring& exe, const std::function<bool(DWORD)>& visitar) {
  std::wstring prefijo = LCase(RutaLarga(carpeta));
  if (!prefijo.ends_with(L"\\")) prefijo += L"\\";
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (EsPropio(id) || (!exe.empty() && !MismoTexto(nombre, exe))) return true;
    const std::wstring ruta = ImagenDeProceso(id);
    if (ruta.empty() || !LCase(ruta).starts_with(prefijo)) return true;
    return visitar(id);
  });
}

std::wstring ArchivoPropio() { return RutaLarga(App::Path() + L"\\" + App::EXEName() + L".exe"); }

}  // namespace

bool ProcesoCorriendo(const std::wstring& exe, bool matar) {
  bool encontrado = false;
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (!MismoTexto(nombre, exe) || (matar && EsPropio(id))) return true;
    encontrado = true;
    if (matar) Terminar(id, nombre, exe);
    return false;
  });
  return encontrado;
}

void MatarProceso(const std::wstring& exe) {
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (MismoTexto(nombre, exe) && !EsPropio(id)) Terminar(id, nombre, exe);
    return true;
  });
}

bool TerminarOtraInstancia() {
  const std::wstring propio = ArchivoPropio();
  const std::wstring exe = App::EXEName() + L".exe";
  bool terminada = false;
  RecorrerProcesos([&](DWORD id, const std::wstring& nombre) {
    if (EsPropio(id) || !MismoTexto(nombre, exe) || !MismoTexto(ImagenDeProceso(id), propio)) return true;
    Terminar(id, nombre, exe);
    terminada = true;
    return false;
  });
  return terminada;
}

bool ProcesoEnCarpeta(const std::wstring& exe, const std::wstring& carpeta) {
  bool encontrado = false;
  RecorrerEnCarpeta(carpeta, exe, [&](DWORD) {
    encontrado = true;
    return false;
  });
  return encontrado;
}

void TerminarProcesosEnCarpeta(const std::wstring& carpeta, const std::wstring& exe) {
  RecorrerEnCarpeta(carpeta, exe, [&](DWORD id) {
    Traza({L"MatarProceso", L"Encontrado PID=" + std::to_wstring(id), ImagenDeProceso(id)});
    TerminarProceso(id);
    return true;
  });
}

bool ShellWaitDir(const std::wstring& exe, const std::wstring& argumentos, const std::wstring& carpeta) {
  return EjecutarOculto(exe, argumentos, carpeta) == 0;
}
