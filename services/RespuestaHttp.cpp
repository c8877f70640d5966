/*
 * Reads the status code and the announced Content-Length of a WinHTTP request whose response has
 * been received. Missing values come back as 0 and -1.
 */
#include "RespuestaHttp.h"

#include <cwchar>

DWORD EstadoHttp(HINTERNET solicitud) {
  DWORD codigo = 0;
  DWORD tam = sizeof(codigo);
  WinHttpQueryHeaders(solicitud, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &codigo, &tam, WINHTTP_NO_HEADER_INDEX);
  return codigo;
}

int64_t LargoAnunciado(HINTERNET solicitud) {
  wchar_t texto[32] = {};
  // One wchar_t is held back, so the zeroed buffer stays terminated even when the header fills it.
  DWORD tam = sizeof(texto) - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(solicitud, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, texto, &tam,
                           WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  wchar_t* fin = nullptr;
  const long long largo = std::wcstoll(texto, &fin, 10);
  // A value with no digits, or a negative one, reads as none.
  return fin == texto || largo < 0 ? -1 : largo;
}
