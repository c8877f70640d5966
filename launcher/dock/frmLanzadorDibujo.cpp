// The dock's column: its layout (logo, group area, tools block, bottom strip), the hit tests
// that walk the same layout, and the painting into the back buffer.
#include <algorithm>

#include "DibujoGDI.h"
#include "ModuloDock.h"
#include "frmLanzador.h"
#include "modInicio.h"

using namespace DibujoGDI;

namespace {

// The palette for the painting below, in the same web order as kColorFondo. The DibujoGDI helpers
// take these values as they are, while raw GDI brushes go through ColorDeHex.
constexpr int32_t kBorde = 0x252545;
constexpr int32_t kPanel = 0x16162A;
constexpr int32_t kCabecera = 0x1E1E3A;
constexpr int32_t kPresionado = 0x3A3A6A;
constexpr int32_t kHover = 0x2A2A50;
constexpr int32_t kAcento = 0x7C6DFA;
constexpr int32_t kTextoClaro = 0xE8E8FF;
constexpr int32_t kPunto = 0x2ECC40;
constexpr int32_t kInsignia = 0xDD2222;
constexpr int32_t kFondoPie = 0x0C0C18;
constexpr int32_t kTextoPie = 0x8880BB;
constexpr wchar_t kFuente[] = L"Segoe UI";

}  // namespace

// --- Layout and hit tests ---

int frmLanzador::AltoDeItem(int item) const {
  // Separators are the short rows; every other item, whatever its type, takes the full item height
  // (10 or 44 at 96 DPI).
  return Items[item].Tipo == kItemSeparador ? m_.AltoSeparador : m_.AltoItemDock;
}

// The tools block sits right above the bottom strip: a client height of 558, AltoPie 44 and a
// tools block of 106 put its top at 408. This needs altoHerramientas_ to be current, as
// DibujarDock makes it.
int frmLanzador::TopeHerramientas() const { return altoCliente_ - m_.AltoPie - altoHerramientas_; }

int frmLanzador::RecorrerGrupos(const std::function<bool(const ElementoColumna&)>& visitar) const {
  const int tools = GrupoHerramientas();
  // Starts 4 px below the logo and moves up by the scroll offset, so elements scrolled out of view
  // get a y above AltoLogo.
  int y = m_.AltoLogo + 4 - desplazamiento_;
  int ultimo = -1;
  for (int i = 0; i < NumItems(); ++i) {
    const int g = GrupoDeItem(i);
    // Items of the tools group belong to the tools block and are skipped here.
    if (tools >= 0 && g == tools) continue;
    // A header is emitted whenever an item's group differs from the last header's group, and the
    // visitor sees it before that item. Items with no group (g < 0) get no header.
    if (g >= 0 && g != ultimo) {
      if (visitar({y, m_.AltoCabecera, g, -1})) return y;
      y += m_.AltoCabecera;
      ultimo = g;
    }
    // In a collapsed group the item is neither visited nor counted in y, though its header still
    // shows.
    if (g >= 0 && Grupos[g].Colapsado) continue;
    if (visitar({y, AltoDeItem(i), g, i})) return y;
    y += AltoDeItem(i);
  }
  // Without an early stop this is the y just below the last element, which AltoContenido relies
  // on.
  return y;
}

void frmLanzador::RecorrerHerramientas(const std::function<bool(const ElementoColumna&)>& visitar) const {
  const int tools = GrupoHerramientas();
  // There is nothing to walk when there is no tools group, or before DibujarDock has measured the
  // block.
  if (tools < 0 || altoHerramientas_ == 0) return;
  int y = TopeHerramientas();
  if (visitar({y, m_.AltoCabecera, tools, -1})) return;
  y += m_.AltoCabecera;
  const RegGrupo& g = Grupos[tools];
  if (g.Colapsado) return;
  // Walks the group's own index range from Primero for Cantidad items, skipping indexes outside
  // Items, whereas the group area walks every item by its group.
  for (int i = g.Primero; i < g.Primero + g.Cantidad; ++i) {
    if (i < 0 || i >= NumItems()) continue;
    if (visitar({y, AltoDeItem(i), tools, i})) return;
    y += AltoDeItem(i);
  }
}

