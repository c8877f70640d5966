// Input of a form: its window messages, the mouse on windowless controls, and the keys that
// the form sees before its controls (KeyPreview, default and cancel buttons, Tab order).
#include <windowsx.h>

#include <algorithm>

#include "Form.h"
#include "Actividad.h"
#include "Formularios.h"
#include "TeclasRetenidas.h"

namespace {

// GET_X_LPARAM sign-extends the low word, so a captured mouse left of or above the client area
// gives a negative coordinate rather than one near 65535.
float CoordX(LPARAM lp) { return static_cast<float>(GET_X_LPARAM(lp)); }
float CoordY(LPARAM lp) { return static_cast<float>(GET_Y_LPARAM(lp)); }

}  // namespace

// Looks first for a control whose own window has the focus, in design order. Failing that, it
// walks the controls from last to first and returns the first whose window contains the focused
// window. It gives null when the focus is on the form itself or outside every control.
Control* Form::ActiveControl() const {
  HWND foco = GetFocus();
  if (!foco) return nullptr;
  for (Control* c : controles_)
    if (c->hWnd() == foco) return c;
  // Focus inside a control's own child window (a user control's constituent).
  for (auto it = controles_.rbegin(); it != controles_.rend(); ++it)
    if ((*it)->hWnd() && IsChild((*it)->hWnd(), foco)) return *it;
  return nullptr;
}

// Only windowless, visible, enabled controls of `contenedor` are tested, from the last declared
// back, so where two overlap the later one gets the message. Coordinates are made relative to the
// control: a click at (120, 40) on a control at Left 100, Top 30 arrives as (20, 10). True means
// the form's own mouse handlers are skipped.
bool Form::RatonSinVentana(const Control* contenedor, UINT msg, WPARAM wp, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  for (auto it = controles_.rbegin(); it != controles_.rend(); ++it) {
    Control* c = *it;
    if (!c->SinVentana() || !c->Visible() || !c->Enabled() || c->Container() != contenedor) continue;
    RECT r{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
    if (!PtInRect(&r, p)) continue;
    // For a move, the buttons held come from the wParam flags; for a press or release, the button
    // is the one the message names.
    const int boton = msg == WM_MOUSEMOVE ? BotonesPulsados(wp) : BotonDeMensaje(msg);
    c->RatonSinVentana(msg, boton, EstadoShift(), p.x - r.left, p.y - r.top);
    return true;
  }
  return false;
}

// The tab order is the design order of controls that can take focus, have TabStop, and own a
// visible, enabled window. With 4 stops and the focus on index 0, going back gives (0+4-1)%4 = 3;
// going forward from 3 gives 0. Adding the size before subtracting keeps size_t from wrapping.
// Returns false when no control qualifies.
bool Form::MoverFoco(bool atras) {
  std::vector<Control*> orden;
  for (Control* c : controles_) {
    if (c->Enfocable() && c->TabStop() && c->hWnd() && IsWindowVisible(c->hWnd()) &&
        IsWindowEnabled(c->hWnd()))
      orden.push_back(c);
  }
  if (orden.empty()) return false;
  Control* actual = ActiveControl();
  auto it = std::find(orden.begin(), orden.end(), actual);
  size_t i = 0;
  // When the focus is on none of the stops, forward picks the first stop and back picks the last.
  if (it != orden.end()) {
    const size_t k = static_cast<size_t>(it - orden.begin());
    i = atras ? (k + orden.size() - 1) % orden.size() : (k + 1) % orden.size();
  } else if (atras) {
    i = orden.size() - 1;
  }
  orden[i]->SetFocus();
  return true;
}

// The control that had the focus when the form went inactive (a message box, another window) gets
// it back when the form is active again, as in a dialog: what the user types next goes where the
// caret was, not to the form itself.
void Form::GuardarFoco() {
  const HWND foco = GetFocus();
  // Focus on the form itself or in another window leaves the earlier saved handle in place.
  if (foco && IsChild(hWnd(), foco)) focoGuardado_ = foco;
}

bool Form::RestaurarFoco(bool minimizado) {
  // Refuses when the form is activated minimized, nothing was saved, or the saved window has since
  // been destroyed, left the form, or become hidden or disabled. IsWindow comes before the other
  // checks because the handle may be stale.
  if (minimizado || !focoGuardado_ || !IsWindow(focoGuardado_) || !IsChild(hWnd(), focoGuardado_) ||
      !IsWindowVisible(focoGuardado_) || !IsWindowEnabled(focoGuardado_))
    return false;
  SetFocus(focoGuardado_);
  return true;
}

bool Form::PretraducirTecla(MSG& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_CHAR && m.message != WM_KEYUP) return false;
  // Keys meant for the form's own window, or arriving before load, skip this step and go through
  // ProcMensaje. Returning true drops the message.
  if (m.hwnd == hWnd() || !cargado_) return false;
  const int shift = EstadoShift();
  // The default and cancel buttons take Enter and Esc before anyone else sees them, as in
  // the class library (KeyPreview does not see them then).
  if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && BotonPredeterminado &&
      BotonPredeterminado->Visible() && BotonPredeterminado->Enabled() && !Formularios::TecleadaEnEspera(hWnd())) {
    Control* foco = ActiveControl();
    // A multiline text control keeps Enter for its own new line, so the default button is not
    // clicked then.
    if (!(foco && (foco->DisenoOriginal().banderas & Multilinea))) {
      BotonPredeterminado->HacerClic();
      return true;
    }
  }
  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && BotonCancelar && BotonCancelar->Visible() &&
      BotonCancelar->Enabled()) {
    BotonCancelar->HacerClic();
    return true;
  }
  if (keyPreview_) {
    int valor = static_cast<int>(m.wParam);
    if (m.message == WM_KEYDOWN)
      Form_KeyDown(valor, shift);
    else if (m.message == WM_CHAR)
      Form_KeyPress(valor);
    else
      Form_KeyUp(valor, shift);
    // The handler takes the key by reference. Setting it to 0, unloading the form or destroying
    // the target window swallows the message. Otherwise any changed value is written back so the
    // control sees the new key.
    if (valor == 0 || !cargado_ || !IsWindow(m.hwnd)) return true;
    m.wParam = static_cast<WPARAM>(valor);
  }
  // Shift+Tab goes backwards. When MoverFoco finds no stop, it returns false and the Tab reaches
  // the control.
  if (m.message == WM_KEYDOWN && m.wParam == VK_TAB && !(shift & (vbCtrlMask | vbAltMask)))
    return MoverFoco(shift & vbShiftMask);
  return false;
}

