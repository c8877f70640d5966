#include "modCarpetas.h"

#include <ole2.h>
#include <shlobj.h>

#include "Variant.h"
#include "modInicio.h"

namespace {

SelectorCarpeta& Selector() {
  static SelectorCarpeta selector;
  return selector;
}

// OLE on the user-interface thread for the picker's lifetime (the new dialog style needs it).
class OleIniciado {
 public:
  OleIniciado() : iniciado_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleIniciado() {
    if (iniciado_) OleUninitialize();
  }
  OleIniciado(const OleIniciado&) = delete;
  OleIniciado& operator=(const OleIniciado&) = delete;

 private:
  bool iniciado_;
};

// Seconds since midnight as a Single, written with the Spanish (Colombia) decimal comma.
std::wstring SegundosDelDia() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  const float s = static_cast<float>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond) + t.wMilliseconds / 1000.0f;
  return CStr(Variant(s));
}

}  // namespace

void EstablecerSelectorCarpeta(SelectorCarpeta selector) { Selector() = std::move(selector); }

std::wstring ElegirCarpeta(HWND propietario, const std::wstring& titulo) {
  if (Selector()) return Selector()(propietario, titulo);
  OleIniciado ole;
  BROWSEINFOW bi{};
  bi.hwndOwner = propietario;
  bi.lpszTitle = titulo.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE lista = SHBrowseForFolderW(&bi);
  if (!lista) return L"";
  wchar_t ruta[520]{};
  SHGetPathFromIDListW(lista, ruta);
  CoTaskMemFree(lista);
  return ruta;
}

bool ProbarEscritura(const std::wstring& carpeta) {
  if (carpeta.empty() || !ExisteCarpeta(carpeta)) return false;
  const std::wstring prueba = carpeta + L"\\.wr_test_" + SegundosDelDia() + L".tmp";
  HANDLE h = CreateFileW(prueba.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  static const char kLinea[] = "test\r\n";
  DWORD escritos = 0;
  const bool escrito = WriteFile(h, kLinea, sizeof kLinea - 1, &escritos, nullptr) && escritos == sizeof kLinea - 1;
  const bool cerrado = CloseHandle(h);
  const bool borrado = DeleteFileW(prueba.c_str());
  return escrito && cerrado && borrado;
}
