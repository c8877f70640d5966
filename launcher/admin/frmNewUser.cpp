/*
 * The constructor wires the controls; Aceptar checks the name and calls Crear with its mode's
 * Creacion, which closes the dialog only when Guardar stores the record. Errors show in a label
 * that the timer hides, or in a message box while the form is unloading.
 */
#include "frmNewUser.h"

#include "CambioEnCurso.h"
#include "Collection.h"
#include "MsgBox.h"
#include "cInternet.h"
#include "modInicio.h"

frmNewUser::frmNewUser()
    : Form({.nombre = L"frmNewUser", .caption = L"Probar nombre de usuario", .ancho = 315, .alto = 104,
            .fuente = {L"Segoe UI", 9}, .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoDialogo}) {
  btnLogin.Click.Conectar([this] { btnLogin_Click(); });
  btnCancel.Click.Conectar([this] { Unload(); });
  btnClear.Click.Conectar([this] {
    txtNombre.Text(L"");
    txtNombre.SetFocus();
  });
  txtNombre.KeyPress.Conectar([this](int& KeyAscii) { txtNombre_KeyPress(KeyAscii); });
  txtNombre.Change.Conectar([this] {
    // Typing again hides a shown error at once, before the timer would.
    if (lblError.Visible()) lblError.Visible(false);
  });
  tmrError.Tick.Conectar([this] {
    tmrError.Enabled(false);
    lblError.Visible(false);
  });
}

void frmNewUser::txtNombre_KeyPress(int& KeyAscii) {
  // Only group mode filters keys: digits and backspace pass, and any other key is swallowed by
  // setting it to 0.
  if (!grupo_ || KeyAscii == VK_BACK || (KeyAscii >= L'0' && KeyAscii <= L'9')) return;
  KeyAscii = 0;
}

void frmNewUser::MostrarError(const std::wstring& texto) {
  // While the form is unloading the label would not be seen, so the error goes to a message box
  // instead.
  if (DescargaPendiente()) {
    MsgBox(texto, vbExclamation, Caption());
    return;
  }
  lblError.Caption(texto);
  lblError.Visible(true);
  tmrError.Enabled(true);
}

void frmNewUser::btnLogin_Click() {
  const std::wstring nombre = txtNombre.Text();
  if (nombre.find(L' ') != std::wstring::npos) {
    MostrarError(grupo_ ? L"El grupo no puede contener espacios" : L"El usuario no puede contener espacios");
    return;
  }
  if (TieneSeparadores(nombre)) {
    MostrarError(kSeparadoresNoPermitidos);
    return;
  }
  if (grupo_) {
    CrearGrupo();
    return;
  }
  // Users need at least five characters; groups skip this length check.
  if (nombre.size() > 4)
    CrearUsuario();
  else
    MostrarError(L"El usuario minimo 5 letras");
}

void frmNewUser::CrearUsuario() {
  Crear({L"Usuario_Agregar", L"Usuario_Agregar_Externo", L"No se pudo crear el usuario", L"El usuario ya existe"});
}

void frmNewUser::CrearGrupo() {
  Crear({L"Empresa_Grupo_ADD", L"Empresa_Grupo_ADD", L"No se pudo crear el grupo", L"El grupo ya existe"});
}

void frmNewUser::Crear(const Creacion& c) {
  if (Guardar(c)) Unload();
}

bool frmNewUser::Guardar(const Creacion& c) {
  const Formularios::CambioEnCurso cambio;
  const Variant nombre(txtNombre.Text());
  std::shared_ptr<Collection> filas;
  // A missing client and a failed call both show the failure text; any reply whose first "Res" is
  // not OK is taken as an existing name.
  if (!ClienteNube || !ClienteNube->Consultar(c.accion, filas, {Variant(IdEmpresa), nombre})) {
    MostrarError(c.falla);
    return false;
  }
  if (!RespuestaOK(filas)) {
    MostrarError(c.existe);
    return false;
  }
  std::vector<Variant> parametros{Variant(IdEmpresa), nombre};
  // A user's repeat also carries the new ID_Usuario from the reply's first row, which RespuestaOK
  // has just shown exists.
  if (!grupo_) parametros.push_back(Columna(*PrimeraFila(filas), L"ID_Usuario"));
  const bool repetida = RepetirEnAgencia(filas, c.repeticion, parametros);
  // The page refreshes only when the administration window already exists and is loaded, so this
  // never creates it.
  if (InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded()) {
    if (grupo_)
      Instancia<frmOptions>().LlenarGrupos();
    else
      Instancia<frmOptions>().LlenarUsuarios();
  }
  // Created all the same: the page lists it, and the dialog closes once this is told.
  if (!repetida)
    AvisarRepeticionFallida((grupo_ ? L"El grupo " : L"El usuario ") + CStr(nombre) + L" se creó", L"Error al guardar");
  return true;
}
