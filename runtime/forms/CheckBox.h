#pragma once

#include "Control.h"

// A check box whose Value is 0 (clear) or 1 (ticked); setting Value raises Click, as a click
// does.
class CheckBox : public Control {
 public:
  CheckBox(Form* forma, Diseno d);

  int Value() const;
  void Value(int v);
  std::wstring Caption() const { return texto_; }
  void Caption(const std::wstring& texto);

  Evento<> Click;
  Evento<> GotFocus;
  Evento<> LostFocus;

  bool Enfocable() const override { return true; }
  void HacerClic() override { Value(Value() ? 0 : 1); }

 protected:
  void CrearVentana() override;
  void AlCambiarColor() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;
  bool Reflejado(UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) override;

 private:
  std::wstring texto_;
  int valor_;
  Pincel pincelFondo_;
};