int32_t frmLanzador::CalcularDisposicion() const {
  const int tools = GrupoHerramientas();
  // 0 means no tools block, so TopeHerramientas then equals the top of the bottom strip.
  if (tools < 0) return 0;
  // A header plus the items: a tools group of two items at 96 DPI gives 18 + 44 + 44 = 106, or 18
  // when collapsed.
  int32_t alto = m_.AltoCabecera;
  const RegGrupo& g = Grupos[tools];
  if (!g.Colapsado)
    for (int i = g.Primero; i < g.Primero + g.Cantidad; ++i)
      if (i >= 0 && i < NumItems()) alto += AltoDeItem(i);
  return alto;
}

int32_t frmLanzador::AltoContenido() const {
  const int inicio = m_.AltoLogo + 4 - desplazamiento_;
  // End y minus start y cancels the scroll offset, and 8 px of bottom padding is added: one header
  // and two items at 96 DPI give 18 + 88 + 8 = 114.
  return RecorrerGrupos([](const ElementoColumna&) { return false; }) - inicio + 8;
}

int32_t frmLanzador::AltoTotal() const {
  // The heights of every item, including tools and collapsed ones but no headers, plus 8; the
  // scroll bar's thumb is sized from this.
  int32_t alto = 8;
  for (int i = 0; i < NumItems(); ++i) alto += AltoDeItem(i);
  return alto;
}

namespace {

bool Contiene(const frmLanzador::ElementoColumna& e, int y) { return y >= e.y && y < e.y + e.alto; }

}  // namespace

int frmLanzador::ItemEnPunto(int y) const {
  // Points on the logo, or at or below the top of the tools block, never hit the group area.
  if (y < m_.AltoLogo || y >= TopeHerramientas()) return -1;
  int hallado = -1;
  RecorrerGrupos([&](const ElementoColumna& e) {
    // Headers do not stop the walk. A hit on a separator stops it but leaves -1, so a separator is
    // never returned.
    if (e.item < 0 || !Contiene(e, y)) return false;
    if (Items[e.item].Tipo != kItemSeparador) hallado = e.item;
    return true;
  });
  return hallado;
}

int frmLanzador::GrupoEnPunto(int y) const {
  if (y < m_.AltoLogo || y >= TopeHerramientas()) return -1;
  int hallado = -1;
  // The walk stops at the first element containing y; only a header gives a group, and an item
  // there gives -1.
  RecorrerGrupos([&](const ElementoColumna& e) {
    if (!Contiene(e, y)) return false;
    if (e.item < 0) hallado = e.grupo;
    return true;
  });
  return hallado;
}

// There is no range check: with no tools block the walk visits nothing and the result stays -1. A
// header hit gives -100 - group, e.g. -103 for group 3.
int frmLanzador::ItemEnPuntoGrupo(int y) const {
  int hallado = -1;
  RecorrerHerramientas([&](const ElementoColumna& e) {
    if (!Contiene(e, y)) return false;
    if (e.item < 0)
      hallado = -100 - e.grupo;
    else if (Items[e.item].Tipo != kItemSeparador)
      hallado = e.item;
    return true;
  });
  return hallado;
}

int frmLanzador::ItemEnLista(int item) const {
  int y = -1;
  RecorrerHerramientas([&](const ElementoColumna& e) {
    if (e.item != item) return false;
    // Turns a client y into a screen y by adding the work area's top, which assumes the dock's
    // client area starts there.
    y = e.y + MonitorElegido().TrabajoTop;
    return true;
  });
  return y;
}

bool frmLanzador::RectanguloItem(int item, int& y) const {
  bool hallado = false;
  // Items scrolled out of view are still found, with a y outside the visible band. Collapsed items
  // and tools-group items are not visited, so they give false and leave y untouched.
  RecorrerGrupos([&](const ElementoColumna& e) {
    if (e.item != item) return false;
    y = e.y + MonitorElegido().TrabajoTop;
    hallado = true;
    return true;
  });
  return hallado;
}

