/*
 * Wraps the system edit control as a form control. The constructor copies the design values into
 * fields, so Text, PasswordChar, Hint, MaxLength and Locked can be set before the window exists,
 * and CrearVentana passes them to the edit once it is created. ProcMensaje raises the key, focus
 * and mouse events around the default processing and draws the hint over an empty box that lacks
 * the focus. Reflejado takes the notifications the parent hands back: EN_CHANGE becomes Change,
 * and the colour messages get the stored colours and brush.
 */
#include "TextBox.h"

#include <windowsx.h>

// The initializers read d_ and not d, because d has already been moved into the base.
TextBox::TextBox(Form* forma, Diseno d)
    : Control(forma, std::move(d)),
      textoInicial_(d_.texto),
      caracterClave_(d_.caracterClave),
      sugerencia_(d_.sugerencia),
      maxLongitud_(d_.maxLongitud),
      bloqueado_(d_.banderas & SoloLectura) {
  tabStop_ = !(d_.banderas & SinTabStop);
  if (colorFondo_ == kSinColor) colorFondo_ = 0x80000005;  // window background
  if (d_.colorTexto == kSinColor) colorTexto_ = 0x80000008;  // window text
}

void TextBox::CrearVentana() {
  ArgsVentana a;
  a.clase = L"EDIT";
  a.texto = textoInicial_;
  a.estilo = WS_TABSTOP;
  if (d_.banderas & Multilinea)
    a.estilo |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
  else
    a.estilo |= ES_AUTOHSCROLL;
  if (d_.banderas & Centrado) a.estilo |= ES_CENTER;
  if (d_.banderas & Derecha) a.estilo |= ES_RIGHT;
  if (!(d_.banderas & SinBorde)) a.estiloEx |= WS_EX_CLIENTEDGE;
  if (!CrearHijo(a)) return;
  // Seeding the last known text with the starting text means Change fires only once the edit's
  // text differs from it.
  ultimoTexto_ = textoInicial_;
  if (caracterClave_) SendMessageW(hWnd(), EM_SETPASSWORDCHAR, caracterClave_, 0);
  // A limit of zero or less leaves the edit's own limit.
  if (maxLongitud_ > 0) SendMessageW(hWnd(), EM_LIMITTEXT, maxLongitud_, 0);
  if (bloqueado_) SendMessageW(hWnd(), EM_SETREADONLY, TRUE, 0);
  // Builds the background brush that Reflejado hands back for the colour messages.
  AlCambiarColor();
}

// The brush is rebuilt on each colour change, so the one returned to the edit always matches
// colorFondo_.
void TextBox::AlCambiarColor() { pincelFondo_.Restablecer(CreateSolidBrush(TraducirColor(colorFondo_))); }

std::wstring TextBox::Text() const {
  // With no window yet, the stored text is the text; the setter keeps it current.
  if (!hWnd()) return textoInicial_;
  // One extra slot holds the terminating null that GetWindowTextW writes. The resize to the count
  // it copied drops it: for "abc" the buffer has 4 slots, 3 are copied, and the result has length
  // 3.
  std::wstring t(GetWindowTextLengthW(hWnd()) + 1, L'\0');
  t.resize(GetWindowTextW(hWnd(), t.data(), static_cast<int>(t.size())));
  return t;
}

void TextBox::Text(const std::wstring& texto) {
  if (!hWnd()) {
    textoInicial_ = texto;
    return;
  }
  SetWindowTextW(hWnd(), texto.c_str());
}

void TextBox::PasswordChar(wchar_t c) {
  caracterClave_ = c;
  if (!hWnd()) return;
  SendMessageW(hWnd(), EM_SETPASSWORDCHAR, c, 0);
  // Repaints so the text already there is redrawn with the new character.
  InvalidateRect(hWnd(), nullptr, TRUE);
}

void TextBox::Hint(const std::wstring& texto) {
  sugerencia_ = texto;
  if (hWnd()) InvalidateRect(hWnd(), nullptr, TRUE);
}

void TextBox::MaxLength(int n) {
  maxLongitud_ = n;
  if (hWnd()) SendMessageW(hWnd(), EM_LIMITTEXT, n, 0);
}

void TextBox::Locked(bool v) {
  bloqueado_ = v;
  if (hWnd()) SendMessageW(hWnd(), EM_SETREADONLY, v, 0);
}

