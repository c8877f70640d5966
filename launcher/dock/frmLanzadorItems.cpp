// The dock's items: the user's modules from the gateway, the built-in items, the tools
// group and its remembered state, and the notification channel that comes with every load.
#include "App.h"
#include "BaseConfig.h"
#include "ColumnasRespuesta.h"
#include "DockLanzador.h"
#include "Actividad.h"
#include "HostsNube.h"
#include "ModuloDock.h"
#include "ModuloDockAbrir.h"
#include "ModuloDockCanal.h"
#include "MsgBox.h"
#include "Settings.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "cWebSocket.h"
#include "frmLanzador.h"
#include "modInicio.h"

namespace {

constexpr wchar_t kGlifoModulo[] = L"\U0001F30E";
constexpr int32_t kColorHerramientas = 0x2ECC40;
constexpr wchar_t kPortalAduanas[] = L"https://www.dian.gov.co/";

struct ItemFijo {
  int32_t tipo;
  const wchar_t* glifo;
  const wchar_t* texto;
  const wchar_t* destino;
  bool soloInternos;
};

const ItemFijo kItemsFijos[] = {
    {kItemWeb, L"\U0001F50D", L"Pagina DIAN", kPortalAduanas, false},
    {kItemNormal, L"\U0001F522", L"Calculadora", L"calc.exe", false},
    {kItemNormal, L"\U0001F465", L" Cambiar Usuario", L"1", true},
    {kItemNormal, L"\u2754", L"Ayuda", L"2", false},
};

// The stored state of the tools group as a Boolean ("True", "False" or a number); a text
// that reads as none keeps the group collapsed, as it starts.
bool EstadoColapsado(const std::wstring& guardado) {
  const Variant texto(Trim(guardado));
  if (IgualesSinMayusculas(CStr(texto), L"False")) return false;
  if (IsNumeric(texto)) return CDbl(texto) != 0;
  return true;
}

void VaciarTablas() {
  LiberarIconos();
  Items.clear();
  Grupos.clear();
  Modulos.clear();
  DatosAppItem.assign(100, RegAppItem{});
  ItemEsModulo.assign(100, false);
  TablasItemsListas = false;
}

}  // namespace

// The list is read before the dock's items go, so the dock shows the ones it has while it waits.
// Asked under a wait (the dock answers meanwhile: a menu pick, a user switch), the reload comes
// once the wait is over: a check or a reading on the stack keeps the tables and the channel it
// holds, and the dock still ends showing the modules of the user named last.
void frmLanzador::CargarModulos() {
  if (Formularios::EnEspera()) {
    Traza({L"CargarModulos", L"Pedida durante una espera: se hace al terminar"});
    Formularios::TrasLasEsperas([] {
      if (InstanciaExiste<frmLanzador>() && Instancia<frmLanzador>().Loaded()) Instancia<frmLanzador>().CargarModulos();
    });
    return;
  }
  std::shared_ptr<Collection> filas;
  const std::shared_ptr<cInternet> cliente = ClienteNube;
  bool leidas = cliente && cliente->Consultar(L"Modulos_Usuario_TB", filas, {Variant(IdUsuario)}) && filas;
  // The sign-in that asked was closed while the list was read: the program ends, and nothing more
  // is read or connected.
  if (Formularios::SuVentanaSeCerro() || Formularios::Terminando()) return;
  VaciarTablas();
  if (leidas) {
    bool algunaLeida = false;
    for (const Variant& v : *filas) algunaLeida = AgregarModulo(v.Como<Collection>()) || algunaLeida;
    // Rows of which none reads (a column renamed or missing) are a list that did not read.
    leidas = algunaLeida || filas->Count() == 0;
  }
  AgregarItemsFijos();
  LeerEstadoTools();
  Redibujar();
  ConectarCanal();
  // A list that did not read is not an account without modules.
  if (leidas) return;
  Traza({L"CargarModulos", L"La lista de módulos no se leyó"});
  MsgBox(L"No se pudo leer la lista de sus módulos, así que el dock no los muestra. Revise la conexión y use "
         L"\"Actualizar Permisos\" en el menú del dock para intentar de nuevo.",
         vbExclamation, L"Módulos no disponibles");
}