// --- Painting ---

void frmLanzador::Redibujar() { DibujarDock(); }

void frmLanzador::DibujarDock() {
  // The height is read again here, as a resize may not have been handled yet.
  altoCliente_ = ScaleHeight();
  if (anchoDock_ <= 0 || altoCliente_ <= 0) return;
  if (!buffer_.dc()) CrearBuffer();
  // Must come before the groups are painted, because TopeHerramientas, which bounds the group area
  // and its scroll, depends on altoHerramientas_.
  altoHerramientas_ = CalcularDisposicion();
  HDC dc = buffer_.dc();
  // Background first, then the panel, which leaves a 2 px strip of background on the left, then a
  // 1 px border at the right edge.
  RellenarRectangulo(dc, 0, 0, anchoDock_, altoCliente_, kColorFondo);
  RellenarRectangulo(dc, 2, 0, anchoDock_ - 2, altoCliente_, kPanel);
  RellenarRectangulo(dc, anchoDock_ - 1, 0, 1, altoCliente_, kBorde);
  DibujarLogo();
  DibujarGrupos();
  DibujarHerramientas();
  DibujarPieDock();
  // The finished buffer is copied to the window at once; WM_PAINT copies the same buffer again
  // later.
  DcVentana ventana(hWnd());
  BitBlt(ventana.get(), 0, 0, anchoDock_, altoCliente_, dc, 0, 0, SRCCOPY);
}

void frmLanzador::DibujarLogo() {
  HDC dc = buffer_.dc();
  RellenarRectangulo(dc, 2, 0, anchoDock_ - 2, m_.AltoLogo, kCabecera);
  LineaHorizontal(dc, 4, m_.AltoLogo - 1, anchoDock_ - 8, kBorde);
  if (!hIconoLogo_) return;
  // Centred in the logo area at the item icon size: at 96 DPI that is (48 - 22) / 2 = 13 across
  // and (42 - 22) / 2 = 10 down.
  DrawIconEx(dc, (anchoDock_ - m_.TamanoIcono) / 2, (m_.AltoLogo - m_.TamanoIcono) / 2, hIconoLogo_.get(),
             m_.TamanoIcono, m_.TamanoIcono, 0, nullptr, DI_NORMAL);
}

void frmLanzador::DibujarGrupos() {
  const int arriba = m_.AltoLogo;
  const int abajo = TopeHerramientas();
  const int visible = abajo - arriba;
  const int32_t contenido = AltoContenido();
  // The scroll range is how far the content overflows the visible band: visible 366 and content
  // 500 give 134. The offset is clamped afterwards, so shrinking content or a taller window pulls
  // it back.
  desplazamientoMaximo_ = contenido > visible ? contenido - visible : 0;
  desplazamiento_ = std::clamp(desplazamiento_, 0, desplazamientoMaximo_);
  RecorrerGrupos([&](const ElementoColumna& e) {
    // Only elements that overlap the band are painted; one cut by an edge is painted whole.
    if (e.y + e.alto > arriba && e.y < abajo) DibujarElemento(e);
    return false;
  });
  if (desplazamientoMaximo_ > 0) DibujarBarraDesplazamiento(arriba, abajo);
}

void frmLanzador::DibujarElemento(const ElementoColumna& e) {
  if (e.item < 0) {
    DibujarCabeceraGrupo(buffer_.dc(), e.grupo, e.y);
  } else if (Items[e.item].Tipo == kItemSeparador) {
    LineaHorizontal(buffer_.dc(), 6, e.y + m_.AltoSeparador / 2, anchoDock_ - 12, kBorde);
  } else {
    DibujarItem(e.item, e.y);
  }
}