// Cases that return have handled the message fully; those that break still reach
// ProcPredeterminado.
LRESULT Form::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      return Formularios::FinDeSesion(hWnd(), msg, wp);
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hWnd(), &r);
      RellenarRect(reinterpret_cast<HDC>(wp), r, TraducirColor(colorFondo_));
      // Returning 1 tells Windows the background is erased, so the default erase does not paint
      // over the form's colour.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hWnd(), &ps);
      if (cargado_) {
        Form_Paint();
        PintarSinVentana(dc, nullptr);
      }
      // BeginPaint and EndPaint run even before load, so the update region is validated and
      // WM_PAINT does not keep coming back.
      EndPaint(hWnd(), &ps);
      return 0;
    }
    case WM_CLOSE:
      // The close box goes through Unload with the control-menu reason. Returning 0 keeps default
      // processing from destroying the window itself, so a handler can cancel.
      Unload(vbFormControlMenu);
      return 0;
    case WM_COMMAND:
      // A menu's command (no control window, notification 0).
      if (lp == 0 && HIWORD(wp) == 0) {
        EjecutarComandoMenu(LOWORD(wp));
        return 0;
      }
      break;
    case WM_SIZE:
      // Minimizing raises no Resize.
      if (cargado_ && wp != SIZE_MINIMIZED) Form_Resize();
      break;
    case WM_ACTIVATE:
      if (!cargado_) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        // The focus is saved before Form_Deactivate runs, so a handler that moves the focus does
        // not change what comes back.
        GuardarFoco();
        Form_Deactivate();
        break;
      }
      Form_Activate();
      // HIWORD(wp) is nonzero when the form is minimized. Returning 0 after a restore keeps
      // default activation from moving the focus again.
      if (RestaurarFoco(HIWORD(wp) != 0)) return 0;
      break;
    case WM_SETCURSOR:
      // The hourglass shows over the client area when either the screen-wide pointer or the form's
      // pointer asks for it. TRUE stops Windows setting its own cursor.
      if (LOWORD(lp) == HTCLIENT && (Screen::MousePointer() == Screen::vbHourglass ||
                                     puntero_ == Screen::vbHourglass)) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (RatonSinVentana(nullptr, msg, wp, lp)) return 0;
      // Only a left press on the form itself arms Click. A press on a windowless control returns
      // earlier and leaves the flag false.
      if (msg == WM_LBUTTONDOWN) clicIzquierdo_ = true;
      Form_MouseDown(BotonDeMensaje(msg), EstadoShift(), CoordX(lp), CoordY(lp));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (RatonSinVentana(nullptr, msg, wp, lp)) return 0;
      const bool clic = msg == WM_LBUTTONUP && clicIzquierdo_;
      // The flag is cleared on every release, and Click is skipped if MouseUp unloaded the form.
      clicIzquierdo_ = false;
      Form_MouseUp(BotonDeMensaje(msg), EstadoShift(), CoordX(lp), CoordY(lp));
      if (clic && cargado_) Form_Click();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (RatonSinVentana(nullptr, msg, wp, lp)) return 0;
      Form_DblClick();
      return 0;
    case WM_MOUSEMOVE:
      Form_MouseMove(BotonesPulsados(wp), EstadoShift(), CoordX(lp), CoordY(lp));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      Form_MouseWheel(GET_WHEEL_DELTA_WPARAM(wp), msg == WM_MOUSEHWHEEL);
      return 0;
    case WM_KEYDOWN: {
      int tecla = static_cast<int>(wp);
      Form_KeyDown(tecla, EstadoShift());
      // The Tab key is checked after Form_KeyDown, so a handler that sets it to 0 stops the focus
      // move.
      if (tecla == VK_TAB && cargado_) MoverFoco(EstadoShift() & vbShiftMask);
      return 0;
    }
    case WM_CHAR: {
      int caracter = static_cast<int>(wp);
      Form_KeyPress(caracter);
      return 0;
    }
    case WM_KEYUP: {
      int tecla = static_cast<int>(wp);
      Form_KeyUp(tecla, EstadoShift());
      return 0;
    }
  }
  return ProcPredeterminado(msg, wp, lp);
}
