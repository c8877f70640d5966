/*
 * Implements the follow-up editor. The constructor wires save, clear and cancel; Form_Load fills
 * the module box; saving first rejects a text holding list separators, then sends the company id,
 * text, module number and mandatory flag through the company client. Only a stored follow-up
 * closes the window and refills a loaded options window's texts page.
 */
#include "frmSeguimiento.h"

#include <cstdlib>

#include "ApoyoCuentas.h"
#include "CambioEnCurso.h"
#include "Collection.h"
#include "MsgBox.h"
#include "Texto.h"
#include "cInternet.h"
#include "frmOptions.h"
#include "modInicio.h"

frmSeguimiento::frmSeguimiento()
    : Form({.nombre = L"frmSeguimiento", .caption = L"Edicion de seguimiento", .ancho = 326, .alto = 150,
            .colorFondo = 0xFFFFFF, .borde = EstiloBorde::FijoHerramienta}) {
  btnSave.Click.Conectar([this] { btnSave_Click(); });
  btnClear.Click.Conectar([this] { txtSeg.Text(L""); });
  btnCancel.Click.Conectar([this] { Unload(); });
}

void frmSeguimiento::Form_Load() {
  Modulo.Iniciar(picModulo, BackColor(), 11);
  // The eight areas are added only while the box is empty, so a repeated load does not list them
  // twice; each item's data is its position, 0 to 7.
  if (Modulo.Cantidad() == 0) {
    for (int16_t i = 0; i < 8; ++i) Modulo.Agregar(kModulos[i], Variant(i));
  }
  Modulo.Indice(0);
}

void frmSeguimiento::MostrarSeguimiento(long modulo) {
  for (long i = 0; i < Modulo.Cantidad(); ++i) {
    // Matches the item data, not the text: modulo 6 picks the item holding 6, "Cierres".
    if (CLng(Modulo.ItemDato(i)) == modulo) {
      Modulo.Indice(i);
      return;
    }
  }
}

void frmSeguimiento::btnSave_Click() {
  // The text travels back as a field of the texts' list.
  if (TieneSeparadores(txtSeg.Text())) {
    MsgBox(L"El seguimiento no puede contener los caracteres ~ ni |", vbExclamation, L"Texto no valido");
    return;
  }
  // A failed store keeps the window open with what was typed.
  if (Guardar()) Unload();
}

bool frmSeguimiento::Guardar() {
  const Formularios::CambioEnCurso cambio;
  std::shared_ptr<Collection> filas;
  // With no area chosen, module 0 is sent.
  const Variant modulo = Modulo.Indice() >= 0 ? Modulo.ItemDato(Modulo.Indice()) : Variant(int16_t{0});
  // Fails when there is no company client, the query fails, or the reply is not OK.
  if (!ClienteEmpresa ||
      !ClienteEmpresa->Consultar(L"Seguimiento_ADDUPD", filas,
                                 {Variant(IdEmpresa), Variant(txtSeg.Text()), Variant(CInt(modulo)),
                                  Variant(static_cast<int16_t>(std::abs(chkOblig.Value())))}) ||
      !RespuestaOK(filas)) {
    MsgBox(L"No se pudo guardar el seguimiento. Intente nuevamente.", vbExclamation, L"Error al guardar");
    return false;
  }
  // Only an options window that exists and is loaded gets refilled.
  if (InstanciaExiste<frmOptions>() && Instancia<frmOptions>().Loaded()) Instancia<frmOptions>().LlenarTextos();
  return true;
}
