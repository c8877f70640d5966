#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "EnlacesDock.h"

// What the dock's tests share: monitors set by hand, a gateway path of the test's own that
// answers "Modulos_Usuario_TB" with a chosen table, and links that record the dock's calls.
namespace ApoyoDock {

// Monitores holds the display's primary monitor (named as the start-up names it), and more
// made-up monitors to its right when given (bounds and work area: x, y, width, height).
void UsarMonitores(const std::vector<RECT>& adicionales = {});

// The gateway client ClienteNube on a path of its own ("/dock-<id>"), which answers every
// query with the framed table of the given header and rows (fields joined by "~"), served as
// the fault falla (NubeLocal::VecesServida).
struct TablaServida {
  std::wstring ruta;
  int falla = 0;
};
TablaServida ServirTabla(const std::wstring& columnas, const std::vector<std::wstring>& filas);

inline constexpr wchar_t kColumnasModulos[] = L"ID_Aplicacion~Nombre~Grupo~Color~Version";

// The calls the dock made through its links.
struct Llamadas {
  std::vector<int> abrirModulo;
  std::vector<int> ventanaInterna;
  std::vector<std::wstring> popup;  // "modulo <item> <x> <y>", "texto <x> <y>", "ocultar"
  int administracion = 0;
  int avisarCierre = 0;
  std::vector<int> broadcastClose;
  std::vector<bool> cerrarAplicacion;
};
// Sets links that record into llamadas.
void GrabarEnlaces(Llamadas& llamadas);

}  // namespace ApoyoDock
