/*
 * Implements the tariff editor: a disabled save style, a currency box filled with three codes at
 * load, and a lookup that matches a code against the box and adds unknown codes.
 */
#include "frmTarifa.h"

#include "Texto.h"

namespace {

// Blanks and ideographic blanks around the code go.
std::wstring SinBlancos(const std::wstring& t) {
  const size_t i = t.find_first_not_of(L" \u3000");
  if (i == std::wstring::npos) return L"";
  // From the first to the last non-blank character, so "  usd " becomes "usd", and UCase then
  // makes it "USD".
  return t.substr(i, t.find_last_not_of(L" \u3000") - i + 1);
}

}  // namespace

std::vector<Propiedad> frmTarifa::GuardarDeshabilitado() {
  std::vector<Propiedad> p = frmOptions::EstiloAceptar(L"Guardar");
  p.push_back({L"Enabled", false});
  return p;
}

frmTarifa::frmTarifa() : Form({.nombre = L"frmTarifa", .ancho = 319, .alto = 173, .colorFondo = 0xFFFFFF}) {
  btnCancel.Click.Conectar([this] { Unload(); });
  btnClear.Click.Conectar([this] { txtNombre.Text(L""); });
}

void frmTarifa::Form_Load() {
  cboMoneda.Iniciar(picMoneda, BackColor(), 12);
  for (const wchar_t* m : {L"COP", L"USD", L"EUR"}) cboMoneda.Agregar(m);
}

void frmTarifa::SeleccionarMoneda(const std::wstring& moneda) {
  // Loading first fills the box, so the search sees the three codes.
  Load();
  const std::wstring m = UCase(SinBlancos(moneda));
  for (long i = 0; i < cboMoneda.Cantidad(); ++i) {
    if (cboMoneda.ItemTexto(i) == m) {
      cboMoneda.Indice(i);
      return;
    }
  }
  // A blank code, once no item matched it, leaves the choice as it was.
  if (m.empty()) return;
  cboMoneda.Agregar(m);
  cboMoneda.Indice(cboMoneda.UltimoIndice());
}

std::wstring frmTarifa::Moneda() const { return cboMoneda.Indice() >= 0 ? cboMoneda.Texto() : L""; }
