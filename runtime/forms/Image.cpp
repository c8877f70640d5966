/*
 * A windowless control that paints a shared picture either at its natural size times the form's
 * scale or stretched over its own bounds, and raises Click when the left button is released over
 * it.
 */
#include "Image.h"

Image::Image(Form* forma, Diseno d) : Control(forma, std::move(d)), estirar_(d_.banderas & Estirar) {}

void Image::AlCargar() {
  // A picture assigned before loading is kept; the design's resource is loaded only when none is
  // set yet.
  if (!imagen_ && !d_.imagen.empty()) imagen_ = Imagen::DesdeRecurso(d_.imagen);
}

void Image::Picture(std::shared_ptr<Imagen> imagen) {
  imagen_ = std::move(imagen);
  InvalidarArea();
}

void Image::Stretch(bool v) {
  estirar_ = v;
  InvalidarArea();
}

void Image::PintarSinVentana(HDC dc) {
  if (!imagen_) return;
  if (estirar_) {
    imagen_->Dibujar(dc, Left(), Top(), Width(), Height());
    return;
  }
  // Unstretched, the natural size is multiplied by Escala(): a 32×16 picture at 1.5 draws as
  // 48×24.
  const double s = Escala();
  imagen_->Dibujar(dc, Left(), Top(), Redondear(imagen_->Ancho() * s), Redondear(imagen_->Alto() * s));
}

void Image::RatonSinVentana(UINT msg, int, int, int, int) {
  if (msg == WM_LBUTTONUP) Click();
}
