/*
 * Builds the administration window: the constructor makes all six pages, Form_Load reads the
 * user's profile and chooses the visible tabs, and ConfigurarPestanas builds the tab strip,
 * recording in paginasPestana_ which page each tab shows. A tab change shows that page's picture
 * box and buttons and then reloads the page through its Llenar. Enlazar hands the dock and the
 * password check static entry points that load the window through Instancia before showing it.
 */
#include "frmOptions.h"

#include "ApoyoCuentas.h"
#include "Collection.h"
#include "EnlacesDock.h"
#include "MsgBox.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"
#include "frmLogin.h"
#include "modInicio.h"
#include "modOpciones.h"
#include "pagClave.h"

namespace {

// Titles and icons are indexed by page number, in the order CrearPaginaOpciones numbers the pages.
constexpr const wchar_t* kTitulos[6] = {L"Contraseña", L"Usuarios", L"Permisos", L"Grupos", L"Textos", L"Tarifas"};
constexpr const wchar_t* kIconos[6] = {L"tab_clave.png",  L"tab_usuarios.png", L"tab_permisos.png",
                                       L"tab_grupos.png", L"tab_textos.png",   L"tab_tarifas.png"};
constexpr DWORD kColorBanda = 0x94530B;  // RGB(11, 83, 148) as an OLE colour
// This agency gets no groups tab, even for levels 3 and 4, unless the user is internal.
constexpr int16_t kAgenciaSinGrupos = 44;

// The levels of the role list: 1 "Aux" to 4 "Admin".
constexpr int32_t kNivelMaximo = 4;
constexpr int kNivelNoValido = -1;

// The profile's level: "Admin" as a whole number of the role list; 0 when it is empty or zero
// (no administration), kNivelNoValido for anything else, which the gateway should never send.
int NivelDe(const Collection& fila) {
  const Variant admin = Columna(fila, L"Admin");
  // A null, empty or blank "Admin" means no administration rather than an error, and gives 0.
  if (IsNull(admin) || IsEmpty(admin) || Trim(CStr(admin)).empty()) return 0;
  int32_t nivel = 0;
  return ColumnaEntera(fila, L"Admin", nivel, 0, kNivelMaximo) ? static_cast<int>(nivel) : kNivelNoValido;
}

}  // namespace

std::vector<Propiedad> frmOptions::EstiloAceptar(const std::wstring& caption) {
  return {{L"Caption", caption},        {L"FontSize", 10.0f},       {L"Rounded", true},
          {L"BackColor", 0x94530BL},    {L"ForeColor", 0xFFFFFFL},  {L"BorderWidth", 0L},
          {L"BackColorHover", 0xB5701AL}, {L"ForeColorHover", 0xFFFFFFL}, {L"BackColorPressed", 0x6E3D08L},
          {L"ForeColorPressed", 0xFFFFFFL}};
}

std::vector<Propiedad> frmOptions::EstiloCancelar(const std::wstring& caption) {
  return {{L"Caption", caption}, {L"FontSize", 10.0f}, {L"Rounded", true}, {L"BackColor", 0xFFFFFFL},
          {L"ForeColor", 0x2020C0L}, {L"BorderColor", 0x2020C0L}};
}

frmOptions::frmOptions()
    : Form({.nombre = L"frmOptions", .caption = L"Configuracion de Quenvaro", .ancho = 888, .alto = 552,
            .fuente = {L"Segoe UI", 9}, .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoDialogo}) {
  // Every page is built before the window loads, so Form_Load can call each Cargar and Clave() can
  // take page 0.
  for (int i = 0; i < 6; ++i) paginas_[i] = CrearPaginaOpciones(i, *this);
  btnOKOptions.Click.Conectar([this] { btnOKOptions_Click(); });
}

frmOptions::~frmOptions() = default;

void frmOptions::Enlazar() {
  EstablecerCambioDeClave(&frmOptions::CambioObligatorio);
  EnlacesDock::Actuales().MostrarAdministracion = &frmOptions::MostrarDesdeLanzador;
}

void frmOptions::MostrarDesdeLanzador() {
  // When Form_Load has unloaded the window (no profile, or a level below 1), nothing is shown.
  if (!Formularios::PuedeAbrir()) return;
  frmOptions& f = Instancia<frmOptions>();
  f.Load();
  if (!f.Loaded()) return;
  MostrarEnMonitor(f, 3, 10);
}

void frmOptions::CambioObligatorio(Form& propietario, const std::wstring& claveAnterior, bool mostrarEnClaro) {
  frmOptions& f = Instancia<frmOptions>();
  f.Load();
  if (!f.Loaded()) return;
  f.Clave().LlenarClaveAnterior(claveAnterior);
  if (mostrarEnClaro) f.btnOjo1_Click();
  // This must follow Load, since Form_Load's own tab set would otherwise replace the password-only
  // one.
  f.SoloCambioClave();
  MostrarDialogo(f, 0, &propietario);
}

frmCalendario& frmOptions::Calendario() { return Instancia<frmCalendario>(); }

int frmOptions::NivelPropio() const { return UsuarioInterno ? 4 : Nivel; }

bool frmOptions::ValidarCorreo(const std::wstring& correo) { return pagClave::ValidarCorreo(correo); }

void frmOptions::btnOjo1_Click() { AlternarVerClave(); }

