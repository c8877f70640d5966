// A program that speaks to a window as any local program could, naming whatever sender it likes:
// the tests send the dock forged messages from a process of their own with it.
//   Remitente.exe <ventana> copia <remitente> <texto>
//       one WM_COPYDATA (dwData 1, the UTF-16 text with its NUL) with wParam <remitente>;
//       exit code 0 when the window took it, 1 when not
//   Remitente.exe <ventana> avisos <mensaje> <w desde> <w hasta> <l desde> <l hasta>
//       posts <mensaje> with every wParam, then every lParam, of the two ranges, in order;
//       exit code 0, 1 when a post failed
// Numbers are decimal, or hexadecimal written 0x.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

unsigned long long Numero(const wchar_t* texto) { return std::wcstoull(texto, nullptr, 0); }

HWND Ventana(const wchar_t* texto) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(Numero(texto))); }

int Copia(HWND destino, HWND remitente, const std::wstring& texto) {
  COPYDATASTRUCT cds{};
  cds.dwData = 1;
  cds.cbData = static_cast<DWORD>((texto.size() + 1) * sizeof(wchar_t));
  cds.lpData = const_cast<wchar_t*>(texto.c_str());
  DWORD_PTR resultado = 0;
  const LRESULT enviado = SendMessageTimeoutW(destino, WM_COPYDATA, reinterpret_cast<WPARAM>(remitente),
                                              reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 30000, &resultado);
  return enviado && resultado == 1 ? 0 : 1;
}

int Avisos(HWND destino, UINT mensaje, unsigned long long wDesde, unsigned long long wHasta, unsigned long long lDesde,
           unsigned long long lHasta) {
  int codigo = 0;
  for (unsigned long long w = wDesde; w <= wHasta; ++w) {
    for (unsigned long long l = lDesde; l <= lHasta; ++l) {
      if (!PostMessageW(destino, mensaje, static_cast<WPARAM>(w), static_cast<LPARAM>(l))) codigo = 1;
    }
  }
  return codigo;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[2]) == L"copia") return Copia(Ventana(argv[1]), Ventana(argv[3]), argv[4]);
  if (argc == 8 && std::wstring(argv[2]) == L"avisos") {
    return Avisos(Ventana(argv[1]), static_cast<UINT>(Numero(argv[3])), Numero(argv[4]), Numero(argv[5]),
                  Numero(argv[6]), Numero(argv[7]));
  }
  return 2;
}
