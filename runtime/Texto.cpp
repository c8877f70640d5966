/*
 * Implements the class library's string functions over std::wstring. They turn its 1-based
 * positions into 0-based indexes and raise the invalid-call error on arguments it rejects. Exact
 * matches use std::wstring searches. Text comparison, case mapping and code-page conversion go
 * through Windows NLS calls, with case, kana type and width ignored through the shared kIgnorar
 * flags. The URL helpers build on the UTF-8 conversion.
 */
#include "Texto.h"

#include <windows.h>

#include <algorithm>

#include "Err.h"

namespace {

constexpr DWORD kIgnorar = NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;

std::wstring Mapear(const std::wstring& texto, DWORD banderas) {
  // An empty text returns at once, before a length of zero reaches LCMapStringW.
  if (texto.empty()) return texto;
  std::wstring r = texto;
  LCMapStringW(LOCALE_USER_DEFAULT, banderas, texto.data(), static_cast<int>(texto.size()), r.data(),
               static_cast<int>(r.size()));
  return r;
}

}  // namespace

// Example: "a,,b" split at "," gives "a", "", "b"; a delimiter at the end leaves an empty last
// piece.
std::vector<std::wstring> Split(const std::wstring& texto, const std::wstring& delimitador) {
  std::vector<std::wstring> partes;
  if (texto.empty()) return partes;
  if (delimitador.empty()) return {texto};
  size_t desde = 0;
  for (;;) {
    const size_t p = texto.find(delimitador, desde);
    if (p == std::wstring::npos) break;
    partes.push_back(texto.substr(desde, p - desde));
    // The search resumes after the whole delimiter, so matches never overlap: "aaa" split at "aa"
    // gives "" and "a".
    desde = p + delimitador.size();
  }
  partes.push_back(texto.substr(desde));
  return partes;
}

std::wstring Join(const std::vector<std::wstring>& partes, const std::wstring& delimitador) {
  std::wstring r;
  for (size_t i = 0; i < partes.size(); ++i) {
    if (i) r += delimitador;
    r += partes[i];
  }
  return r;
}

long InStr(long inicio, const std::wstring& texto, const std::wstring& buscado, VbCompareMethod comparacion) {
  if (inicio < 1) Err::Raise(Err::kLlamadaNoValida);
  // A start past the end gives 0 before the empty-search rule applies, so InStr(5, "abc", "") is 0
  // while InStr(3, "abc", "") is 3.
  if (static_cast<size_t>(inicio) > texto.size()) return 0;
  if (buscado.empty()) return inicio;
  if (comparacion == vbTextCompare) {
    const int n = FindNLSStringEx(LOCALE_NAME_USER_DEFAULT, FIND_FROMSTART | kIgnorar, texto.data() + inicio - 1,
                                  static_cast<int>(texto.size()) - inicio + 1, buscado.data(),
                                  static_cast<int>(buscado.size()), nullptr, nullptr, nullptr, 0);
    // FindNLSStringEx returns a 0-based offset within the slice that begins at inicio; example:
    // inicio 3 and offset 2 point at index 4, which is position 5.
    return n < 0 ? 0 : inicio + n;
  }
  // The 1-based start becomes a 0-based index, and the found index goes back up by one.
  const size_t p = texto.find(buscado, static_cast<size_t>(inicio - 1));
  return p == std::wstring::npos ? 0 : static_cast<long>(p) + 1;
}

long InStrRev(const std::wstring& texto, const std::wstring& buscado) {
  // An empty search text gives the text's length.
  if (buscado.empty()) return Len(texto);
  const size_t p = texto.rfind(buscado);
  return p == std::wstring::npos ? 0 : static_cast<long>(p) + 1;
}

std::wstring Mid(const std::wstring& texto, long inicio, long largo) {
  if (inicio < 1) Err::Raise(Err::kLlamadaNoValida);
  if (static_cast<size_t>(inicio) > texto.size()) return L"";
  // A negative length means "to the end"; a length past the end is clipped by substr.
  if (largo < 0) return texto.substr(static_cast<size_t>(inicio - 1));
  return texto.substr(static_cast<size_t>(inicio - 1), static_cast<size_t>(largo));
}

std::wstring Left(const std::wstring& texto, long largo) {
  if (largo < 0) Err::Raise(Err::kLlamadaNoValida);
  return texto.substr(0, static_cast<size_t>(largo));
}

std::wstring Right(const std::wstring& texto, long largo) {
  if (largo < 0) Err::Raise(Err::kLlamadaNoValida);
  // A length at or above the text's size returns the whole text.
  if (static_cast<size_t>(largo) >= texto.size()) return texto;
  return texto.substr(texto.size() - static_cast<size_t>(largo));
}