// A row that does not read (a short row, an id or version that is not a number) is left out of
// the dock; the user's other modules show.
bool frmLanzador::AgregarModulo(const std::shared_ptr<Collection>& fila) {
  int32_t id = 0, version = 0;
  if (!fila || !ColumnaEntera(*fila, L"ID_Aplicacion", id) || !ColumnaEntera(*fila, L"Version", version)) {
    Traza({L"CargarModulos", L"Fila de módulo no válida",
           fila ? CStr(Columna(*fila, L"ID_Aplicacion")) + L"|" + CStr(Columna(*fila, L"Version")) : std::wstring()});
    return false;
  }
  if (id <= 0) return true;
  const std::wstring local = NombreAppLocal(id);
  std::wstring clave, ruta;
  if (local.empty()) {
    clave = L"QNVvacio" + std::to_wstring(id);
  } else {
    const long punto = InStrRev(local, L".");
    clave = L"QNV" + (punto > 0 ? ::Left(local, punto - 1) : local);
    ruta = App::Path() + L"\\" + local;
  }
  AgregarModuloEnGrupo(CStr(Columna(*fila, L"Nombre")), kGlifoModulo, ruta, clave, CStr(Columna(*fila, L"Grupo")),
                       ColorDesdeTexto(CStr(Columna(*fila, L"Color"))), id, version);
  return true;
}

void frmLanzador::AgregarItemsFijos() {
  const int16_t primero = NumItems();
  for (const ItemFijo& f : kItemsFijos) {
    if (f.soloInternos && !UsuarioInterno) continue;
    AgregarItemFijo(f.tipo, f.glifo, f.texto, f.destino, L"");
    Items.back().hIcono.Restablecer(IconoDeArchivo(Items.back()));
  }
  AgregarGrupo(L"TOOLS", kColorHerramientas, primero, static_cast<int16_t>(NumItems() - primero));
}

void frmLanzador::ConectarCanal() {
  SoltarCanal();
  auto ws = std::make_shared<cWebSocket>();
  ws->Inicializar();
  wsConectado_ = ws->Conectado.Conectar([this] { WS_Conectado(); });
  wsMensaje_ = ws->Mensaje.Conectar([this](const std::wstring& t) { WS_Mensaje(t); });
  wsCerrado_ = ws->Cerrado.Conectar([this](short c, const std::wstring& m) { WS_Cerrado(c, m); });
  wsError_ = ws->Error.Conectar([this](long c, const std::wstring& m) { WS_Error(c, m); });
  ws_ = ws;
  if (ws->Iniciar(HostsNube::Canal(), hWnd())) ws->Conectar(L"/production", L"");
}

// Releasing the client closes its connection and stops its thread, or lets a thread still in
// its upgrade go without waiting for it.
void frmLanzador::SoltarCanal() {
  wsConectado_ = {};
  wsMensaje_ = {};
  wsCerrado_ = {};
  wsError_ = {};
  ws_.reset();
}

void frmLanzador::WS_Conectado() {
  Traza({L"Conectado"});
  if (ws_) ws_->Enviar(L"{\"action\":\"ping\"}");
}

// A channel that did not connect is only logged: the dock works on without its notices until the
// next load of the modules.
void frmLanzador::WS_Error(long codigo, const std::wstring& mensaje) {
  Traza({L"Error del canal código=" + std::to_wstring(codigo), mensaje});
}

void frmLanzador::WS_Mensaje(const std::wstring& texto) { ::WS_Mensaje(Dock(), texto); }

void frmLanzador::WS_Cerrado(short codigo, const std::wstring&) {
  Traza({L"Cerrado código=" + std::to_wstring(codigo)});
}

int32_t frmLanzador::ColorDesdeTexto(const std::wstring& texto) {
  const std::wstring hex = Replace(texto, L"#", L"");
  auto par = [&](size_t i) -> int32_t {
    if (hex.size() < i + 2) return 0;
    wchar_t* fin = nullptr;
    const std::wstring dos = hex.substr(i, 2);
    const long v = wcstol(dos.c_str(), &fin, 16);
    return *fin ? 0 : static_cast<int32_t>(v);
  };
  return par(0) * 0x10000 + par(2) * 0x100 + par(4);
}

std::wstring frmLanzador::NombreAppLocal(int32_t id) const {
  if (!BaseConfig) return L"";
  const Variant v = BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(id));
  return v.IsEmpty() || v.IsNull() ? L"" : CStr(v);
}

int16_t frmLanzador::GrupoHerramientas() const {
  for (size_t g = 0; g < Grupos.size(); ++g)
    if (Grupos[g].EsHerramientas) return static_cast<int16_t>(g);
  return -1;
}

void frmLanzador::LeerEstadoTools() {
  if (Grupos.empty()) return;
  RegGrupo& tools = Grupos.back();
  tools.EsHerramientas = true;
  tools.Colapsado = EstadoColapsado(GetSetting(L"Quenvaro", L"Tools", L"Estado", L"True"));
}

void frmLanzador::Form_Unload(int&) {
  if (!Grupos.empty()) SaveSetting(L"Quenvaro", L"Tools", L"Estado", Grupos.back().Colapsado ? L"True" : L"False");
  LiberarBuffer();
  SoltarCanal();
}
