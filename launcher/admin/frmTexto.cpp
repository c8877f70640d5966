/*
 * Implements the text editor and the clear-button style shared with the other editors. The
 * constructor wires the three buttons; saving rejects a name or description holding list
 * separators, then sends the company id, the text id, the name and the description through the
 * company client. The window unloads only once the store succeeded.
 */
#include "frmTexto.h"

#include "ApoyoCuentas.h"
#include "CambioEnCurso.h"
#include "Collection.h"
#include "MsgBox.h"
#include "cInternet.h"
#include "frmOptions.h"
#include "modInicio.h"

// A one-character caption, zero border width and distinct hover and pressed colours.
std::vector<Propiedad> frmTexto::EstiloLimpiar() {
  return {{L"Caption", std::wstring(L"\u2715")}, {L"FontSize", 10.0f},           {L"BorderWidth", 0L},
          {L"BackColor", 0xFFFFFFL},             {L"ForeColor", 0x6B6B6BL},       {L"BackColorHover", 0xF3EEE9L},
          {L"BackColorPressed", 0xE6DDD3L}};
}

frmTexto::frmTexto()
    : Form({.nombre = L"frmTexto", .ancho = 322, .alto = 217, .colorFondo = 0xFFFFFF}) {
  btnSave.Click.Conectar([this] { btnSave_Click(); });
  btnClear.Click.Conectar([this] { txtNombre.Text(L""); });
  btnCancel.Click.Conectar([this] { Unload(); });
}

void frmTexto::btnSave_Click() {
  // Both travel back as fields of the texts' list.
  if (TieneSeparadores(txtNombre.Text()) || TieneSeparadores(txtDesc.Text())) {
    MsgBox(L"El nombre y la descripción no pueden contener los caracteres ~ ni |", vbExclamation, L"Texto no valido");
    return;
  }
  // On failure the window stays open, so the user can correct and retry.
  if (Guardar()) Unload();
}

bool frmTexto::Guardar() {
  const Formularios::CambioEnCurso cambio;
  std::shared_ptr<Collection> filas;
  // Fails when there is no company client or when AccionHechaConFila rejects the query's result
  // together with its rows.
  if (!ClienteEmpresa ||
      !AccionHechaConFila(ClienteEmpresa->Consultar(L"Addon_ADDUPD", filas,
                                                    {Variant(IdEmpresa), Variant(id_), Variant(txtNombre.Text()),
                                                     Variant(txtDesc.Text())}),
                          filas)) {
    MsgBox(L"No se pudo guardar el texto. Intente nuevamente.", vbExclamation, L"Error al guardar");
    return false;
  }
  // Reloaded rather than patched: a new text gets its id from the gateway, so editing or
  // deleting it later reaches that record.
  if (InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded()) Instancia<frmOptions>().LlenarTextos();
  return true;
}