std::wstring Replace(const std::wstring& texto, const std::wstring& buscado, const std::wstring& reemplazo) {
  if (buscado.empty()) return texto;
  std::wstring r;
  r.reserve(texto.size());
  size_t desde = 0;
  for (;;) {
    const size_t p = texto.find(buscado, desde);
    if (p == std::wstring::npos) break;
    // Copies the stretch before each match, then the replacement, so the result is built in one
    // pass.
    r.append(texto, desde, p - desde);
    r += reemplazo;
    desde = p + buscado.size();
  }
  r.append(texto, desde, std::wstring::npos);
  return r;
}

std::wstring LTrim(const std::wstring& texto) {
  // Only code 32 counts, so tabs and line breaks stay.
  const size_t p = texto.find_first_not_of(L' ');
  return p == std::wstring::npos ? L"" : texto.substr(p);
}

std::wstring RTrim(const std::wstring& texto) {
  const size_t p = texto.find_last_not_of(L' ');
  return p == std::wstring::npos ? L"" : texto.substr(0, p + 1);
}

std::wstring Trim(const std::wstring& texto) { return LTrim(RTrim(texto)); }

std::wstring LCase(const std::wstring& texto) { return Mapear(texto, LCMAP_LOWERCASE); }
std::wstring UCase(const std::wstring& texto) { return Mapear(texto, LCMAP_UPPERCASE); }

int StrComp(const std::wstring& a, const std::wstring& b, VbCompareMethod comparacion) {
  if (comparacion == vbBinaryCompare) {
    const int c = a.compare(b);
    // std::wstring::compare may return any sign and size, so the result is narrowed to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  const int r = CompareStringW(LOCALE_USER_DEFAULT, kIgnorar, a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()));
  return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

bool IgualesSinMayusculas(const std::wstring& a, const std::wstring& b) { return StrComp(a, b, vbTextCompare) == 0; }

bool MismaPalabra(const std::wstring& a, const std::wstring& b) {
  // The invariant locale makes the result the same for every user, unlike IgualesSinMayusculas,
  // which uses the user's locale.
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH, a.c_str(),
                        static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::wstring String(long veces, wchar_t caracter) {
  if (veces < 0) Err::Raise(Err::kLlamadaNoValida);
  return std::wstring(static_cast<size_t>(veces), caracter);
}

std::wstring Space(long veces) { return String(veces, L' '); }

std::wstring ChrW(long codigo) {
  // Codes from -32768 to 65535 are taken; a negative one wraps through the mask, so -1 becomes
  // 0xFFFF.
  if (codigo < -32768 || codigo > 65535) Err::Raise(Err::kLlamadaNoValida);
  return std::wstring(1, static_cast<wchar_t>(codigo & 0xFFFF));
}

long AscW(const std::wstring& texto) {
  if (texto.empty()) Err::Raise(Err::kLlamadaNoValida);
  // Gives the first UTF-16 unit, 0 to 65535, and raises on an empty text.
  return static_cast<long>(texto[0]);
}

std::wstring BytesATexto(std::string_view bytes, unsigned pagina) {
  if (bytes.empty()) return L"";
  // The first call only measures; the second fills a buffer of exactly that size.
  const int n = MultiByteToWideChar(pagina, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return L"";
  std::wstring r(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(pagina, 0, bytes.data(), static_cast<int>(bytes.size()), r.data(), n);
  return r;
}

std::wstring Utf8ATexto(std::string_view utf8) { return BytesATexto(utf8, CP_UTF8); }

std::string TextoAAnsi(std::wstring_view texto) {
  if (texto.empty()) return {};
  const int largo = static_cast<int>(texto.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, texto.data(), largo, nullptr, 0, nullptr, nullptr);
  // std::max keeps a failed size query from giving a negative size, so the result is just empty.
  std::string ansi(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, texto.data(), largo, ansi.data(), n, nullptr, nullptr);
  return ansi;
}

std::string TextoAUtf8(std::wstring_view texto) {
  if (texto.empty()) return "";
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string r(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n, nullptr, nullptr);
  return r;
}

std::wstring CodificarUrl(std::wstring_view texto) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring r;
  // Works on UTF-8 bytes: "é" is C3 A9 and becomes "%C3%A9", and a space becomes "%20".
  for (unsigned char b : TextoAUtf8(texto)) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      r += static_cast<wchar_t>(b);
    } else {
      r += {L'%', kHex[b >> 4], kHex[b & 15]};
    }
  }
  return r;
}

std::wstring UnirURL(const std::wstring& base, const std::wstring& nombre) {
  // An empty base still gets the slash: ("", "x") gives "/x".
  if (!base.empty() && base.back() == L'/') return base + nombre;
  return base + L"/" + nombre;
}