void frmLanzador::DibujarBarraDesplazamiento(int arriba, int abajo) {
  const int visible = abajo - arriba;
  const int pista = visible - 8;
  // The thumb height follows visible over AltoTotal, with a minimum of 20: visible 366, track 358
  // and AltoTotal 600 give 218. Its top then moves over the remaining 140 px with the offset; this
  // is only called with desplazamientoMaximo_ > 0, so the division is defined.
  const int alto = std::max(20, Redondear(static_cast<double>(visible) * pista / AltoTotal()));
  const int tope = arriba + 4 + Redondear(static_cast<double>(pista - alto) * desplazamiento_ / desplazamientoMaximo_);
  RectanguloRedondeado(buffer_.dc(), anchoDock_ - 3, tope, 2, alto, 1, kAcento);
}

void frmLanzador::DibujarHerramientas() {
  if (GrupoHerramientas() < 0 || altoHerramientas_ == 0) return;
  LineaHorizontal(buffer_.dc(), 0, TopeHerramientas(), anchoDock_, kBorde);
  RecorrerHerramientas([&](const ElementoColumna& e) {
    DibujarElemento(e);
    return false;
  });
}

void frmLanzador::DibujarCabeceraGrupo(HDC hdc, int grupo, int y) {
  const RegGrupo& g = Grupos[grupo];
  const int t = Escalado(8);
  RellenarRectangulo(hdc, 0, y, anchoDock_, m_.AltoCabecera, kColorFondo);
  LineaHorizontal(hdc, 0, y, anchoDock_, g.Color);
  RellenarRectangulo(hdc, 2, y + 1, anchoDock_ - 2, m_.AltoCabecera - 2, kCabecera);
  RellenarRectangulo(hdc, 0, y + 1, 3, m_.AltoCabecera - 2, g.Color);
  // One glyph for collapsed and another for expanded, drawn in the group's colour at the right end
  // of the header.
  EscribirTexto(hdc, g.Colapsado ? L"\u25BA" : L"\u25BC", anchoDock_ - 14, y, 12, m_.AltoCabecera, g.Color, t, false,
                kFuente);
  EscribirTexto(hdc, g.Nombre, 6, y, anchoDock_ - 18, m_.AltoCabecera, kTextoClaro, t, true, kFuente);
}

void frmLanzador::DibujarItem(int item, int y) {
  HDC dc = buffer_.dc();
  const RegItem& it = Items[item];
  const int iconX = (anchoDock_ - m_.TamanoIcono) / 2;
  int iconY = y + (m_.AltoItemDock - m_.TamanoIcono) / 2;
  const int k = IndiceModuloDeId(item);
  const int32_t p = k >= 0 ? Modulos[k].Progreso : 0;
  // Progress counts only from 1 to 100; 0 or any value outside that range draws no bar.
  const bool progreso = p > 0 && p <= 100;
  // With a bar, the icon is lifted 6 scaled px to make room below it.
  if (progreso) iconY -= Escalado(6);

  // Pressed wins over hover, and only hover adds the 2 px accent stripe on the left edge, centred
  // 16 px high.
  if (item == indicePresionado_) {
    RectanguloRedondeado(dc, m_.MargenItem, y + 2, anchoDock_ - 2 * m_.MargenItem, m_.AltoItemDock - 4, m_.RadioItem,
                         kPresionado);
  } else if (item == indiceHover_) {
    RectanguloRedondeado(dc, m_.MargenItem, y + 2, anchoDock_ - 2 * m_.MargenItem, m_.AltoItemDock - 4, m_.RadioItem,
                         kHover);
    RellenarRectangulo(dc, 0, y + (m_.AltoItemDock - 16) / 2, 2, 16, kAcento);
  }

  // Without a loaded icon, the item's glyph is drawn as an emoji centred across the dock's width.
  if (!it.hIcono)
    DibujarEmoji(dc, it.Glifo, 0, iconY, anchoDock_, m_.TamanoIcono, m_.TamanoIcono);
  else
    DrawIconEx(dc, iconX, iconY, it.hIcono.get(), m_.TamanoIcono, m_.TamanoIcono, 0, nullptr, DI_NORMAL);

  if (progreso) {
    const int margen = Escalado(4), alto = Escalado(4);
    const int tope = iconY + m_.TamanoIcono + Escalado(2);
    const int ancho = anchoDock_ - 2 * margen;
    RectanguloRedondeado(dc, margen, tope, ancho, alto, 2, kBorde);
    // The fill width comes from the percentage: a 48 px dock at 96 DPI has a 40 px track, so 50%
    // fills 20 px.
    const int lleno = Redondear(static_cast<double>(p) * ancho / 100);
    if (lleno > 0) RectanguloRedondeado(dc, margen, tope, lleno, alto, 2, kAcento);
    EscribirTexto(dc, std::to_wstring(p) + L"%", 0, tope + alto + Escalado(1), anchoDock_, Escalado(10), kTextoClaro,
                  Escalado(7), false, kFuente);
  }

  // The ready dot, the label and the badge are drawn for module items only.
  if (!EsItemModulo(item)) return;
  if (ModuloListo(static_cast<int16_t>(item))) {
    Pincel pincel(CreateSolidBrush(ColorDeHex(kPunto)));
    Seleccion sp(dc, GetStockObject(NULL_PEN));
    Seleccion sb(dc, pincel.get());
    Ellipse(dc, anchoDock_ / 2 - 2, y + m_.AltoItemDock - 6, anchoDock_ / 2 + 2, y + m_.AltoItemDock - 2);
  }
  if (DatosAppItem[item].Id > 3000) DibujarEtiqueta(dc, iconX, iconY, m_.TamanoIcono);
  // The badge is anchored at the dock's right edge, 2 px below the item's top.
  if (k >= 0 && Modulos[k].Insignia > 0) DibujarInsignia(dc, anchoDock_, y + 2, Modulos[k].Insignia);
}

