#pragma once

#include "Control.h"

// A progress bar (the system's common control) from Min to Max.
class ProgressBar : public Control {
 public:
  ProgressBar(Form* forma, Diseno d);

  int Min() const { return minimo_; }
  void Min(int v);
  int Max() const { return maximo_; }
  void Max(int v);
  int Value() const { return valor_; }
  void Value(int v);

 protected:
  void CrearVentana() override;

 private:
  int minimo_;
  int maximo_;
  int valor_;
};