int TextBox::SelStart() const {
  DWORD ini = 0;
  // EM_GETSEL writes the start of the selection into ini; with no window the result is 0.
  if (hWnd()) SendMessageW(hWnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&ini), 0);
  return static_cast<int>(ini);
}

void TextBox::SelStart(int v) {
  if (hWnd()) SendMessageW(hWnd(), EM_SETSEL, v, v);
}

int TextBox::SelLength() const {
  DWORD ini = 0, fin = 0;
  if (hWnd()) SendMessageW(hWnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&ini), reinterpret_cast<LPARAM>(&fin));
  // For a selection from 2 to 5, the result is 3.
  return static_cast<int>(fin - ini);
}

void TextBox::SelLength(int v) {
  if (hWnd()) {
    // Keeps the current start and moves only the end: with start 2 and v 3, the selection is 2 to
    // 5.
    const int ini = SelStart();
    SendMessageW(hWnd(), EM_SETSEL, ini, ini + v);
  }
}

void TextBox::PintarSugerencia() {
  // The hint shows only when there is one, the box is empty and the box lacks the focus.
  if (sugerencia_.empty() || GetWindowTextLengthW(hWnd()) > 0 || GetFocus() == hWnd()) return;
  RECT r{};
  // EM_GETRECT gives the formatting rectangle, so the hint sits where typed text would start.
  SendMessageW(hWnd(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  DcVentana dc(hWnd());
  Seleccion f(dc.get(), FuenteGdi());
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextColor(dc.get(), GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc.get(), sugerencia_.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT TextBox::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      // The edit paints first, and the hint is drawn over its empty background.
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      PintarSugerencia();
      return r;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Gaining or losing the focus decides whether the hint shows, so the whole box is repainted.
      InvalidateRect(hWnd(), nullptr, TRUE);
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      if (msg == WM_SETFOCUS)
        GotFocus();
      else
        LostFocus();
      return r;
    }
    case WM_KEYDOWN: {
      int tecla = static_cast<int>(wp);
      // The handler gets the key by reference: setting it to 0 swallows the key, and another value
      // is passed on in its place.
      KeyDown(tecla, EstadoShift());
      // A handler that unloaded the control leaves no window to pass the key to.
      if (tecla == 0 || !hWnd()) return 0;
      return ProcPredeterminado(msg, static_cast<WPARAM>(tecla), lp);
    }
    case WM_KEYUP: {
      int tecla = static_cast<int>(wp);
      KeyUp(tecla, EstadoShift());
      if (tecla == 0 || !hWnd()) return 0;
      return ProcPredeterminado(msg, static_cast<WPARAM>(tecla), lp);
    }
    case WM_CHAR: {
      int caracter = static_cast<int>(wp);
      KeyPress(caracter);
      // KeyPress setting KeyAscii to 0 refuses the character.
      if (caracter == 0 || !hWnd()) return 0;
      // A single-line box has no use for Enter and Esc; the form handles them.
      if (!(d_.banderas & Multilinea) && (caracter == '\r' || caracter == 27)) return 0;
      return ProcPredeterminado(msg, static_cast<WPARAM>(caracter), lp);
    }
    case WM_LBUTTONUP: {
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      Click();
      return r;
    }
    case WM_LBUTTONDBLCLK: {
      const LRESULT r = ProcPredeterminado(msg, wp, lp);
      DblClick();
      return r;
    }
  }
  return ProcPredeterminado(msg, wp, lp);
}

bool TextBox::Reflejado(UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
  if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
    // Change means the text changed: Wine's edit also notifies a key refused at MaxLength.
    std::wstring ahora = Text();
    if (ahora != ultimoTexto_) {
      ultimoTexto_ = std::move(ahora);
      Change();
    }
    // Returning true stops the parent from processing the notification any further.
    r = 0;
    return true;
  }
  // A read-only (Locked) or disabled edit asks with WM_CTLCOLORSTATIC and not with
  // WM_CTLCOLOREDIT, so both get the same colours.
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wp);
    SetTextColor(dc, TraducirColor(colorTexto_));
    SetBkColor(dc, TraducirColor(colorFondo_));
    r = reinterpret_cast<LRESULT>(pincelFondo_.get());
    return true;
  }
  return false;
}
