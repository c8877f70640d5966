#pragma once

#include <string>
#include <string_view>
#include <vector>

// The class library's text functions, with its positions from 1 and its edge cases.

// Split at every Delimitador (exact match). An empty text gives no pieces; an empty delimiter
// gives the whole text as the only piece.
std::vector<std::wstring> Split(const std::wstring& texto, const std::wstring& delimitador = L" ");
std::wstring Join(const std::vector<std::wstring>& partes, const std::wstring& delimitador = L" ");

enum VbCompareMethod { vbBinaryCompare = 0, vbTextCompare = 1 };

// Position (from 1) of Buscado in Texto from Inicio on, 0 when absent; an empty Buscado
// gives Inicio. Inicio below 1 raises error 5.
long InStr(long inicio, const std::wstring& texto, const std::wstring& buscado,
           VbCompareMethod comparacion = vbBinaryCompare);
inline long InStr(const std::wstring& texto, const std::wstring& buscado) { return InStr(1, texto, buscado); }
long InStrRev(const std::wstring& texto, const std::wstring& buscado);

// Mid from position Inicio (from 1, error 5 below 1), Largo characters or to the end.
std::wstring Mid(const std::wstring& texto, long inicio, long largo = -1);
std::wstring Left(const std::wstring& texto, long largo);
std::wstring Right(const std::wstring& texto, long largo);
inline long Len(const std::wstring& texto) { return static_cast<long>(texto.size()); }
// Only '0' to '9': what a number in a reply or a file is written with, whatever the locale.
inline bool EsDigito(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Only 'A' to 'Z' lowered: the letter case of a protocol's words and keys, whatever the locale.
inline wchar_t MinusculaAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Every non-overlapping Buscado, left to right, replaced (exact match).
std::wstring Replace(const std::wstring& texto, const std::wstring& buscado, const std::wstring& reemplazo);

// Blanks (code 32 only) removed.
std::wstring Trim(const std::wstring& texto);
std::wstring LTrim(const std::wstring& texto);
std::wstring RTrim(const std::wstring& texto);

std::wstring LCase(const std::wstring& texto);
std::wstring UCase(const std::wstring& texto);

// StrComp: -1, 0 or 1; vbTextCompare ignores case, kana type and width.
int StrComp(const std::wstring& a, const std::wstring& b, VbCompareMethod comparacion = vbBinaryCompare);
// Equality of keys, names and verbs as the programs compare them (case, kana and width ignored).
bool IgualesSinMayusculas(const std::wstring& a, const std::wstring& b);
// A protocol's words and keys: equal ignoring case and width, alike under every user's locale.
bool MismaPalabra(const std::wstring& a, const std::wstring& b);

std::wstring String(long veces, wchar_t caracter);
std::wstring Space(long veces);
std::wstring ChrW(long codigo);
long AscW(const std::wstring& texto);

// Bytes in a code page (CP_OEMCP for a console program's output, ...) -> UTF-16.
std::wstring BytesATexto(std::string_view bytes, unsigned pagina);
// UTF-8 <-> UTF-16; invalid UTF-8 sequences become U+FFFD.
std::wstring Utf8ATexto(std::string_view utf8);
std::string TextoAUtf8(std::wstring_view texto);
// UTF-16 -> the ANSI code page, with the default flags of a text argument to an ANSI function.
std::string TextoAAnsi(std::wstring_view texto);

// Not in the library: a value for a URL's query, as UTF-8 with every byte other than
// letters, digits and "-._~" written as %XX.
std::wstring CodificarUrl(std::wstring_view texto);
// Not in the library: base & "/" & nombre, without a second "/" when base ends with one.
std::wstring UnirURL(const std::wstring& base, const std::wstring& nombre);
