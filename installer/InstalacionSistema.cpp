// Instalacion: the shortcuts, the installer's version and the system's uninstall entry.
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <vector>

#include "App.h"
#include "CarpetasShell.h"
#include "ComIniciado.h"
#include "Err.h"
#include "Fecha.h"
#include "Instalacion.h"
#include "InstalacionArchivos.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kEditor[] = L"DUNEK COLOMBIA";

// A failed HRESULT is raised as a run-time error that carries hr as its number, so the first
// failing step aborts the shortcut and the error leaves CrearAccesosDirectos.
void Comprobar(HRESULT hr) {
  if (FAILED(hr)) Err::Raise(hr, L"", L"Automation error");
}

// A shell link made with IShellLinkW, as the automation object's shortcut would be.
void CrearAcceso(const std::wstring& lnk, const std::wstring& exe, const std::wstring& nombre) {
  ComPtr<IShellLinkW> acceso;
  Comprobar(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&acceso)));
  Comprobar(acceso->SetPath(exe.c_str()));
  // The working folder is the installer's own folder (App::Path), not necessarily exe's folder.
  // The icon is the first one in exe.
  Comprobar(acceso->SetWorkingDirectory(App::Path().c_str()));
  Comprobar(acceso->SetIconLocation(exe.c_str(), 0));
  Comprobar(acceso->SetDescription(nombre.c_str()));
  ComPtr<IPersistFile> archivo;
  Comprobar(acceso.As(&archivo));
  // Save writes the .lnk file at lnk. TRUE makes that file the link object's current file.
  Comprobar(archivo->Save(lnk.c_str(), TRUE));
}

// The key under HKEY_CURRENT_USER is opened or created with write access only. A failure to open
// is kept in error_ and makes every later write return false. The key is closed only when it was
// opened.
class Clave {
 public:
  explicit Clave(const std::wstring& ruta)
      : error_(RegCreateKeyExW(HKEY_CURRENT_USER, ruta.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &clave_,
                               nullptr)) {}
  ~Clave() {
    if (error_ == ERROR_SUCCESS) RegCloseKey(clave_);
  }
  Clave(const Clave&) = delete;
  Clave& operator=(const Clave&) = delete;

  bool Texto(const wchar_t* nombre, const std::wstring& valor) {
    return error_ == ERROR_SUCCESS &&
           RegSetValueExW(clave_, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                          static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  bool Numero(const wchar_t* nombre, DWORD valor) {
    return error_ == ERROR_SUCCESS && RegSetValueExW(clave_, nombre, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&valor),
                                                     sizeof valor) == ERROR_SUCCESS;
  }

 private:
  HKEY clave_ = nullptr;
  // This holds the result of RegCreateKeyExW; clave_ is used only when it is ERROR_SUCCESS.
  LONG error_;
};

}  // namespace

void CrearAccesosDirectos(const std::wstring& exe, const std::wstring& nombre) {
  // COM stays initialised for this scope, covering the CoCreateInstance calls in CrearAcceso.
  ComIniciado com;
  const std::wstring escritorio = AccesoEscritorio(nombre);
  const std::wstring programas = AccesoProgramas(nombre);
  const std::wstring carpeta = CarpetaProgramas() + L"\\" + nombre;
  // The result of creating the Programs menu folder is not checked here.
  if (!ExisteCarpeta(carpeta)) CreateDirectoryW(carpeta.c_str(), nullptr);
  // The desktop shortcut comes first; if it raises, the one in the Programs menu is not made.
  CrearAcceso(escritorio, exe, nombre);
  CrearAcceso(programas, exe, nombre);
}

std::wstring VersionApp() {
  const std::wstring archivo = App::Path() + L"\\" + App::EXEName() + L".exe";
  DWORD manija = 0;
  // GetFileVersionInfoSizeW gives 0 on failure, which leaves an empty block and the answer
  // "0.0.0".
  std::vector<BYTE> bloque(GetFileVersionInfoSizeW(archivo.c_str(), &manija));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT largo = 0;
  if (bloque.empty() || !GetFileVersionInfoW(archivo.c_str(), 0, static_cast<DWORD>(bloque.size()), bloque.data()) ||
      !VerQueryValueW(bloque.data(), L"\\", reinterpret_cast<void**>(&info), &largo) || !info) {
    return L"0.0.0";
  }
  return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
         std::to_wstring(LOWORD(info->dwFileVersionLS));
}

void RegistrarDesinstalacion(const std::wstring& nombre, const std::wstring& version, const std::wstring& instalador) {
  Clave clave(ClaveDesinstalacion(nombre));
  // The quoted path keeps a folder with spaces whole in the two uninstall command lines.
  const std::wstring comillas = L"\"" + instalador + L"\"";
  // Value by value in this order; the first that fails ends the writing.
  clave.Texto(L"DisplayName", nombre) && clave.Texto(L"DisplayVersion", version) &&
      clave.Texto(L"Publisher", kEditor) &&
      clave.Texto(L"InstallLocation", instalador.substr(0, instalador.find_last_of(L'\\'))) &&
      clave.Texto(L"UninstallString", comillas + L" /uninstall") &&
      clave.Texto(L"QuietUninstallString", comillas + L" /uninstall /S") &&
      clave.Texto(L"DisplayIcon", instalador + L",0") && clave.Texto(L"InstallDate", DiaDeHoy()) &&
      clave.Numero(L"NoModify", 1) && clave.Numero(L"NoRepair", 1);
}
