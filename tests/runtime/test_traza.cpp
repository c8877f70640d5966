/*
 * Checks that Traza appends to the file named by QUENVARO_TRAZA: the parts of one call share one
 * line with a separator between them, each call adds a line ending in CR LF, and the text is
 * UTF-8.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "CarpetaTemporal.h"
#include "Traza.h"

TEST(Traza, JoinsPartsAndAppendsUtf8LinesToTheNamedFile) {
  CarpetaTemporal carpeta;
  const std::wstring archivo = carpeta / L"traza.log";
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", archivo.c_str());
  Traza({L"RevisarAPP", L"descargando", L"año"});
  Traza({L"cSQLite: Abrir"});
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", nullptr);

  std::vector<char> bytes = LeerArchivo(archivo);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "RevisarAPP \xE2\x80\x94 descargando \xE2\x80\x94 a\xC3\xB1o\r\ncSQLite: Abrir\r\n");
}
