/*
 * Wraps a Windows BUTTON check box whose state lives in valor_, kept at 0 or 1 and copied to the
 * native control once it exists. Clicks arrive as reflected BN_CLICKED notifications and flip the
 * value through the Value setter, so a user click and a set from code both raise Click. Focus
 * messages get their default handling before GotFocus or LostFocus is raised.
 */
#include "CheckBox.h"

CheckBox::CheckBox(Form* forma, Diseno d)
    : Control(forma, std::move(d)), texto_(d_.texto), valor_((d_.banderas & Marcado) || d_.valor ? 1 : 0) {
  tabStop_ = !(d_.banderas & SinTabStop);
}

void CheckBox::CrearVentana() {
  ArgsVentana a;
  a.clase = L"BUTTON";
  a.texto = texto_;
  // BS_CHECKBOX rather than an automatic style leaves the toggling to Reflejado, so valor_ stays
  // the single source of the state.
  a.estilo = WS_TABSTOP | BS_CHECKBOX | BS_MULTILINE;
  if (!CrearHijo(a)) return;
  SendMessageW(hWnd(), BM_SETCHECK, valor_ ? BST_CHECKED : BST_UNCHECKED, 0);
  AlCambiarColor();
}

void CheckBox::AlCambiarColor() {
  // A check box without its own background shows its container's.
  pincelFondo_.Restablecer(
      CreateSolidBrush(TraducirColor(colorFondo_ == kSinColor ? ColorFondoContenedor() : colorFondo_)));
}

int CheckBox::Value() const { return valor_; }

void CheckBox::Value(int v) {
  // Any nonzero value counts as ticked: Value(5) stores 1, and setting the current value raises no
  // Click.
  v = v ? 1 : 0;
  if (v == valor_) return;
  valor_ = v;
  if (hWnd()) SendMessageW(hWnd(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  Click();
}

void CheckBox::Caption(const std::wstring& texto) {
  texto_ = texto;
  if (hWnd()) SetWindowTextW(hWnd(), texto.c_str());
}

LRESULT CheckBox::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFOCUS: {
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      GotFocus();
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      LostFocus();
      return r;
    }
  }
  return ProcPredeterminado(msg, wp, lp);
}

bool CheckBox::Reflejado(UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    Value(valor_ ? 0 : 1);
    r = 0;
    return true;
  }
  if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
    HDC dc = reinterpret_cast<HDC>(wp);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TraducirColor(colorTexto_));
    r = reinterpret_cast<LRESULT>(pincelFondo_.get());
    return true;
  }
  return false;
}
