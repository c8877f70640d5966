/*
 * Draws a small rounded, topmost card beside the dock, either for a dock item (icon, name, beta
 * tag, and a progress bar with its percentage) or the two-line user label. Each Mostrar call first
 * loads the form, then sizes the card by DPI, styles and places the window, rebuilds the back
 * buffer, paints into it and copies it to the window. Form_Paint only copies that buffer again
 * while it exists. itemMostrado_ chooses the painter and what a click opens. MostrarProgresoModulo
 * feeds the card from module progress, and at 100 it blocks one second before it clears the
 * progress and hides the card.
 */
#include "frmPopUP.h"

#include <string>

#include "DibujoGDI.h"
#include "DockLanzador.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"
#include "frmLanzador.h"
#include "modAppsModulo.h"
#include "modInicio.h"

namespace {

// The colours are in hex form: calls on the window convert them with DibujoGDI::ColorDeHex, while
// the DibujoGDI drawing calls take them as they are.
constexpr int32_t kFondoTarjeta = 0x1E1E3A;
constexpr int32_t kBordeTarjeta = 0x7C6DFA;
constexpr int32_t kColorNombre = 0xE8E8FF;
constexpr int32_t kColorSegundaLinea = 0xBBAEE8;
constexpr int32_t kPistaBarra = 0x252545;
constexpr int32_t kColorBarra = 0x7C6DFA;
constexpr int32_t kColorPorcentaje = 0xFFFFFF;
// The same corner size is used for the window region and the border outline, so the border follows
// the clipped edge; it is not scaled.
constexpr int kEsquina = 20;
constexpr int kRadioBarra = 3;
constexpr wchar_t kFuenteTarjeta[] = L"Segoe UI";
// Betas are the applications above this id.
constexpr int32_t kPrimeraBeta = 3000;
// How long MostrarProgresoModulo holds the calling thread with the finished card shown.
constexpr DWORD kPausaCompletoMs = 1000;
// Half the card's height above a dock row at 96 DPI.
constexpr int kFilaFueraDeVista = 12;

}  // namespace

// The design size at 96 DPI; each show scales it again for the window's monitor.
frmPopUP::frmPopUP()
    : Form(DisenoForm{.nombre = L"frmPopUP", .caption = L"", .ancho = 208, .alto = 68,
                      .colorFondo = DibujoGDI::ColorDeHex(kFondoTarjeta), .borde = EstiloBorde::Ninguno,
                      .banderas = SiempreEncima | SinBarraTareas | SinActivar}) {}

// Multiplies a 96-DPI length by the window's scale and rounds it: at scale 1.5, 68 becomes 102.
int frmPopUP::Escalado(double valor) const { return Redondear(valor * EscalaDe(hWnd())); }

// Load comes first because Escalado and Colocar need the window handle.
void frmPopUP::MostrarModulo(int16_t indice, int32_t x, int32_t y) {
  Load();
  itemMostrado_ = indice;
  anchoPopUp_ = Escalado(208);
  altoPopUp_ = Escalado(68);
  // Centred on the dock row that starts at y (the division truncates toward zero).
  Colocar(x, y - (altoPopUp_ - Escalado(44)) / 2);
  // The buffer is built only after the new size is known, because it must match the window.
  CrearBufferPopUp();
  PintarModulo();
}

// The label has no centring: (x, y) is its top left corner.
void frmPopUP::MostrarTexto(int32_t x, int32_t y) {
  Load();
  itemMostrado_ = -1;
  anchoPopUp_ = Escalado(220);
  altoPopUp_ = Escalado(44);
  Colocar(x, y);
  CrearBufferPopUp();
  PintarTexto();
}

