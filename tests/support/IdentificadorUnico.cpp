/*
 * Makes a GUID with CoCreateGuid and writes it as 32 lowercase hex digits, throwing when no GUID
 * can be made.
 */
#include "IdentificadorUnico.h"

#include <objbase.h>

#include <cstdio>
#include <stdexcept>

std::wstring IdentificadorUnico() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) throw std::runtime_error("cannot make a GUID");
  // 32 digits plus the terminator.
  wchar_t texto[33];
  swprintf(texto, 33, L"%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(guid.Data1),
           guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
           guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return texto;
}
