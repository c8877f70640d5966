/*
 * Shows the shell's folder browser and returns the chosen folder's file-system path, or "" when
 * nothing usable is chosen. A function installed through EstablecerSelectorCarpeta takes over
 * every call, and then no dialog is shown and OLE is not started. That function lives in one
 * function-local static that both entry points share.
 */
#include "SelectorCarpeta.h"

#include <ole2.h>
#include <shlobj.h>

namespace {

SelectorCarpeta& Selector() {
  static SelectorCarpeta selector;
  return selector;
}

// OLE on the user-interface thread for the picker's lifetime (the new dialog style needs it).
class OleIniciado {
 public:
  // Records whether OleInitialize succeeded, so the destructor calls OleUninitialize only to
  // balance a successful start.
  OleIniciado() : iniciado_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleIniciado() {
    if (iniciado_) OleUninitialize();
  }
  OleIniciado(const OleIniciado&) = delete;
  OleIniciado& operator=(const OleIniciado&) = delete;

 private:
  bool iniciado_;
};

}  // namespace

void EstablecerSelectorCarpeta(SelectorCarpeta selector) { Selector() = std::move(selector); }

std::wstring ElegirCarpeta(HWND propietario, const std::wstring& titulo) {
  // An empty std::function tests false, so setting nullptr brings back the real dialog.
  if (Selector()) return Selector()(propietario, titulo);
  OleIniciado ole;
  BROWSEINFOW bi{};
  bi.hwndOwner = propietario;
  bi.lpszTitle = titulo.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE lista = SHBrowseForFolderW(&bi);
  // A null item list means the user cancelled.
  if (!lista) return L"";
  wchar_t ruta[520]{};
  const bool hay = SHGetPathFromIDListW(lista, ruta);
  // The shell-allocated list is freed on both outcomes; a choice with no file-system path, such as
  // a virtual folder, gives "".
  CoTaskMemFree(lista);
  return hay ? ruta : L"";
}
