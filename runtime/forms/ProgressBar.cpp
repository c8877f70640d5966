/*
 * Wraps the system progress-bar control, keeping Min, Max and Value in fields. Values set before
 * the window exists are sent to it when it is created.
 */
#include "ProgressBar.h"

#include <commctrl.h>

#include "Err.h"

ProgressBar::ProgressBar(Form* forma, Diseno d)
    : Control(forma, std::move(d)), minimo_(d_.minimo), maximo_(d_.maximo), valor_(d_.valor) {}

void ProgressBar::CrearVentana() {
  ArgsVentana a;
  a.clase = PROGRESS_CLASSW;
  a.estilo = PBS_SMOOTH;
  if (!CrearHijo(a)) return;
  // PBM_SETRANGE32 takes the low end in wParam and the high end in lParam.
  SendMessageW(hWnd(), PBM_SETRANGE32, minimo_, maximo_);
  SendMessageW(hWnd(), PBM_SETPOS, valor_, 0);
}

void ProgressBar::Min(int v) {
  minimo_ = v;
  if (hWnd()) SendMessageW(hWnd(), PBM_SETRANGE32, minimo_, maximo_);
}

void ProgressBar::Max(int v) {
  maximo_ = v;
  if (hWnd()) SendMessageW(hWnd(), PBM_SETRANGE32, minimo_, maximo_);
}

void ProgressBar::Value(int v) {
  // The class library refuses a value outside the range.
  if (v < minimo_ || v > maximo_) Err::Raise(380, L"ProgressBar", L"Invalid property value");
  valor_ = v;
  if (hWnd()) SendMessageW(hWnd(), PBM_SETPOS, v, 0);
}
