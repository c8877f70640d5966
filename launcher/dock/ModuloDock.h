#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Gdi.h"

// ModuloDock: the tables behind the dock's column (its items, their groups and the work
// modules among them) and the lookups on them. The module start, the message protocol with
// running modules, the pop-up card and the toasts read and change these tables, always on
// the user-interface thread.

enum : int32_t { kItemNormal = 0, kItemWeb = 2, kItemSeparador = 3 };

// One entry drawn in the dock, in display order.
struct RegItem {
  int32_t Tipo = kItemNormal;   // kItemNormal, kItemWeb or kItemSeparador
  std::wstring Glifo;           // drawn when there is no icon
  std::wstring Texto;
  std::wstring Destino;         // program path, file, program, address or internal window number
  std::wstring Parametros;
  std::wstring RutaIcono;       // an explicit icon file, or empty
  Icono hIcono;                 // owned by the item; empty when the glyph is drawn
};

// A contiguous run of items: Primero .. Primero + Cantidad - 1.
struct RegGrupo {
  std::wstring Nombre;          // as the gateway gives it, or "TOOLS"
  int32_t Color = 0;            // web order, &HRRGGBB
  int16_t Primero = 0;
  int16_t Cantidad = 0;
  bool Colapsado = false;
  bool EsHerramientas = false;  // drawn as its own block above the bottom strip
};

// A work module in the dock; entry k belongs to item k.
struct RegModulo {
  int16_t IndiceItem = 0;
  std::wstring Clave;           // "QNV" & local name without its extension, or "QNVvacio" & id
  std::wstring Ruta;            // program path; empty while not installed
  HWND hWnd = nullptr;          // learned from READY; nullptr while none is known
  bool Listo = false;
  int16_t Insignia = 0;         // badge count
  std::wstring Estado;
  int32_t Progreso = 0;         // 1..100 shows a bar
  int32_t UltimoEstado = 0;
};

// What the module start needs of a module item (parallel to Items by item index).
struct RegAppItem {
  int32_t Id = 0;               // application id; above 3000 the module is a beta
  int16_t IndiceItem = 0;
  std::wstring Ruta;
  std::wstring Clave;
  int16_t Version = 0;
};

// The two words of the bottom strip in the system's language.
struct RegIdioma {
  std::wstring Prefijo;         // before the chosen monitor's number
  std::wstring Union;           // between the two numbers
};

// Display order; the counts are the sizes.
extern std::vector<RegItem> Items;
extern std::vector<RegGrupo> Grupos;
extern std::vector<RegModulo> Modulos;
inline int16_t NumItems() { return static_cast<int16_t>(Items.size()); }
inline int16_t NumGrupos() { return static_cast<int16_t>(Grupos.size()); }
inline int16_t NumModulos() { return static_cast<int16_t>(Modulos.size()); }

// Parallel to Items; at least 100 entries once TablasItemsListas is set.
extern std::vector<RegAppItem> DatosAppItem;
extern std::vector<bool> ItemEsModulo;
extern bool TablasItemsListas;

extern int16_t Idioma;

// The registered message "DarUvir_DockClosing", obtained by InicializarDock.
extern UINT MsgDockClosing;
// The command-line suffix for work modules ("/dock=... /wx=... /wy=... /ww=... /wh=...").
extern std::wstring ArgumentosDock;

// Empty module table and the registered message; called by the dock's Form_Load.
void InicializarDock();
int16_t IdiomaSistema();
void CargarTextosIdioma();
const RegIdioma& TextoIdioma();
void InicializarGrupos();
void LiberarIconos();
// Empties the item table (and destroys its icons).
void CargarHerramientas();

void AgregarGrupo(const std::wstring& nombre, int32_t color, int16_t primero, int16_t cantidad);
void AgregarItemFijo(int32_t tipo, const std::wstring& glifo, const std::wstring& texto,
                     const std::wstring& destino, const std::wstring& parametros);
int16_t AgregarModulo(int16_t indiceItem, const std::wstring& clave, const std::wstring& ruta);
void AgregarModuloEnGrupo(const std::wstring& texto, const std::wstring& glifo, const std::wstring& ruta,
                          const std::wstring& clave, const std::wstring& grupo, int32_t color, int32_t id,
                          int32_t version);
void AgregarItemModulo(const std::wstring& texto, const std::wstring& glifo, const std::wstring& ruta,
                       const std::wstring& clave, int32_t id, int32_t version);

bool EsItemModulo(int item);
// The Modulos entry of a dock item; -1 for built-in items.
int16_t IndiceModuloDeId(int item);
// The first group whose run holds the item; -1 when none.
int16_t GrupoDeItem(int item);