// Styles are set again on every show. The tool window keeps it off the task bar, and removing
// caption and frame with SWP_FRAMECHANGED makes the client area cover the whole window. A new
// rounded region is then made at the current size.
void frmPopUP::Colocar(int32_t x, int32_t y) {
  const HWND h = hWnd();
  SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  SetWindowPos(h, HWND_TOPMOST, x, y, anchoPopUp_, altoPopUp_, SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  // The system owns the region from here on.
  SetWindowRgn(h, CreateRoundRectRgn(0, 0, anchoPopUp_, altoPopUp_, kEsquina, kEsquina), TRUE);
  BackColor(DibujoGDI::ColorDeHex(kFondoTarjeta));
}

// Frees the old buffer, then makes one of the current size for the window's DC, filled with the
// card background.
void frmPopUP::CrearBufferPopUp() {
  DcVentana dc(hWnd());
  buffer_.Liberar();
  buffer_.Crear(dc.get(), anchoPopUp_, altoPopUp_, DibujoGDI::ColorDeHex(kFondoTarjeta));
}

// Fills the whole buffer first, then outlines it with the null brush so the fill stays inside the
// rounded border.
void frmPopUP::PintarBorde(HDC hdc) const {
  DibujoGDI::RellenarRectangulo(hdc, 0, 0, anchoPopUp_, altoPopUp_, kFondoTarjeta);
  Pluma pluma(CreatePen(PS_SOLID, 1, DibujoGDI::ColorDeHex(kBordeTarjeta)));
  Seleccion conPluma(hdc, pluma.get());
  Seleccion sinRelleno(hdc, GetStockObject(NULL_BRUSH));
  RoundRect(hdc, 0, 0, anchoPopUp_, altoPopUp_, kEsquina, kEsquina);
}

// With no item it paints the label instead. It returns without drawing when there is no buffer or
// the item index is out of range. Only a module progress of 1 to 100 draws the bar.
void frmPopUP::PintarModulo() {
  if (itemMostrado_ < 0) return PintarTexto();
  const HDC hdc = buffer_.dc();
  if (!hdc || itemMostrado_ >= NumItems()) return;
  const RegItem& item = Items[itemMostrado_];
  PintarBorde(hdc);

  const int p = Escalado(48);
  const int q = Escalado(10);
  // The icon is centred and raised 3 px: at scale 1, (68 - 48) / 2 - 3 = 7.
  const int iconoY = (altoPopUp_ - p) / 2 - 3;
  if (item.hIcono) {
    DrawIconEx(hdc, q, iconoY, item.hIcono.get(), p, p, 0, nullptr, DI_NORMAL);
  } else {
    DibujoGDI::DibujarEmoji(hdc, item.Glifo, q, iconoY, p, p, p);
  }

  const int16_t k = IndiceModuloDeId(itemMostrado_);
  const int32_t progreso = k >= 0 ? Modulos[k].Progreso : 0;
  const bool barra = progreso > 0 && progreso <= 100;
  // The beta tag needs a module entry, an index inside DatosAppItem and an application id above
  // kPrimeraBeta.
  if (k >= 0 && static_cast<size_t>(itemMostrado_) < DatosAppItem.size() && DatosAppItem[itemMostrado_].Id > kPrimeraBeta) {
    DibujoGDI::DibujarEtiqueta(hdc, q, iconoY, p);
  }

  const int textoX = q + p + q;
  const int textoAncho = anchoPopUp_ - textoX - q;
  // Without a bar the name gets the full card height; with one it gets the top half.
  if (!barra) {
    DibujoGDI::EscribirTexto(hdc, item.Texto, textoX, 0, textoAncho, altoPopUp_, kColorNombre, Escalado(13), true, kFuenteTarjeta);
    return Copiar();
  }
  DibujoGDI::EscribirTexto(hdc, item.Texto, textoX, Escalado(4), textoAncho, altoPopUp_ / 2, kColorNombre, Escalado(13),
                           true, kFuenteTarjeta);
  const int altoBarra = Escalado(6);
  // The bar sits q above the bottom edge: at scale 1, 68 - 10 - 6 = 52.
  const int barraY = altoPopUp_ - q - altoBarra;
  DibujoGDI::RectanguloRedondeado(hdc, textoX, barraY, textoAncho, altoBarra, kRadioBarra, kPistaBarra);
  // At scale 1 the bar is 208 - 68 - 10 = 130 wide, so 50% fills 65.
  const int lleno = Redondear(static_cast<double>(textoAncho) * progreso / 100.0);
  if (lleno > 0) DibujoGDI::RectanguloRedondeado(hdc, textoX, barraY, lleno, altoBarra, kRadioBarra, kColorBarra);
  // The percentage is written just above the bar, 14 scaled pixels over its top.
  DibujoGDI::EscribirTexto(hdc, std::to_wstring(progreso) + L"%", textoX, barraY - Escalado(14), textoAncho, Escalado(12),
                           kColorPorcentaje, Escalado(8), true, kFuenteTarjeta);
  Copiar();
}

// Two lines, each half the height. For internal staff the first line moves 1 px down and the
// second 3 px up.
void frmPopUP::PintarTexto() {
  const HDC hdc = buffer_.dc();
  if (!hdc) return;
  PintarBorde(hdc);
  const int mitad = altoPopUp_ / 2;
  const int a = Escalado(10);
  const int ancho = anchoPopUp_ - 2 * a;
  const LineasEtiqueta lineas = TextoEtiqueta();
  const int y1 = UsuarioInterno ? 3 : 2;
  const int y2 = UsuarioInterno ? mitad - 3 : mitad;
  DibujoGDI::EscribirTexto(hdc, lineas.empresa, a, y1, ancho, mitad, kColorNombre, Escalado(12), true, kFuenteTarjeta);
  DibujoGDI::EscribirTexto(hdc, lineas.usuario, a, y2, ancho, mitad, kColorSegundaLinea, Escalado(10), false, kFuenteTarjeta);
  Copiar();
}

// Puts the finished buffer on screen; every painter ends here.
void frmPopUP::Copiar() {
  DcVentana dc(hWnd());
  BitBlt(dc.get(), 0, 0, anchoPopUp_, altoPopUp_, buffer_.dc(), 0, 0, SRCCOPY);
}

// Does nothing while the form is unloaded or hidden.
void frmPopUP::Refrescar() {
  if (!Loaded() || !Visible()) return;
  PintarModulo();
  // A download holds this thread between reports: the paint the show left pending is done now,
  // so the card reaches the screen instead of its bare background (Wine shows drawn pixels
  // only once the thread paints or waits).
  UpdateWindow(hWnd());
}

// Once the buffer is freed, a later Form_Paint finds no DC and draws nothing.
void frmPopUP::Ocultar() {
  buffer_.Liberar();
  if (Loaded()) Visible(false);
}

// With a buffer it only copies it again; without one it falls to PintarModulo, which draws nothing
// without a DC.
void frmPopUP::Form_Paint() {
  if (buffer_.dc() && anchoPopUp_ > 0 && altoPopUp_ > 0) return Copiar();
  PintarModulo();
}

// A click on the label is ignored. Module items open through the dock, other items through
// AbrirItem. The card then hides but keeps its buffer.
void frmPopUP::Form_Click() {
  if (itemMostrado_ < 0) return;
  if (EsItemModulo(itemMostrado_)) {
    AbrirModulo(Dock(), itemMostrado_);
  } else {
    AbrirItem(itemMostrado_, hWnd());
  }
  Visible(false);
}

void frmPopUP::Form_Unload(int&) { buffer_.Liberar(); }

// Ids are added in parentheses only for internal users.
LineasEtiqueta TextoEtiqueta() {
  if (!UsuarioInterno) return {NombreEmpresa, NombreUsuario};
  return {NombreEmpresa + L" (" + std::to_wstring(IdEmpresa) + L")", NombreUsuario + L" (" + std::to_wstring(IdUsuario) + L")"};
}

// An out-of-range indice is ignored. The value is stored before anything else, so dock repaints
// show it.
void MostrarProgresoModulo(int16_t indice, int16_t porcentaje) {
  if (indice < 0 || indice >= NumModulos()) return;
  Modulos[indice].Progreso = porcentaje;
  frmLanzador& dock = Instancia<frmLanzador>();
  if (porcentaje <= 0 || porcentaje > 100) {
    if (InstanciaExiste<frmPopUP>()) Instancia<frmPopUP>().Ocultar();
    if (dock.Loaded()) dock.Redibujar();
    return;
  }
  const int16_t item = Modulos[indice].IndiceItem;
  // ItemEnLista gives the row's top, or a negative value when the row is not listed;
  // RectanguloItem is then tried with y.
  int y = dock.Loaded() ? dock.ItemEnLista(item) : -1;
  // A row scrolled out of view: the card goes to the top of the work area.
  if (y < 0 && !(dock.Loaded() && dock.RectanguloItem(item, y))) y = MonitorElegido().TrabajoTop + kFilaFueraDeVista;
  // Placed 4 px (unscaled) right of the dock on the chosen monitor.
  const int32_t x = MonitorElegido().TrabajoLeft + dock.AnchoDock() + 4;
  frmPopUP& popUp = Instancia<frmPopUP>();
  popUp.MostrarModulo(item, x, y);
  popUp.Refrescar();
  if (dock.Loaded()) dock.Redibujar();
  // Below 100 the card stays up for the next report.
  if (porcentaje < 100) return;
  // The finished card stays a moment before it goes.
  Reloj::Dormir(kPausaCompletoMs);
  // The progress is cleared before hiding, so the dock's repaint no longer shows it.
  Modulos[indice].Progreso = 0;
  popUp.Ocultar();
  if (dock.Loaded()) dock.Redibujar();
}
