/*
 * Hosts a user control in a child window of its own and turns its window messages into the
 * UserControl_* virtual calls that a derived control overrides. CrearVentana reads the persisted
 * properties before the window exists, then raises Show if the control is visible. Otherwise
 * WM_SHOWWINDOW raises Show later, and mostrado_ keeps it to one call. GuardarPropiedades writes
 * the derived control's properties, then the extent in HIMETRIC.
 */
#include "UserControl.h"

#include <windowsx.h>

UserControl::UserControl(Form* forma, Diseno d) : Control(forma, std::move(d)) {
  tabStop_ = !(d_.banderas & SinTabStop);
}

// Destroying the window here, while the object is still a UserControl, lets messages sent during
// destruction reach UserControl::ProcMensaje and not only the base's.
UserControl::~UserControl() { Destruir(); }

void UserControl::CrearVentana() {
  ArgsVentana a;
  a.dcPropio = true;
  a.estilo = WS_CLIPCHILDREN;
  // ReadProperties runs before the window exists, so it must not rely on hWnd().
  UserControl_ReadProperties(PropertyBag(d_.propiedades));
  if (!CrearHijo(a)) return;
  if (visible_) {
    mostrado_ = true;
    UserControl_Show();
  }
}

PropertyBag UserControl::GuardarPropiedades() {
  PropertyBag bolsa;
  UserControl_WriteProperties(bolsa);
  // The host adds the control's extent in HIMETRIC (2540 per inch), height last.
  const double dpi = DpiDe(hWnd());
  // For example, a control 96 pixels wide at 96 dpi gives 96 * 2540 / 96 = 2540.
  bolsa.WriteProperty(L"_ExtentX", static_cast<long>(Redondear(Width() * 2540.0 / dpi)));
  bolsa.WriteProperty(L"_ExtentY", static_cast<long>(Redondear(Height() * 2540.0 / dpi)));
  return bolsa;
}

int UserControl::ScaleWidth() const {
  RECT r{};
  if (hWnd()) GetClientRect(hWnd(), &r);
  return r.right;
}

int UserControl::ScaleHeight() const {
  RECT r{};
  if (hWnd()) GetClientRect(hWnd(), &r);
  return r.bottom;
}

HDC UserControl::hDC() const { return hWnd() ? GetDC(hWnd()) : nullptr; }

void UserControl::Refresh() {
  if (hWnd()) RedrawWindow(hWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT UserControl::ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) {
  const float x = static_cast<float>(GET_X_LPARAM(lp)), y = static_cast<float>(GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_ERASEBKGND:
      // Reporting the background as erased leaves all painting to UserControl_Paint.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hWnd(), &ps);
      UserControl_Paint();
      EndPaint(hWnd(), &ps);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wp && !mostrado_) {
        mostrado_ = true;
        UserControl_Show();
      }
      break;
    case WM_SIZE:
      UserControl_Resize();
      return 0;
    case WM_LBUTTONDOWN:
      // Click needs both the press and the release in this control; clic_ records the press.
      clic_ = true;
      UserControl_MouseDown(vbLeftButton, EstadoShift(), x, y);
      return 0;
    case WM_RBUTTONDOWN:
      UserControl_MouseDown(vbRightButton, EstadoShift(), x, y);
      return 0;
    case WM_LBUTTONUP: {
      const bool clic = clic_;
      clic_ = false;
      UserControl_MouseUp(vbLeftButton, EstadoShift(), x, y);
      // A MouseUp handler may have destroyed the control, in which case no Click is raised.
      if (clic && hWnd()) UserControl_Click();
      return 0;
    }
    case WM_RBUTTONUP:
      UserControl_MouseUp(vbRightButton, EstadoShift(), x, y);
      return 0;
    case WM_MOUSEMOVE:
      UserControl_MouseMove(BotonesPulsados(wp), EstadoShift(), x, y);
      return 0;
    case WM_KEYDOWN: {
      int tecla = static_cast<int>(wp);
      UserControl_KeyDown(tecla, EstadoShift());
      return 0;
    }
    case WM_SETFOCUS:
      UserControl_GotFocus();
      return 0;
    case WM_KILLFOCUS:
      UserControl_LostFocus();
      return 0;
  }
  return ProcPredeterminado(msg, wp, lp);
}
