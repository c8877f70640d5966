/*
 * Test helpers for the dock, each overwriting global state. One fills the monitor table by hand.
 * One points the global gateway client at a fresh path whose NubeLocal fault serves a given table.
 * One replaces the dock's link callbacks with ones that record into a Llamadas. Tests call them in
 * SetUp or at the start of a test.
 */
#include "ApoyoDock.h"

#include "IdentificadorUnico.h"
#include "NubeLocal.h"
#include "cInternet.h"
#include "modInicio.h"

namespace ApoyoDock {

namespace {

// Both rectangles become left, top, width and height. The name lists the 1-based index, the size
// and the work-area origin, plus a star for the primary. For example, index 0 at 1920 × 1080 with
// its work area at 0,0 gives "Monitor 1 1920x1080 [0,0] ⭐".
InfoMonitor Registro(int16_t indice, const RECT& r, const RECT& trabajo, bool principal) {
  InfoMonitor m;
  m.Indice = indice;
  m.Left = r.left;
  m.Top = r.top;
  m.Width = r.right - r.left;
  m.Height = r.bottom - r.top;
  m.TrabajoLeft = trabajo.left;
  m.TrabajoTop = trabajo.top;
  m.TrabajoWidth = trabajo.right - trabajo.left;
  m.TrabajoHeight = trabajo.bottom - trabajo.top;
  m.Principal = principal;
  m.Nombre = L"Monitor " + std::to_wstring(indice + 1) + L" " + std::to_wstring(m.Width) + L"x" +
             std::to_wstring(m.Height) + L" [" + std::to_wstring(m.TrabajoLeft) + L"," +
             std::to_wstring(m.TrabajoTop) + L"]" + (principal ? L" \u2B50" : L"");
  return m;
}

// JSON text of a string.
std::wstring Comillas(const std::wstring& t) {
  std::wstring r = L"\"";
  for (wchar_t c : t) {
    if (c == L'"' || c == L'\\') r += L'\\';
    r += c;
  }
  return r + L"\"";
}

}  // namespace

void UsarMonitores(const std::vector<RECT>& adicionales) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  // The point (0, 0) lies on the primary monitor, and MONITOR_DEFAULTTOPRIMARY falls back to it
  // regardless.
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  Monitores.assign(1, Registro(0, mi.rcMonitor, mi.rcWork, true));
  // Made-up monitors use their rectangle as both bounds and work area, and take indices 1, 2, … in
  // order.
  for (const RECT& r : adicionales) Monitores.push_back(Registro(static_cast<int16_t>(Monitores.size()), r, r, false));
  CantidadMonitores = static_cast<int16_t>(Monitores.size());
  // Monitor 0, the primary, becomes the chosen one.
  NumeroMonitor = 0;
}

TablaServida ServirTabla(const std::wstring& columnas, const std::vector<std::wstring>& filas) {
  // A unique path per call keeps each test's served table separate.
  const std::wstring ruta = L"dock-" + IdentificadorUnico();
  std::wstring tabla = columnas + L"<|>";
  // Header and rows join as "header<|>row1|*row2"; with no rows the text ends at "<|>".
  for (size_t i = 0; i < filas.size(); ++i) tabla += (i ? L"|*" : L"") + filas[i];
  // Quoted twice: the body field's JSON value is a string whose text is the table already in
  // quotes.
  const int falla = NubeLocal::ArmarFalla(L"/" + ruta, L"\"tipo\":\"cuerpo\",\"cuerpo\":" + Comillas(Comillas(tabla)));
  // A new client replaces any earlier one.
  ClienteNube = std::make_shared<cInternet>();
  ClienteNube->Iniciar(NubeLocal::kPasarela, ruta);
  return {L"/" + ruta, falla};
}

// Each lambda that records holds l by reference, so l must live until the links are reset.
// VentanaPopUp reports no window.
void GrabarEnlaces(Llamadas& l) {
  auto& e = EnlacesDock::Actuales();
  e.AbrirModulo = [&l](int16_t item) { l.abrirModulo.push_back(item); };
  e.AbrirVentanaInterna = [&l](int n) { l.ventanaInterna.push_back(n); };
  e.MostrarAdministracion = [&l] { ++l.administracion; };
  e.MostrarModulo = [&l](int16_t item, int x, int y) {
    l.popup.push_back(L"modulo " + std::to_wstring(item) + L" " + std::to_wstring(x) + L" " + std::to_wstring(y));
  };
  e.MostrarTexto = [&l](int x, int y) { l.popup.push_back(L"texto " + std::to_wstring(x) + L" " + std::to_wstring(y)); };
  e.OcultarPopUp = [&l] { l.popup.push_back(L"ocultar"); };
  e.VentanaPopUp = [] { return static_cast<HWND>(nullptr); };
  e.AvisarCierreModulos = [&l] { ++l.avisarCierre; };
  e.BroadcastClose = [&l](int16_t s) { l.broadcastClose.push_back(s); };
  e.CerrarAplicacion = [&l](bool a) { l.cerrarAplicacion.push_back(a); };
}

}  // namespace ApoyoDock
