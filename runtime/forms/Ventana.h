#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Creation arguments of a window: a call site reads like a row of a design table.
struct ArgsVentana {
  const wchar_t* clase = nullptr;  // a system class ("EDIT", "BUTTON" ...); nullptr: our own
  bool dcPropio = false;           // our own class with its own DC (CS_OWNDC): forms, user controls
  std::wstring texto;
  DWORD estilo = 0;
  DWORD estiloEx = 0;
  HWND padre = nullptr;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int ancho = CW_USEDEFAULT;
  int alto = CW_USEDEFAULT;
  int id = 0;
};

// Base of every window of the layer: one object per window, a virtual message handler, and
// the messages a child sends to its parent (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR...) reflected
// back to the child's own object. System controls are subclassed, so the same handler sees
// their messages before the system's procedure does.
class Ventana {
 public:
  Ventana() = default;
  Ventana(const Ventana&) = delete;
  Ventana& operator=(const Ventana&) = delete;
  virtual ~Ventana();

  HWND hWnd() const { return hwnd_; }

  // The object of one of our windows, or nullptr.
  static Ventana* DeManija(HWND hwnd);

  // A message-only window of class Clase with procedure Proc: what is posted to it reaches Proc
  // through whatever loop runs then, ours or not (a message box's, a menu's).
  static HWND CrearMensajera(const wchar_t* clase, WNDPROC proc);

  // How many of our message handlers are running now (0 when the message loop is idle).
  static int Profundidad();
  // The top-level windows whose messages are being handled now, outermost first.
  static const std::vector<HWND>& RaicesEnManejo();

  // A message of Hwnd handled for this scope: for a window procedure of another layer that
  // handles a message without passing it on to ours.
  class EnManejo {
   public:
    explicit EnManejo(HWND hwnd);
    ~EnManejo();
    EnManejo(const EnManejo&) = delete;
    EnManejo& operator=(const EnManejo&) = delete;
  };

 protected:
  bool Crear(const ArgsVentana& args);
  void Destruir();

  virtual LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT ProcPredeterminado(UINT msg, WPARAM wp, LPARAM lp);

  // A notification that this window sent to its parent; true when handled (result in r).
  virtual bool Reflejado(UINT msg, WPARAM wp, LPARAM lp, LRESULT& r);

  // The window is gone (WM_NCDESTROY): release what belongs to it.
  virtual void AlDestruirVentana() {}

 private:
  static LRESULT CALLBACK ProcPropia(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ProcSubclase(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT Despachar(UINT msg, WPARAM wp, LPARAM lp);
  void Soltar();

  HWND hwnd_ = nullptr;
  bool subclase_ = false;
};
