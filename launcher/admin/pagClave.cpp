/*
 * Runs the password page. MostrarPerfil and LlenarClaveAnterior fill the boxes, and the eye
 * buttons toggle masking. The change button runs ValidarClave, then CambiarClave. ValidarClave
 * reads the stored password through the gateway only when an old password was typed, writes
 * ReglasClave's report into lblError and wipes its password copies. CambiarClave sends the new
 * password with the e-mail box's text, and the form unloads once it succeeds. CambiarCarpeta
 * picks, checks and stores an output folder before showing it.
 */
#include "pagClave.h"

#include "Archivos.h"
#include "BaseConfig.h"
#include "CambioEnCurso.h"
#include "Collection.h"
#include "MsgBox.h"
#include "SelectorCarpeta.h"
#include "Texto.h"
#include "cInternet.h"
#include "modInicio.h"

namespace {

// The same masking character the three password boxes are built with, so toggling back restores
// their original look.
constexpr wchar_t kMascara = L'\u25CF';
constexpr wchar_t kFinLinea[] = L"\r\n";

// True when any character lies in the inclusive range desde..hasta; an empty text has none, so it
// fails.
bool TieneEntre(const std::wstring& t, wchar_t desde, wchar_t hasta) {
  for (wchar_t c : t)
    if (c >= desde && c <= hasta) return true;
  return false;
}

// Anything outside ASCII digits and letters counts as special, including spaces and letters such
// as ñ.
bool TieneEspecial(const std::wstring& t) {
  for (wchar_t c : t)
    if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) return true;
  return false;
}

// Overwrites a password's characters before its memory goes back.
void Borrar(std::wstring& t) {
  // SecureZeroMemory is used because a plain overwrite followed by clear may be optimised away.
  SecureZeroMemory(t.data(), t.size() * sizeof(wchar_t));
  t.clear();
}

// The stored password of the signed-in user, read from the profile just for one check.
// The change went through: the call succeeded and, when the reply carries a "Res", it is "OK".
bool CambioAceptado(bool consultado, const std::shared_ptr<Collection>& filas) {
  // A failed call is a failure; an empty or missing reply counts as accepted, as does a first row
  // that is not a collection or has no Res.
  if (!consultado) return false;
  if (!filas || filas->Count() < 1) return true;
  const auto fila = filas->Item(1L).Como<Collection>();
  return !fila || !fila->ContieneClave(L"Res") || IgualesSinMayusculas(CStr(fila->Item(L"Res")), L"OK");
}

bool LeerClaveGuardada(std::wstring& clave) {
  std::shared_ptr<Collection> filas;
  if (!ClienteNube || !ClienteNube->Consultar(L"Perfil", filas, {Variant(IdUsuario)}) || !filas || filas->Count() < 1)
    return false;
  const auto fila = filas->Item(1L).Como<Collection>();
  if (!fila || !fila->ContieneClave(L"Pass")) return false;
  clave = CStr(fila->Item(L"Pass"));
  return true;
}

}  // namespace

std::vector<Propiedad> pagClave::EstiloOjo() {
  return {{L"Caption", std::wstring()}, {L"BorderWidth", 0L},          {L"PictureSize", 20L},
          {L"BackColor", 0xFFFFFFL},    {L"BackColorHover", 0xF3EEE9L}, {L"BackColorPressed", 0xE6DDD3L}};
}

pagClave::pagClave(frmOptions& frm) : PaginaOpciones(frm), pic(frm.picPag0) {
  // btnOjo1 goes through the form's handler, while the other two toggle box 1 and box 2 here.
  btnOjo1.Click.Conectar([this] { frm_.btnOjo1_Click(); });
  btnOjo2.Click.Conectar([this] { AlternarVerClave(1); });
  btnOjo3.Click.Conectar([this] { AlternarVerClave(2); });
  btnCambiar.Click.Conectar([this] { btnCambiar_Click(); });
  btnCambiarPDF.Click.Conectar([this] { CambiarCarpeta(RutaPDF, 3, txtPDF, L"PDFs"); });
  btnCambiarXML.Click.Conectar([this] { CambiarCarpeta(RutaXML, 4, txtXML, L"XMLs"); });
}

void pagClave::Cargar() {
  txtPDF.Text(RutaPDF);
  txtXML.Text(RutaXML);
  const auto cerrado = Picture::DesdePng(L"closed_eye_32.png");
  for (Boton* b : {&btnOjo1, &btnOjo2, &btnOjo3}) {
    b->SetPicture(cerrado);
    b->ZOrder(0);
  }
}

void pagClave::MostrarPerfil(const std::wstring& correo, const std::wstring& expira) {
  txtCorreo.Text(correo);
  lblExpira.Visible(!expira.empty());
  lblExpira.Caption(L"Esta contraseña expira el: " + expira);
}

void pagClave::LlenarClaveAnterior(const std::wstring& clave) {
  txtPassAnterior.Text(clave);
  // A prefilled old password marks a forced change, which lets ReglasClave accept an empty old
  // box.
  cambioObligatorio_ = !clave.empty();
}

void pagClave::AlternarVerClave(int caja) {
  TextBox* cajas[3] = {&txtPassAnterior, &txtPass, &txtNewPass};
  Boton* ojos[3] = {&btnOjo1, &btnOjo2, &btnOjo3};
  TextBox& t = *cajas[caja];
  // PasswordChar 0 means the text is visible, so the box is masked and the eye closes; otherwise
  // the mask is removed and the eye opens.
  if (t.PasswordChar() == 0) {
    t.PasswordChar(kMascara);
    ojos[caja]->SetPicture(Picture::DesdePng(L"closed_eye_32.png"));
  } else {
    t.PasswordChar(0);
    ojos[caja]->SetPicture(Picture::DesdePng(L"eye_32.png"));
  }
  t.SetFocus();
}

