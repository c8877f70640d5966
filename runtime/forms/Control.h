#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Evento.h"
#include "Gdi.h"
#include "Ventana.h"

class Form;
class Control;
class Imagen;
class Picture;  // a picture object (bitmap or icon) of the custom controls

// A font as a design states it: face and size in points. An empty face takes the form's.
struct Fuente {
  std::wstring nombre{};
  float tamano = 0;
  bool negrita = false;
  bool cursiva = false;
  bool subrayada = false;
};

// Design flags of a control (combine with |).
enum BanderaDiseno : unsigned {
  Oculto = 1u << 0,          // not visible at design
  Deshabilitado = 1u << 1,   // not enabled at design
  SinTabStop = 1u << 2,      // left out of the Tab order
  Transparente = 1u << 3,    // label, shape: nothing painted behind the content
  Multilinea = 1u << 4,      // text box with several lines
  SinBorde = 1u << 5,        // picture box, text box without their border
  ConBorde = 1u << 6,        // label with a border
  Predeterminado = 1u << 7,  // the form's default button (Enter)
  Cancelar = 1u << 8,        // the form's cancel button (Esc)
  Estirar = 1u << 9,         // image stretched to the control's size
  Persistente = 1u << 10,    // picture box keeps its drawing (AutoRedraw)
  Marcado = 1u << 11,        // check box ticked, menu entry checked
  Centrado = 1u << 12,       // text centred
  Derecha = 1u << 13,        // text right-aligned
  SoloLectura = 1u << 14,    // text box locked
};

constexpr DWORD kSinColor = 0xFFFFFFFF;

// A persisted property value of a user control.
using ValorPropiedad =
    std::variant<std::monostate, bool, long, float, std::wstring, std::shared_ptr<Imagen>, std::shared_ptr<Picture>>;
struct Propiedad {
  std::wstring nombre{};
  ValorPropiedad valor;
};

// One row of a form's design table. Fields follow the order of the table's columns; a
// design row names only those it needs, in this order:
//   nombre, contenedor, x, y, ancho, alto, texto, fuente, colorFondo, colorTexto, banderas,
//   then the kind's own: intervalo (timer), caracterClave, sugerencia, maxLongitud (text box),
//   imagen (image, menu), minimo, maximo, valor (progress bar, check box), forma (shape),
//   propiedades (user control).
// Positions and sizes are pixels at 96 DPI inside the container; they are scaled by the
// screen's DPI / 96 when the form loads. Colours are OLE colours.
struct Diseno {
  std::wstring nombre{};
  Control* contenedor = nullptr;  // a picture box (or a menu's parent entry); nullptr: the form
  int x = 0;
  int y = 0;
  int ancho = 0;
  int alto = 0;
  std::wstring texto{};
  Fuente fuente{};
  DWORD colorFondo = kSinColor;
  DWORD colorTexto = kSinColor;
  unsigned banderas = 0;
  int intervalo = 0;
  wchar_t caracterClave = 0;
  std::wstring sugerencia{};
  int maxLongitud = 0;
  std::wstring imagen{};  // name of a PNG resource
  int minimo = 0;
  int maximo = 100;
  int valor = 0;
  int forma = 0;
  std::vector<Propiedad> propiedades{};
  std::wstring ayuda{};  // ToolTipText
};

// Base of every control: placement, visibility, enabled state, tag, font and colours, and the
// hosting in a form or picture box. Windowless controls (label, image, shape, timer, menu)
// are drawn or run by their container.
class Control : public Ventana {
 public:
  Control(Form* forma, Diseno d);
  ~Control() override;

  const std::wstring& Name() const { return d_.nombre; }
  int Index() const { return indice_; }
  Form& Parent() const { return *forma_; }
  Control* Container() const { return d_.contenedor; }

  int Left() const { return rect_.left; }
  int Top() const { return rect_.top; }
  int Width() const { return rect_.right - rect_.left; }
  int Height() const { return rect_.bottom - rect_.top; }
  void Left(int v) { Move(v, Top(), Width(), Height()); }
  void Top(int v) { Move(Left(), v, Width(), Height()); }
  void Width(int v) { Move(Left(), Top(), v, Height()); }
  void Height(int v) { Move(Left(), Top(), Width(), v); }
  void Move(int x, int y, int ancho, int alto);

  bool Visible() const { return visible_; }
  void Visible(bool v);
  bool Enabled() const { return enabled_; }
  void Enabled(bool v);
  bool TabStop() const { return tabStop_; }
  void TabStop(bool v) { tabStop_ = v; }

  std::wstring Tag;

  DWORD BackColor() const { return colorFondo_; }
  void BackColor(DWORD c);
  DWORD ForeColor() const { return colorTexto_; }
  void ForeColor(DWORD c);
  const Fuente& Font() const { return fuente_; }
  void Font(const Fuente& f);
  // The tip shown while the pointer rests on a windowed control ("" shows none).
  const std::wstring& ToolTipText() const { return d_.ayuda; }
  void ToolTipText(const std::wstring& texto);

  virtual void SetFocus();
  void ZOrder(int posicion = 0);
  virtual void Refresh();

  // The window of the container (the picture box or the form); for a windowless control the
  // window it is drawn on.
  HWND VentanaContenedor() const;
  // The container's background colour (what a transparent control shows).
  DWORD ColorFondoContenedor() const;
  // Screen DPI / 96 of the form.
  double Escala() const;

  // --- Hosting, used by Form and the containers ---
  virtual bool SinVentana() const { return false; }
  virtual bool EsContenedor() const { return false; }
  virtual bool Enfocable() const { return false; }
  virtual void PintarSinVentana(HDC) {}
  // A click from the form's default or cancel key.
  virtual void HacerClic() {}
  // Mouse on a windowless control; coordinates in the control's pixels.
  virtual void RatonSinVentana(UINT msg, int boton, int shift, int x, int y);

  void CrearEnCarga();
  void DestruirEnDescarga();
  const Diseno& DisenoOriginal() const { return d_; }
  HFONT FuenteGdi() const { return hfuente_.get(); }

 protected:
  virtual void CrearVentana() {}
  virtual void AlCargar() {}
  virtual void AlDescargar() {}
  virtual void AlCambiarFuente() {}
  virtual void AlCambiarColor() {}
  virtual void AlMover() {}
  // Asks the container to repaint this control's area (windowless controls).
  void InvalidarArea();
  // Creates the window of a windowed control with the placement, visibility and font.
  bool CrearHijo(ArgsVentana a);
  bool Cargado() const;

  Form* forma_;
  Diseno d_;
  int indice_ = -1;
  RECT rect_{};
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = false;
  DWORD colorFondo_;
  DWORD colorTexto_;
  Fuente fuente_;
  ObjetoFuente hfuente_;

 private:
  void HacerFuente();
  void MostrarAyuda();
  friend class MenuArray;
};

// Shift-state bits of key and mouse events.
enum : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
enum : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
int EstadoShift();
// The button of a mouse message, and the buttons held during a mouse move (vb*Button bits).
int BotonDeMensaje(UINT msg);
int BotonesPulsados(WPARAM wp);
