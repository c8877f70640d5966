#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Control.h"
#include "Ventana.h"

class Menu;

enum class EstiloBorde {
  Ninguno,           // no caption, no frame
  FijoSimple,        // fixed single, caption with close box
  Redimensionable,   // sizable
  FijoDialogo,       // fixed dialog
  FijoHerramienta,   // fixed tool window (small caption, no task-bar button)
  HerramientaRedimensionable,
};

enum BanderaForm : unsigned {
  VistaPreviaTeclas = 1u << 0,  // KeyPreview: the form sees key presses before its controls
  SiempreEncima = 1u << 1,      // topmost
  SinBarraTareas = 1u << 2,     // no task-bar button
  SinCuadroControl = 1u << 3,   // no system menu and close box
  SinActivar = 1u << 4,         // never takes the activation (WS_EX_NOACTIVATE)
  EntradaEnEspera = 1u << 5,    // keeps its clicks and keys while it waits (it guards its own re-entry)
};

// The design of a form: its own row before the table of controls. The size is the client
// area in pixels at 96 DPI.
struct DisenoForm {
  std::wstring nombre{};
  std::wstring caption{};
  int ancho = 300;
  int alto = 200;
  Fuente fuente{L"Segoe UI", 9};
  DWORD colorFondo = 0x8000000F;  // button face
  EstiloBorde borde = EstiloBorde::Redimensionable;
  unsigned banderas = 0;
};

enum : int { vbModeless = 0, vbModal = 1 };
// UnloadMode of QueryUnload.
enum : int { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };

// A window whose controls are created from its design. A form is loaded (window and
// controls created, Form_Load run) by Load or the first Show, and ends with Unload.
class Form : public Ventana {
 public:
  explicit Form(DisenoForm d);
  ~Form() override;

  const std::wstring& Name() const { return d_.nombre; }
  bool Tiene(BanderaForm bandera) const { return (d_.banderas & bandera) != 0; }

  void Load();
  void Show(int modal = vbModeless, Form* propietario = nullptr);
  void Hide();
  // Runs QueryUnload and Form_Unload; false when one of them cancelled.
  bool Unload(int modo = vbFormCode);
  // Unloads whatever the handlers answer (the unhandled-error close).
  void UnloadForzado();
  bool Loaded() const { return cargado_; }
  // A close the user asked for waits for the change in course (Actividad.h): what the change then
  // tells goes in a box, as the window goes right after.
  bool DescargaPendiente() const;

  bool Visible() const;
  void Visible(bool v);
  bool Enabled() const;
  void Enabled(bool v);
  std::wstring Caption() const;
  void Caption(const std::wstring& texto);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void Move(int x, int y, int ancho = -1, int alto = -1);
  int ScaleWidth() const;
  int ScaleHeight() const;
  DWORD BackColor() const { return colorFondo_; }
  void BackColor(DWORD c);
  const Fuente& Font() const { return d_.fuente; }
  bool KeyPreview() const { return keyPreview_; }
  void KeyPreview(bool v) { keyPreview_ = v; }
  // The form's own pointer (0 default, 11 hourglass) over its windows.
  int MousePointer() const { return puntero_; }
  void MousePointer(int p);
  // The form's device context (the window's own DC).
  HDC hDC() const;
  void Refresh();
  void ZOrder(int posicion = 0);
  void TopMost(bool v);
  void PopupMenu(Menu& menu);
  // A message box owned by this window, which comes to the front first: another program may be
  // in front, and a box owned by no window, or by a hidden one, can stay behind it.
  long MsgBoxAlFrente(const std::wstring& texto, long botones, const std::wstring& titulo);
  Control* ActiveControl() const;
  Control* Controls(const std::wstring& nombre) const;
  const std::vector<Control*>& Controles() const { return controles_; }
  double Escala() const { return escala_; }

  // The controls that Enter and Esc click (nullptr: none).
  Control* BotonPredeterminado = nullptr;
  Control* BotonCancelar = nullptr;

  // Keys before their window gets them: KeyPreview, default and cancel buttons, Tab order.
  // True when the key was used up.
  bool PretraducirTecla(MSG& m);

  // --- Used by controls ---
  void Registrar(Control* c);
  void Olvidar(Control* c);
  void PintarSinVentana(HDC dc, const Control* contenedor);
  bool RatonSinVentana(const Control* contenedor, UINT msg, WPARAM wp, LPARAM lp);
  bool Cargando() const { return cargando_; }
  void MarcarPredeterminada() { predeterminada_ = true; }
  bool EsPredeterminada() const { return predeterminada_; }
  HFONT FuenteGdi() const { return hfuente_.get(); }
  // Command ids of the form's menu entries (see Menu::Id); a WM_COMMAND with one clicks it.
  UINT IdMenu(Menu* m);
  void OlvidarMenu(Menu* m);
  void EjecutarComandoMenu(UINT id);
  // The form's tooltip window, made on first need (nullptr when crear is false and none exists).
  HWND VentanaAyudas(bool crear);

 protected:
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
  virtual void Form_Unload(int& /*Cancel*/) {}
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_Resize() {}
  virtual void Form_Paint() {}
  virtual void Form_Click() {}
  virtual void Form_DblClick() {}
  virtual void Form_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void Form_MouseMove(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void Form_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void Form_MouseWheel(int /*Delta*/, bool /*Horizontal*/) {}
  virtual void Form_KeyDown(int& /*KeyCode*/, int /*Shift*/) {}
  virtual void Form_KeyPress(int& /*KeyAscii*/) {}
  virtual void Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) {}

  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;
  void AlDestruirVentana() override;

 private:
  bool Descargar(int modo, bool forzar);
  // A close asked for while a change of the user's runs under this form's handlers: it comes
  // once the change has ended (Actividad.h).
  bool AplazarDescarga(int modo, bool forzar);
  void DescargaAplazada();
  void CrearVentanaForm();
  void BucleModal();
  void Terminar();
  bool MoverFoco(bool atras);
  void GuardarFoco();
  // True when it gave the focus back to the control that had it.
  bool RestaurarFoco(bool minimizado);

  DisenoForm d_;
  std::vector<Control*> controles_;
  std::vector<Menu*> menusPorId_;  // id - 1; a removed entry leaves its place empty
  ObjetoFuente hfuente_;
  HWND ayudas_ = nullptr;  // owned by the form's window, which destroys it
  DWORD colorFondo_;
  double escala_ = 1.0;
  bool cargado_ = false;
  bool cargando_ = false;
  bool mostrarAlCargar_ = false;  // Show was asked for while Form_Load waited
  bool descargando_ = false;
  bool descargaAplazada_ = false;
  int modoAplazado_ = 0;
  bool forzarAplazado_ = false;
  std::wstring captionAntesDeAplazar_;
  int punteroAntesDeAplazar_ = 0;
  bool mostrarModal_ = false;     // and modal, with this owner
  HWND propietarioAlCargar_ = nullptr;
  bool keyPreview_ = false;
  bool predeterminada_ = false;
  int puntero_ = 0;
  bool clicIzquierdo_ = false;
  HWND focoGuardado_ = nullptr;
};
