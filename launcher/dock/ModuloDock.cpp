/*
 * Holds and builds the dock's global tables. InicializarDock and CargarHerramientas empty the
 * module and item tables. AgregarModuloEnGrupo then appends each gateway row as an item, with its
 * module entry and its DatosAppItem and ItemEsModulo slots, and either grows the row's group or
 * opens a new one. The parallel tables are created on the first module item and grow past their
 * end as items are added. The lookups scan the tables linearly and give -1 when nothing matches.
 */
#include "ModuloDock.h"

#include <algorithm>

#include "ModuloDockAbrir.h"
#include "Texto.h"

std::vector<RegItem> Items;
std::vector<RegGrupo> Grupos;
std::vector<RegModulo> Modulos;
std::vector<RegAppItem> DatosAppItem;
std::vector<bool> ItemEsModulo;
bool TablasItemsListas = false;
int16_t Idioma = 1;
UINT MsgDockClosing = 0;
std::wstring ArgumentosDock;

namespace {

constexpr size_t kTablaItemsApp = 100;

// Indexed by Idioma: Spanish, English, Portuguese, French, German.
const RegIdioma kIdiomas[] = {
    {L"M", L"de"}, {L"M", L"of"}, {L"M", L"de"}, {L"M", L"sur"}, {L"M", L"von"},
};

// Versions outside the int16 range saturate: 40000 becomes 32767 and -40000 becomes -32768.
int16_t Recortar16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void InicializarDock() {
  Modulos.clear();
  Modulos.reserve(50);
  // The same registered name gives the same message number in every process of the session, so
  // each module can receive it.
  MsgDockClosing = RegisterWindowMessageW(L"DarUvir_DockClosing");
}

int16_t IdiomaSistema() {
  // The low ten bits of the locale id are its primary language. Spanish, Portuguese, French and
  // German map to their kIdiomas rows, and every other language maps to English.
  switch (GetUserDefaultLCID() & 0x3FF) {
    case 0x0A: return 0;
    case 0x16: return 2;
    case 0x0C: return 3;
    case 0x07: return 4;
    default: return 1;
  }
}

void CargarTextosIdioma() { Idioma = IdiomaSistema(); }

// Clamps Idioma so that an out-of-range value still picks a row.
const RegIdioma& TextoIdioma() { return kIdiomas[std::clamp<int16_t>(Idioma, 0, 4)]; }

void InicializarGrupos() {
  Grupos.clear();
  Grupos.reserve(20);
}

void LiberarIconos() {
  // Releases the icons before CargarHerramientas clears the items.
  for (RegItem& it : Items) it.hIcono.Restablecer();
}

void CargarHerramientas() {
  LiberarIconos();
  Items.clear();
  Items.reserve(50);
}

void AgregarGrupo(const std::wstring& nombre, int32_t color, int16_t primero, int16_t cantidad) {
  Grupos.push_back(RegGrupo{nombre, color, primero, cantidad, false, false});
}

void AgregarItemFijo(int32_t tipo, const std::wstring& glifo, const std::wstring& texto,
                     const std::wstring& destino, const std::wstring& parametros) {
  RegItem it;
  it.Tipo = tipo;
  it.Glifo = glifo;
  it.Texto = texto;
  it.Destino = destino;
  it.Parametros = parametros;
  Items.push_back(std::move(it));
}

int16_t AgregarModulo(int16_t indiceItem, const std::wstring& clave, const std::wstring& ruta) {
  RegModulo m;
  m.IndiceItem = indiceItem;
  m.Clave = clave;
  m.Ruta = ruta;
  Modulos.push_back(std::move(m));
  return static_cast<int16_t>(Modulos.size() - 1);
}

void AgregarModuloEnGrupo(const std::wstring& texto, const std::wstring& glifo, const std::wstring& ruta,
                          const std::wstring& clave, const std::wstring& grupo, int32_t color, int32_t id,
                          int32_t version) {
  // Taken before the item is added, so it is the new item's index and a new group starts there.
  const int16_t item = NumItems();
  AgregarItemModulo(texto, glifo, ruta, clave, id, version);
  // The gateway sends the rows ordered by group; the dock does not reorder them, so a group
  // that comes back later only grows its count.
  for (RegGrupo& g : Grupos) {
    // Groups match by name ignoring case, and the first match takes the item.
    if (IgualesSinMayusculas(g.Nombre, grupo)) {
      ++g.Cantidad;
      return;
    }
  }
  AgregarGrupo(grupo, color, item, 1);
}

void AgregarItemModulo(const std::wstring& texto, const std::wstring& glifo, const std::wstring& ruta,
                       const std::wstring& clave, int32_t id, int32_t version) {
  if (!TablasItemsListas) {
    // The first module item creates both parallel tables with 100 empty entries.
    DatosAppItem.assign(kTablaItemsApp, RegAppItem{});
    ItemEsModulo.assign(kTablaItemsApp, false);
    TablasItemsListas = true;
  }
  AgregarItemFijo(kItemNormal, glifo, texto, ruta, L"");
  const int16_t item = static_cast<int16_t>(NumItems() - 1);
  if (static_cast<size_t>(item) >= DatosAppItem.size()) {
    // Grows both tables to 21 past the item: item 100 makes them 121 long.
    DatosAppItem.resize(item + 21);
    ItemEsModulo.resize(item + 21, false);
  }
  Items[item].hIcono.Restablecer(IconoGrande(ruta));
  // The second field repeats the item index.
  DatosAppItem[item] = RegAppItem{id, item, ruta, clave, Recortar16(version)};
  ItemEsModulo[item] = true;
  AgregarModulo(item, clave, ruta);
}

bool EsItemModulo(int item) {
  if (!TablasItemsListas || item < 0 || static_cast<size_t>(item) >= ItemEsModulo.size()) return false;
  return ItemEsModulo[item];
}

int16_t IndiceModuloDeId(int item) {
  for (size_t k = 0; k < Modulos.size(); ++k)
    if (Modulos[k].IndiceItem == item) return static_cast<int16_t>(k);
  return -1;
}

int16_t GrupoDeItem(int item) {
  for (size_t g = 0; g < Grupos.size(); ++g)
    if (item >= Grupos[g].Primero && item < Grupos[g].Primero + Grupos[g].Cantidad) return static_cast<int16_t>(g);
  return -1;
}
