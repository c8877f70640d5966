/*
 * Builds a tree of menu entries: each entry or entry array adds itself to its parent entry's child
 * list when constructed. CrearSubmenu walks that tree into Win32 pop-up menus and records each
 * entry shown in porId. HacerClic raises the entry's Click and, for an array element, the array's
 * Click with the element's index. MenuArray owns its elements and keeps them sorted by index.
 */
#include "Menu.h"

#include <algorithm>

#include "Err.h"
#include "Form.h"

Menu::Menu(Form* forma, Diseno d)
    : Control(forma, std::move(d)), texto_(d_.texto), marcado_(d_.banderas & Marcado) {
  // Only an entry whose container is another entry becomes a child; any other entry is top level.
  if (auto* padre = dynamic_cast<Menu*>(d_.contenedor)) padre->AgregarHijo(this);
}

// An element of a control array: not one of the form's controls, owned by its array.
Menu::Menu(MenuArray* arreglo, const Diseno& d, int indice)
    : Control(nullptr, d), texto_(d.texto), marcado_(d.banderas & Marcado), arreglo_(arreglo) {
  indice_ = indice;
  // The base gets no form, so the element is not one of the form's controls; it still needs the
  // array's form for its id and for OlvidarMenu.
  forma_ = &arreglo->Parent();
  if (!d_.imagen.empty()) imagen_ = Imagen::DesdeRecurso(d_.imagen);
}

Menu::~Menu() {
  if (forma_) forma_->OlvidarMenu(this);
}

UINT Menu::Id() { return forma_ ? forma_->IdMenu(this) : 0; }

void Menu::AlCargar() {
  if (!imagen_ && !d_.imagen.empty()) imagen_ = Imagen::DesdeRecurso(d_.imagen);
}

void Menu::Picture(std::shared_ptr<Imagen> imagen) {
  imagen_ = std::move(imagen);
  // Dropping the cached bitmap makes the next AgregarEntrada rebuild it from the new picture.
  mapaImagen_.Restablecer();
}

void Menu::HacerClic() {
  Click();
  if (arreglo_) arreglo_->Click(indice_);
}

void Menu::AgregarEntrada(HMENU menu, std::vector<Menu*>& porId) {
  // A hidden entry adds nothing, so its whole subtree is left out.
  if (!Visible()) return;
  if (texto_ == L"-") {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID;
  mi.dwTypeData = const_cast<wchar_t*>(texto_.c_str());
  mi.fState = (marcado_ ? MFS_CHECKED : 0) | (Enabled() ? 0 : MFS_DISABLED);
  if (!hijos_.empty()) {
    mi.fMask |= MIIM_SUBMENU;
    // The submenu is built before this entry is pushed, so its children land in porId ahead of it.
    mi.hSubMenu = CrearSubmenu(porId);
  }
  porId.push_back(this);
  mi.wID = Id();
  if (imagen_) {
    if (!mapaImagen_) {
      // The bitmap is made once, at the check-mark size, and reused each time the menu is rebuilt.
      const int lado = GetSystemMetrics(SM_CXMENUCHECK);
      mapaImagen_.Restablecer(imagen_->CrearMapaBits(lado, lado));
    }
    mi.fMask |= MIIM_BITMAP;
    mi.hbmpItem = mapaImagen_.get();
  }
  InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mi);
}

HMENU Menu::CrearSubmenu(std::vector<Menu*>& porId) {
  HMENU menu = CreatePopupMenu();
  for (Control* c : hijos_) {
    if (auto* m = dynamic_cast<Menu*>(c)) {
      m->AgregarEntrada(menu, porId);
    } else if (auto* a = dynamic_cast<MenuArray*>(c)) {
      // A hidden array hides all of its elements.
      if (!a->Visible()) continue;
      for (auto& e : a->elementos_) e->AgregarEntrada(menu, porId);
    }
  }
  return menu;
}

MenuArray::MenuArray(Form* forma, Diseno d) : Control(forma, std::move(d)) {
  indice_ = d_.valor;
  elementos_.push_back(std::unique_ptr<Menu>(new Menu(this, d_, d_.valor)));
  if (auto* padre = dynamic_cast<Menu*>(d_.contenedor)) padre->AgregarHijo(this);
}

MenuArray::~MenuArray() {
  if (auto* padre = dynamic_cast<Menu*>(d_.contenedor)) padre->QuitarHijo(this);
}

bool MenuArray::Existe(int indice) const {
  return std::any_of(elementos_.begin(), elementos_.end(), [&](const auto& e) { return e->Index() == indice; });
}

Menu& MenuArray::operator()(int indice) {
  for (auto& e : elementos_)
    if (e->Index() == indice) return *e;
  Err::Raise(340, d_.nombre, L"Control array element '" + std::to_wstring(indice) + L"' doesn't exist");
}

void MenuArray::Load(int indice) {
  if (Existe(indice)) Err::Raise(360, d_.nombre, L"Object already loaded");
  // The new element copies the first element's design, with its current caption rather than the
  // one in the design.
  Diseno d = elementos_.front()->d_;
  d.texto = elementos_.front()->texto_;
  auto nuevo = std::unique_ptr<Menu>(new Menu(this, d, indice));
  // Inserting before the first larger index keeps the order: with 0, 2 and 5, Load(3) gives 0, 2,
  // 3, 5.
  auto pos = std::find_if(elementos_.begin(), elementos_.end(), [&](const auto& e) { return e->Index() > indice; });
  elementos_.insert(pos, std::move(nuevo));
}

void MenuArray::Unload(int indice) {
  if (!Existe(indice)) Err::Raise(340, d_.nombre, L"Control array element '" + std::to_wstring(indice) + L"' doesn't exist");
  std::erase_if(elementos_, [&](const auto& e) { return e->Index() == indice; });
}

int MenuArray::UBound() const {
  // With indices 0, 2 and 5, UBound is 5 while Count is 3; it is -1 when the array is empty.
  int m = -1;
  for (auto& e : elementos_) m = std::max(m, e->Index());
  return m;
}