void frmOptions::AlternarVerClave() { Clave().AlternarVerClave(0); }

// Page 0 is a pagClave, as CrearPaginaOpciones builds it.
pagClave& frmOptions::Clave() const { return static_cast<pagClave&>(*paginas_[0]); }

PaginaOpciones* frmOptions::ObjetoPagina(long indice) const {
  return (indice >= 0 && indice < 6) ? paginas_[indice].get() : nullptr;
}

PictureBox* frmOptions::Pagina(long indice) {
  PictureBox* paginas[6] = {&picPag0, &picPag1, &picPag2, &picPag3, &picPag4, &picPag5};
  return (indice >= 0 && indice < 6) ? paginas[indice] : nullptr;
}

long frmOptions::PaginaActual() const {
  if (!pestanas_) return -1;
  const long s = pestanas_->Seleccionada();
  // Before any tab strip exists, or for an out-of-range selection, -1 makes MostrarPagina hide
  // every page.
  return (s >= 0 && s < cantidadPestanas_) ? paginasPestana_[s] : -1;
}

void frmOptions::LlenarPagina(long pagina) {
  if (PaginaOpciones* p = ObjetoPagina(pagina)) p->Llenar();
}

void frmOptions::Form_Load() {
  IconoReinicio = Picture::DesdeRecurso(L"BACK.ICO", L"ICO");
  IconoMover = Picture::DesdeRecurso(L"LEAVING.ICO", L"ICO");
  IconoEditar = Picture::DesdeRecurso(L"EDIT.ICO", L"ICO");
  // Pages set up their controls before the profile is read, even when the window then unloads.
  for (auto& p : paginas_)
    if (p) p->Cargar();

  std::shared_ptr<Collection> filas;
  // A missing client, a failed call or an empty profile closes the window at once.
  if (!ClienteNube || !ClienteNube->Consultar(L"Perfil", filas, {Variant(IdUsuario)}) || !filas ||
      filas->Count() < 1) {
    Unload();
    return;
  }
  const auto fila = filas->Item(1L).Como<Collection>();
  const int nivel = fila ? NivelDe(*fila) : 0;
  // An unreadable level is traced and told; being below 1, it then closes the window just as level
  // 0 does.
  if (nivel == kNivelNoValido) {
    Traza({L"frmOptions", L"Nivel de perfil no válido", CStr(Columna(*fila, L"Admin"))});
    MsgBox(L"No se pudo abrir la configuración: el servidor devolvió un nivel de perfil no válido.", vbExclamation,
           L"Configuracion de Quenvaro");
  }
  if (nivel <= 0) {
    Unload();
    return;
  }
  Nivel = nivel;
  // The profile's "Pass" is not kept: the password page asks for it again when it checks.
  Clave().MostrarPerfil(CStr(Columna(*fila, L"Correo")), CStr(Columna(*fila, L"Expira")));

  // Levels 3 and 4, or internal users, also see users and permissions; e.g. level 2 sees only the
  // password, texts and rates tabs.
  const bool gestion = nivel > 2 || UsuarioInterno;
  const bool grupos = UsuarioInterno || (nivel > 2 && IdEmpresa != kAgenciaSinGrupos);
  ConfigurarPestanas({true, gestion, gestion, grupos, true, true});
}

void frmOptions::SoloCambioClave() { ConfigurarPestanas({true, false, false, false, false, false}); }

void frmOptions::ConfigurarPestanas(const std::array<bool, 6>& visibles) {
  // The previous strip's change connection is dropped before that strip is replaced.
  cambioPestana_ = ConexionConAmbito();
  pestanas_ = std::make_unique<cPestanas>();
  pestanas_->AsignarContenedor(picPestanas);
  paginasPestana_.fill(0);
  cantidadPestanas_ = 0;
  // Tabs are added in page order, so a level-2 user gets tabs 0, 1 and 2 showing pages 0, 4 and 5.
  for (long i = 0; i < 6; ++i) {
    if (!visibles[i]) continue;
    pestanas_->AgregarPestana(kTitulos[i], kIconos[i]);
    paginasPestana_[cantidadPestanas_++] = i;
    PictureBox& pagina = *Pagina(i);
    pagina.Cls();
    // Each shown page is cleared and gets a band three units high across its top.
    pagina.Line(0, 0, pagina.ScaleWidth(), 3, kColorBanda, PictureBox::CajaRellena);
  }
  // The handler is connected only after every tab is added; MostrarPagina then shows the selected
  // page without calling its Llenar.
  cambioPestana_ = pestanas_->Cambio.Conectar([this](long previo) { Pestanas_Cambio(previo); });
  MostrarPagina();
}

void frmOptions::MostrarPagina() {
  const long p = PaginaActual();
  for (long i = 0; i < 6; ++i) Pagina(i)->Visible(i == p);
  btnAddUser.Visible(p == 1);
  btnADDGrupo.Visible(p == 3);
  // The delete-group button follows the add-group one, so both show only on page 3.
  btnDELGrupo.Visible(btnADDGrupo.Visible());
}

void frmOptions::Pestanas_Cambio(long /*previo*/) {
  MostrarPagina();
  LlenarPagina(PaginaActual());
}

void frmOptions::btnOKOptions_Click() { Unload(); }
