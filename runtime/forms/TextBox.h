#pragma once

#include "Control.h"

// A text box (the system's edit control): password character, hint text shown while it is
// empty and without focus, MaxLength, and KeyPress that can refuse a key (KeyAscii = 0).
class TextBox : public Control {
 public:
  TextBox(Form* forma, Diseno d);

  std::wstring Text() const;
  void Text(const std::wstring& texto);
  wchar_t PasswordChar() const { return caracterClave_; }
  void PasswordChar(wchar_t c);
  const std::wstring& Hint() const { return sugerencia_; }
  void Hint(const std::wstring& texto);
  int MaxLength() const { return maxLongitud_; }
  void MaxLength(int n);
  bool Locked() const { return bloqueado_; }
  void Locked(bool v);
  int SelStart() const;
  void SelStart(int v);
  int SelLength() const;
  void SelLength(int v);

  Evento<> Change;
  Evento<int&> KeyPress;
  Evento<int&, int> KeyDown;
  Evento<int&, int> KeyUp;
  Evento<> GotFocus;
  Evento<> LostFocus;
  Evento<> Click;
  Evento<> DblClick;

  bool Enfocable() const override { return true; }

 protected:
  void CrearVentana() override;
  void AlCambiarColor() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;
  bool Reflejado(UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) override;

 private:
  void PintarSugerencia();

  std::wstring textoInicial_;
  std::wstring ultimoTexto_;
  wchar_t caracterClave_;
  std::wstring sugerencia_;
  int maxLongitud_;
  bool bloqueado_;
  Pincel pincelFondo_;
};