void frmLanzador::DibujarInsignia(HDC hdc, int x, int y, int cantidad) {
  const int d = Escalado(16);
  // x is the right edge: at 96 DPI with x = 48, the circle spans 36 to 52.
  const int izquierda = x - d + Escalado(4);
  const int ensanche = Escalado(4);
  {
    Pincel pincel(CreateSolidBrush(ColorDeHex(kInsignia)));
    Seleccion sp(hdc, GetStockObject(NULL_PEN));
    Seleccion sb(hdc, pincel.get());
    // Up to 9 the badge is a circle holding the number; above 9 it is a pill widened by 4 scaled
    // px on each side, reading 9+.
    if (cantidad <= 9)
      Ellipse(hdc, izquierda, y, izquierda + d, y + d);
    else
      RoundRect(hdc, izquierda - ensanche, y, izquierda + d + ensanche, y + d, d, d);
  }
  EscribirTexto(hdc, cantidad > 9 ? L"9+" : std::to_wstring(cantidad), izquierda - ensanche, y, d + 2 * ensanche, d,
                0xFFFFFF, Escalado(8), true, kFuente);
}

void frmLanzador::DibujarPieDock() {
  HDC dc = buffer_.dc();
  const int tope = altoCliente_ - m_.AltoPie;
  RellenarRectangulo(dc, 2, tope, anchoDock_ - 2, m_.AltoPie, kFondoPie);
  LineaHorizontal(dc, 4, tope, anchoDock_ - 8, kBorde);
  DibujarEmoji(dc, L"\u2699", 0, tope + (m_.AltoPie - m_.TamanoIcono) / 2, anchoDock_, m_.TamanoIcono, m_.TamanoIcono);
  const RegIdioma& idioma = TextoIdioma();
  // NumeroMonitor is zero-based, so the first of two monitors reads as the prefix, 1, the joining
  // text, then 2.
  const std::wstring texto =
      idioma.Prefijo + std::to_wstring(NumeroMonitor + 1) + idioma.Union + std::to_wstring(CantidadMonitores);
  // A fixed 11 px box and size 7 text, which are not scaled with the DPI, unlike the rest of the
  // strip.
  EscribirTexto(dc, texto, 0, tope + m_.AltoPie - 12, anchoDock_, 11, kTextoPie, 7, false, kFuente);
}
