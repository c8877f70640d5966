#pragma once

#include "Control.h"
#include "PropertyBag.h"

// The host of a user control: a child window that paints itself. A custom control derives
// from UserControl, overrides the UserControl_* events it needs and declares its own events
// (Evento members). Its persisted properties come from the design row's `propiedades`,
// handed to UserControl_ReadProperties when the form creates it.
class UserControl : public Control {
 public:
  UserControl(Form* forma, Diseno d);
  ~UserControl() override;

  // Inner size in pixels.
  int ScaleWidth() const;
  int ScaleHeight() const;
  // The control's own DC (valid while the control exists).
  HDC hDC() const;
  // The container's background colour (Ambient.BackColor).
  DWORD AmbientBackColor() const { return ColorFondoContenedor(); }
  void Refresh() override;

  // Saves the persisted properties (what a design stores), then the host's extent entries.
  PropertyBag GuardarPropiedades();

  bool Enfocable() const override { return true; }

 protected:
  virtual void UserControl_ReadProperties(const PropertyBag&) {}
  virtual void UserControl_WriteProperties(PropertyBag&) {}
  virtual void UserControl_Show() {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_Paint() {}
  virtual void UserControl_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void UserControl_MouseMove(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void UserControl_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void UserControl_Click() {}
  virtual void UserControl_KeyDown(int& /*KeyCode*/, int /*Shift*/) {}
  virtual void UserControl_GotFocus() {}
  virtual void UserControl_LostFocus() {}

  void CrearVentana() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool mostrado_ = false;
  bool clic_ = false;
};
