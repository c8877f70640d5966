/*
 * Opens what dock items and modules name, and finds their icons. AbrirItem expands environment
 * variables in the item's target, sends numeric targets 1 and 2 to the internal-window link, and
 * hands anything else to the shell. AbrirDestino hands a module's target to the shell unchanged.
 * IconoDeArchivo tries an explicit icon file first, then a program found by ResolverEjecutable,
 * then the shell's icon for the target.
 */
#include "ModuloDockAbrir.h"

#include <shellapi.h>

#include "Actividad.h"
#include "EnlacesDock.h"
#include "ModuloDock.h"
#include "Texto.h"
#include "Variant.h"
#include "Virtualizacion.h"
#include "modApps.h"

namespace {

std::wstring Entorno(const wchar_t* nombre) {
  // The first call, with no buffer, returns the size including the terminator. It returns 0 both
  // when the variable is unset and when it is empty, and both give "".
  const DWORD largo = GetEnvironmentVariableW(nombre, nullptr, 0);
  if (largo == 0) return L"";
  std::wstring valor(largo, L'\0');
  // The second call returns the number of characters copied, without the terminator, so the resize
  // drops the spare slot.
  valor.resize(GetEnvironmentVariableW(nombre, valor.data(), largo));
  return valor;
}

bool TerminaEnExe(const std::wstring& texto) {
  const std::wstring t = Trim(texto);
  return t.size() >= 4 && IgualesSinMayusculas(t.substr(t.size() - 4), L".exe");
}

}  // namespace

void AbrirItem(int16_t indice, HWND hWndPadre) {
  if (indice < 0 || indice >= NumItems()) return;
  const RegItem& it = Items[indice];
  if (it.Tipo == kItemSeparador || !Formularios::PuedeAbrir()) return;
  const std::wstring destino = ExpandirVariables(it.Destino);
  // Any other number opens nothing.
  if (IsNumeric(Variant(destino))) {
    const double n = CDbl(Variant(destino));
    if ((n == 1 || n == 2) && EnlacesDock::Actuales().AbrirVentanaInterna)
      EnlacesDock::Actuales().AbrirVentanaInterna(static_cast<int>(n));
    return;
  }
  // An empty parameter text is passed as null, so the shell gets no arguments.
  ShellExecuteW(hWndPadre, L"open", destino.c_str(), it.Parametros.empty() ? nullptr : it.Parametros.c_str(), nullptr,
                SW_SHOWNORMAL);
}

void AbrirDestino(const std::wstring& destino) {
  if (!Formularios::PuedeAbrir()) return;
  // The shell start must leave the virtual registry, or the target would see the modules'.
  BoxedAppSDK_EnableOption(2, false);
  ShellExecuteW(nullptr, L"OPEN", destino.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  BoxedAppSDK_EnableOption(2, true);
}

std::wstring ExpandirVariables(const std::wstring& texto) {
  std::wstring r = texto;
  for (const wchar_t* v : {L"USERPROFILE", L"APPDATA", L"TEMP"})
    r = Replace(r, L"%" + std::wstring(v) + L"%", Entorno(v));
  return r;
}

std::wstring ResolverEjecutable(const std::wstring& nombre) {
  const std::wstring raiz = Entorno(L"SystemRoot");
  for (const std::wstring& ruta : {raiz + L"\\System32\\" + nombre, raiz + L"\\" + nombre,
                                   Entorno(L"ProgramFiles") + L"\\" + nombre}) {
    if (ExisteArchivo(ruta)) return ruta;
  }
  // The PATH folders are tried one by one, in order, after the fixed folders.
  for (const std::wstring& carpeta : Split(Entorno(L"PATH"), L";")) {
    const std::wstring ruta = carpeta + L"\\" + nombre;
    if (ExisteArchivo(ruta)) return ruta;
  }
  return L"";
}

HICON IconoGrande(const std::wstring& ruta) {
  // The shell gives a stock icon for a missing file; the dock draws the glyph instead.
  if (!ExisteArchivo(ruta)) return nullptr;
  HICON grande = nullptr, pequeno = nullptr;
  // ExtractIconExW returns how many icons it extracted. Only the large icon is kept; the small one
  // is destroyed.
  if (ExtractIconExW(ruta.c_str(), 0, &grande, &pequeno, 1) == 0) return nullptr;
  if (pequeno) DestroyIcon(pequeno);
  return grande;
}

HICON IconoDeArchivo(const RegItem& item) {
  if (!item.RutaIcono.empty()) {
    // The icon file is loaded at 256 by 256 pixels.
    if (auto h = static_cast<HICON>(LoadImageW(nullptr, item.RutaIcono.c_str(), IMAGE_ICON, 256, 256, LR_LOADFROMFILE)))
      return h;
  }
  if (TerminaEnExe(item.Destino)) return IconoGrande(ResolverEjecutable(Trim(item.Destino)));
  SHFILEINFOW info{};
  // The shell's icon is handed to the caller, who must destroy it.
  if (!SHGetFileInfoW(ExpandirVariables(item.Destino).c_str(), 0, &info, sizeof(info), SHGFI_ICON)) return nullptr;
  return info.hIcon;
}
