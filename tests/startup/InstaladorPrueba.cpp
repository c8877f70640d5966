// A stand-in for the installer copy "Instalador.exe": writes "<working folder>|<arguments>"
// into "instalador.txt" beside itself and ends. The file is written under another name and
// renamed, so whoever sees "instalador.txt" sees it whole.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t carpeta[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, carpeta);
  std::wstring texto = std::wstring(carpeta) + L"|";
  for (int i = 1; i < argc; ++i) texto += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  wchar_t propio[MAX_PATH];
  GetModuleFileNameW(nullptr, propio, MAX_PATH);
  std::wstring marca(propio);
  marca = marca.substr(0, marca.find_last_of(L'\\')) + L"\\instalador.txt";
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  const std::wstring escribiendo = marca + L".escribiendo";
  HANDLE h = CreateFileW(escribiendo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD escritos = 0;
  const bool escrito = WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &escritos, nullptr) &&
                       escritos == utf8.size();
  CloseHandle(h);
  return escrito && MoveFileExW(escribiendo.c_str(), marca.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
