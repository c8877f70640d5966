/*
 * Places the administration dialogs and reads typed amounts. MostrarDialogo loads the dialog and
 * takes the chosen monitor's work area. It uses the owner's window as the reference rectangle, or
 * the work area minus the dock when there is no owner. It asks PosicionDialogo for the top-left
 * corner, moves the dialog there and shows it modal. TextoANumero changes the decimal mark to the
 * locale's separator before handing the text to VarR8FromStr.
 */
#include "modOpciones.h"

#include <oleauto.h>

#include <algorithm>

#include "Forms.h"
#include "Texto.h"
#include "frmLanzador.h"
#include "modInicio.h"

namespace {

// The chosen monitor's work area.
RECT AreaDeTrabajo() {
  const InfoMonitor& m = MonitorElegido();
  return RECT{m.TrabajoLeft, m.TrabajoTop, m.TrabajoLeft + m.TrabajoWidth, m.TrabajoTop + m.TrabajoHeight};
}

}  // namespace

POINT PosicionDialogo(int ancho, int alto, long posicion, const RECT& referencia, const RECT& trabajo, int anchoDock) {
  constexpr int kMargen = 10;
  const int x0 = referencia.left, y0 = referencia.top;
  const int w = referencia.right - referencia.left, h = referencia.bottom - referencia.top;
  const int centroX = x0 + (w - ancho) / 2, centroY = y0 + (h - alto) / 2;
  const int izquierda = x0 + kMargen, derecha = x0 + w - ancho - kMargen;
  const int arriba = y0 + kMargen, abajo = y0 + h - alto - kMargen;
  POINT p{0, 0};
  switch (posicion) {
    case 0: p = {centroX, centroY}; break;
    case 1: p = {izquierda, arriba}; break;
    case 2: p = {derecha, arriba}; break;
    case 3: p = {izquierda, abajo}; break;
    case 4: p = {derecha, abajo}; break;
    case 5: p = {centroX, arriba}; break;
    case 6: p = {centroX, abajo}; break;
    case 7: p = {izquierda, centroY}; break;
    case 8: p = {derecha, centroY}; break;
    default: break;
  }
  // Right and bottom are clamped first, then left and top, so a dialog larger than the work area
  // ends at its top left, just right of the dock. Example: work area 0..1920, dock 60, dialog 2000
  // wide gives min(x, -80) = -80, then max(-80, 60) = 60.
  p.x = std::min<LONG>(p.x, trabajo.right - ancho);
  p.y = std::min<LONG>(p.y, trabajo.bottom - alto);
  p.x = std::max<LONG>(p.x, trabajo.left + anchoDock);
  p.y = std::max<LONG>(p.y, trabajo.top);
  return p;
}

void MostrarDialogo(Form& dialogo, long posicion, Form* propietario) {
  dialogo.Load();
  // A dialog that did not load is neither moved nor shown.
  if (!dialogo.Loaded()) return;
  const int dock = Instancia<frmLanzador>().AnchoDock();
  const RECT trabajo = AreaDeTrabajo();
  RECT referencia = trabajo;
  if (propietario && propietario->hWnd()) {
    GetWindowRect(propietario->hWnd(), &referencia);
  } else {
    referencia.left += dock;
  }
  const POINT p = PosicionDialogo(dialogo.Width(), dialogo.Height(), posicion, referencia, trabajo, dock);
  dialogo.Move(p.x, p.y);
  dialogo.Show(vbModal, propietario);
}

std::wstring SeparadorDecimal(LCID locale) {
  wchar_t separador[4]{};
  GetLocaleInfoW(locale, LOCALE_SDECIMAL, separador, 4);
  // Only the first character of the locale's separator is kept.
  return std::wstring(1, separador[0]);
}

double TextoANumero(const std::wstring& texto, LCID locale) {
  if (Trim(texto).empty()) return 0;
  // With a comma locale every point becomes a comma, otherwise every comma becomes a point, so
  // "1.5" and "1,5" both reach VarR8FromStr with the locale's own mark.
  std::wstring t = SeparadorDecimal(locale) == L"," ? Replace(texto, L".", L",") : Replace(texto, L",", L".");
  double valor = 0;
  if (FAILED(VarR8FromStr(t.data(), locale, 0, &valor))) return 0;
  return valor;
}