std::wstring pagClave::ReglasClave(const DatosClave& d, bool& valida) {
  valida = true;
  std::wstring r;
  // An empty old box passes only for a forced change; a typed one must equal the stored password
  // exactly, case included.
  const bool anteriorBien = d.anterior.empty() ? d.anteriorVaciaValida : d.anterior == d.guardada;
  if (!anteriorBien) {
    r = std::wstring(L"La contraseña anterior es incorrecta") + kFinLinea;
    valida = false;
  }
  r += std::wstring(L"La contraseña debe contener:") + kFinLinea;
  auto falla = [&](const wchar_t* linea) {
    r += linea;
    r += kFinLinea;
    valida = false;
  };
  // Example: "Abcdefg1!" has 9 characters, a digit, an uppercase letter and '!', so with a
  // correct, different old password and a matching confirmation the report is only the success
  // line.
  if (d.nueva.size() < 8) falla(L"* Minimo 8 caracteres");
  if (!TieneEntre(d.nueva, L'0', L'9')) falla(L"* Un número");
  if (!TieneEntre(d.nueva, L'A', L'Z')) falla(L"* Una Mayuscula");
  if (!TieneEspecial(d.nueva)) falla(L"* Un simbolo especial");
  // Compared trimmed and case-blind, so "Clave1!x" against an old "clave1!X " still fails.
  if (IgualesSinMayusculas(Trim(d.nueva), Trim(d.anterior))) falla(L"La contraseña debe ser diferente a la anterior");
  if (d.nueva != d.confirmacion) falla(L"La contraseña y la confirmación son distintas");
  // When every rule passes, the whole report, header included, is replaced by the single success
  // line.
  if (valida) r = std::wstring(L"Todo es correcto !") + kFinLinea;
  return r;
}

bool pagClave::ValidarClave() {
  DatosClave d{txtPassAnterior.Text(), L"", txtPass.Text(), txtNewPass.Text(), cambioObligatorio_};
  // The stored password is fetched only when something was typed, because an empty old box is
  // judged by the forced-change flag alone.
  if (!d.anterior.empty() && !LeerClaveGuardada(d.guardada)) {
    lblError.Caption(std::wstring(L"No se pudo comprobar la contraseña anterior") + kFinLinea);
    Borrar(d.anterior);
    return false;
  }
  bool valida = false;
  lblError.Caption(ReglasClave(d, valida));
  // Both copies are wiped whatever the outcome; the text boxes are left as typed.
  Borrar(d.guardada);
  Borrar(d.anterior);
  return valida;
}

void pagClave::btnCambiar_Click() {
  if (ValidarClave() && CambiarClave()) frm_.Unload();
}

bool pagClave::CambiarClave() {
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  std::shared_ptr<Collection> filas;
  std::wstring nueva = txtPass.Text();
  const bool cambiada = CambioAceptado(
      ClienteNube &&
          ClienteNube->Consultar(L"ChangeMailPass", filas, {Variant(IdUsuario), Variant(nueva), Variant(txtCorreo.Text())}),
      filas);
  // The local copy of the new password is wiped before any message box shows.
  Borrar(nueva);
  if (!cambiada) {
    MsgBox(L"La contraseña no se pudo cambiar", vbCritical, L"Error de conexión");
    return false;
  }
  MsgBox(L"Los datos se actualizaron con exito", vbInformation, L"Confirmación");
  return true;
}

void pagClave::CambiarCarpeta(std::wstring& ruta, int16_t idConfig, TextBox& caja, const std::wstring& documentos) {
  const Formularios::CambioEnCurso cambio(frm_.hWnd());
  const std::wstring c = ElegirCarpeta(frm_.hWnd(), L"Seleccione la carpeta donde desea guardar los " + documentos);
  // A folder that does not exist or cannot be written is refused, and the path, the box and the
  // stored setting stay unchanged.
  if (!ExisteCarpeta(c) || !ProbarEscritura(c)) {
    MsgBox(L"Este directorio no es valido, por favor seleccione otro", vbExclamation, L"Directorio invalido");
    return;
  }
  // The folder takes effect once it is stored: the next start reads it from there.
  if (!GuardarConfig(idConfig, Variant(c))) {
    MsgBox(L"No se pudo guardar la carpeta de los " + documentos + L". Intente nuevamente.", vbExclamation,
           L"Error al guardar");
    return;
  }
  // The caller's path variable and the read-only box change only after the store succeeds.
  ruta = c;
  caja.Text(ruta);
}

bool pagClave::ValidarCorreo(const std::wstring& correo) {
  if (correo.find(L'"') != std::wstring::npos) return false;
  if (correo.find(L"..") != std::wstring::npos) return false;
  if (correo.find_first_of(L"!#$%^&*()=+{}[]|\\;:'/?>,< ") != std::wstring::npos) return false;
  const size_t arroba = correo.find(L'@');
  if (arroba == std::wstring::npos || arroba == 0) return false;
  const std::wstring dominio = correo.substr(arroba + 1);
  if (dominio.find(L'@') != std::wstring::npos) return false;
  const size_t punto = dominio.find(L'.');
  return punto != std::wstring::npos && punto > 0 && punto + 1 < dominio.size();
}
