#pragma once

#include <memory>
#include <vector>

#include "Control.h"
#include "GdiPlus.h"

class MenuArray;

// A menu entry of a form's design. Its container is the parent entry; a top-level entry
// (usually hidden) is shown as a pop-up with Form::PopupMenu. Caption "-" is a separator.
class Menu : public Control {
 public:
  Menu(Form* forma, Diseno d);
  ~Menu() override;

  const std::wstring& Caption() const { return texto_; }
  void Caption(const std::wstring& t) { texto_ = t; }
  bool Checked() const { return marcado_; }
  void Checked(bool v) { marcado_ = v; }
  const std::shared_ptr<Imagen>& Picture() const { return imagen_; }
  void Picture(std::shared_ptr<Imagen> imagen);

  Evento<> Click;

  // The entry's command id in its form, the same for the form's whole life: a pop-up
  // reports it, and a WM_COMMAND with it to the form's window clicks the entry.
  UINT Id();

  bool SinVentana() const override { return true; }
  void HacerClic() override;

  // The pop-up of this entry's children; `porId` receives the entry of each command id
  // (id = position + 1).
  HMENU CrearSubmenu(std::vector<Menu*>& porId);

 protected:
  void AlCargar() override;

 private:
  friend class MenuArray;
  Menu(MenuArray* arreglo, const Diseno& d, int indice);
  void AgregarHijo(Control* c) { hijos_.push_back(c); }
  void QuitarHijo(Control* c) { std::erase(hijos_, c); }
  void AgregarEntrada(HMENU menu, std::vector<Menu*>& porId);

  std::wstring texto_;
  bool marcado_;
  std::shared_ptr<Imagen> imagen_;
  MapaBits mapaImagen_;
  std::vector<Control*> hijos_;
  MenuArray* arreglo_ = nullptr;
};

// A control array of menu entries: element 0 comes from the design; Load(i) adds entries at
// run time (after the others, in index order), Unload(i) removes them. Click carries the
// element's Index.
class MenuArray : public Control {
 public:
  MenuArray(Form* forma, Diseno d);
  ~MenuArray() override;

  Menu& operator()(int indice);
  bool Existe(int indice) const;
  void Load(int indice);
  void Unload(int indice);
  int Count() const { return static_cast<int>(elementos_.size()); }
  int UBound() const;

  Evento<int> Click;

  bool SinVentana() const override { return true; }

 private:
  friend class Menu;
  std::vector<std::unique_ptr<Menu>> elementos_;
};
