/*
 * Reads an environment variable in two calls; resizing to the second call's count drops the null
 * the first counted.
 */
#include "Entorno.h"

#include <windows.h>

std::wstring Environ(const std::wstring& nombre) {
  const DWORD largo = GetEnvironmentVariableW(nombre.c_str(), nullptr, 0);
  if (largo == 0) return L"";
  std::wstring valor(largo, L'\0');
  valor.resize(GetEnvironmentVariableW(nombre.c_str(), valor.data(), largo));
  return valor;
}
