#pragma once

#include "Control.h"

// A windowless label drawn by its container: several lines (word wrap), left, centred or
// right-aligned, transparent unless it has a background colour.
class Label : public Control {
 public:
  Label(Form* forma, Diseno d);

  const std::wstring& Caption() const { return texto_; }
  void Caption(const std::wstring& texto);
  int Alignment() const { return alineacion_; }
  void Alignment(int a);
  // 0 transparent, 1 opaque (filled with BackColor).
  int BackStyle() const { return transparente_ ? 0 : 1; }
  void BackStyle(int estilo);

  Evento<> Click;
  Evento<> DblClick;
  Evento<int, int, float, float> MouseDown;
  Evento<int, int, float, float> MouseUp;

  bool SinVentana() const override { return true; }
  void PintarSinVentana(HDC dc) override;
  void RatonSinVentana(UINT msg, int boton, int shift, int x, int y) override;

 private:
  std::wstring texto_;
  int alineacion_;
  bool transparente_;
  bool presionado_ = false;
};
