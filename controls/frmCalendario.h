#pragma once

#include <string>

#include "Boton.h"
#include "Emergente.h"
#include "FechaCalendario.h"
#include "Forms.h"

// The pop-up calendar: one month as a grid of days, a month and a year picker, typed month
// and year, keys; it returns the chosen date as "yyyy-MM-dd", or "" (no date) when the caller
// allows it. One window serves every caller; it closes as soon as it loses the foreground.
class frmCalendario : public Form {
 public:
  frmCalendario();
  ~frmCalendario() override;

  // Opens for an anchor with left edge x and top and bottom yArriba and yAbajo (screen
  // pixels); the result comes only through Seleccion.
  void Mostrar(int x, int yArriba, int yAbajo, const std::wstring& fechaTexto, bool permitirSinFecha);
  // Opens under or over a text box and writes the result into it; a call for the same box
  // within 250 ms of its close does nothing.
  void MostrarParaControl(TextBox& ctl);

  // Raised once per accepted close: "yyyy-MM-dd", or "" for no date.
  Evento<std::wstring> Seleccion;

  bool Abierto() const { return ciclo_.Abierto(); }
  Fecha FechaSeleccionada() const { return fechaSeleccionada_; }
  int MesVisible() const { return mesVisible_; }
  int AnioVisible() const { return anioVisible_; }
  int Vista() const { return vista_; }
  int InicioAnios() const { return inicioAnios_; }
  // The top-left corner of day cell i (0-41) or month/year cell i (0-11) in the picture.
  static POINT OrigenCelda(int vista, int i);

  Timer tmrCerrar{this, {.nombre = L"tmrCerrar", .banderas = Deshabilitado, .intervalo = 100}};
  PictureBox picCal{this, {.nombre = L"picCal", .x = 0, .y = 0, .ancho = 296, .alto = 352, .colorFondo = 0xFFFFFF,
                           .banderas = SinBorde | Persistente}};
  Boton btnSig{this, {.nombre = L"btnSig", .contenedor = &picCal, .x = 258, .y = 8, .ancho = 32, .alto = 34,
                      .banderas = SinTabStop, .ayuda = L"Siguiente"}};
  Boton btnAnio{this, {.nombre = L"btnAnio", .contenedor = &picCal, .x = 224, .y = 12, .ancho = 26, .alto = 26,
                       .banderas = SinTabStop, .ayuda = L"Elegir el ano"}};
  Boton btnMes{this, {.nombre = L"btnMes", .contenedor = &picCal, .x = 142, .y = 12, .ancho = 26, .alto = 26,
                      .banderas = SinTabStop, .ayuda = L"Elegir el mes"}};
  Boton btnAnt{this, {.nombre = L"btnAnt", .contenedor = &picCal, .x = 6, .y = 8, .ancho = 32, .alto = 34,
                      .banderas = SinTabStop, .ayuda = L"Anterior"}};
  TextBox txtAnio{this, {.nombre = L"txtAnio", .contenedor = &picCal, .x = 180, .y = 12, .ancho = 44, .alto = 26,
                         .fuente = {L"Segoe UI", 12, true}, .colorFondo = 0xFFFFFF, .colorTexto = RGB(11, 83, 148),
                         .banderas = SinBorde | Centrado, .maxLongitud = 4}};
  TextBox txtMes{this, {.nombre = L"txtMes", .contenedor = &picCal, .x = 46, .y = 12, .ancho = 96, .alto = 26,
                        .fuente = {L"Segoe UI", 12, true}, .colorFondo = 0xFFFFFF, .colorTexto = RGB(11, 83, 148),
                        .banderas = SinBorde | Centrado}};

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
  void Form_Deactivate() override { Cerrar(false, false); }
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_MouseWheel(int Delta, bool Horizontal) override { picCal_MouseWheel(Delta, Horizontal); }

 private:
  void Abrir(int x, int yArriba, int yAbajo, const std::wstring& fechaTexto);
  void Cerrar(bool aceptar, bool sinFecha);
  void ColocarControl(TextBox& ctl, int x, int ancho);
  void ActualizarTitulos();
  void IrAFecha(int anio, int mes);
  void MoverDias(int dias);
  void Seleccionar(Fecha f);
  int CeldaEn(float x, float y) const;
  void AplicarMesAnio();
  void AplicarEntrada(int& KeyCode, TextBox& ctl);
  void EnfocarCalendario();
  void Navegar(int paso);

  void picCal_MouseMove(float X, float Y);
  void picCal_MouseUp(int Button, float X, float Y);
  void picCal_MouseWheel(int Delta, bool Horizontal);
  void picCal_KeyDown(int& KeyCode);

  // Painting (frmCalendarioDibujo.cpp).
  void Redibujar();
  void DibujarFondo(int x, int ancho);
  void DibujarCabecera();
  void DibujarDias();
  void DibujarMeses();
  void DibujarAnios();
  void DibujarCeldas12(bool anios);
  void DibujarRejilla(int columnas, int filas, int ancho, int alto);
  void DibujarPie();
  void DibujarTextoCentrado(const std::wstring& texto, float cx, float cy, COLORREF color);
  void EstiloBoton(Boton& b, const std::wstring& texto, COLORREF colorFuera, long radio);

  TextBox* destino_ = nullptr;
  Fecha fechaSeleccionada_{};
  int mesVisible_ = 1;
  int anioVisible_ = 2000;
  int vista_ = 0;
  int inicioAnios_ = 2000;
  int celdaHover_ = -1;
  bool permitirSinFecha_ = false;
  Emergente::Ciclo ciclo_{250};
  ULONG_PTR tokenGdiPlus_ = 0;
};
