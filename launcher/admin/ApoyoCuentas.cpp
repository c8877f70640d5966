/*
 * Reads the gateway's replies for the administration pages, repeats actions on the agency's
 * gateway, warns the user through message boxes and filters grids by search words. The reply
 * checks build on one another: RespuestaRechaza rests on RespuestaOK, AccionHecha and
 * AccionHechaConFila on RespuestaRechaza, and RepetirEnAgencia judges its repeat with AccionHecha.
 * ConectarBusqueda wires a page's box, timer and buttons so that the filter it is given runs once
 * typing pauses, or at once.
 */
#include "ApoyoCuentas.h"

#include <string>

#include "MsgBox.h"
#include "Texto.h"
#include "cInternet.h"
#include "modInicio.h"

bool RespuestaOK(const std::shared_ptr<Collection>& filas) {
  // A null or empty reply has no first row and so is not OK; "Res" is compared without case, so
  // "ok" also passes.
  const auto fila = PrimeraFila(filas);
  return fila && IgualesSinMayusculas(CStr(Columna(*fila, L"Res")), L"OK");
}

bool RespuestaRechaza(const std::shared_ptr<Collection>& filas) {
  const auto fila = PrimeraFila(filas);
  // No first row, or a first row without "Res", does not refuse, so AccionHecha then goes by the
  // call's success alone.
  return fila && fila->ContieneClave(L"Res") && !RespuestaOK(filas);
}

bool AccionHecha(bool consultada, const std::shared_ptr<Collection>& filas) {
  return consultada && !RespuestaRechaza(filas);
}

bool AccionHechaConFila(bool consultada, const std::shared_ptr<Collection>& filas) {
  return AccionHecha(consultada, filas) && PrimeraFila(filas) != nullptr;
}

bool RepetirEnAgencia(const std::shared_ptr<Collection>& respuesta, const std::wstring& accion,
                      const std::vector<Variant>& parametros) {
  const auto fila = PrimeraFila(respuesta);
  // No first row, or an "Externo" other than "SI" (case ignored), asks for no repeat and counts as
  // done.
  if (!fila || !IgualesSinMayusculas(CStr(Columna(*fila, L"Externo")), L"SI")) return true;
  std::shared_ptr<Collection> filas;
  // Without ClienteEmpresa the repeat counts as failed; with it, the agency's reply is judged like
  // any action's.
  return ClienteEmpresa && AccionHecha(ClienteEmpresa->Consultar(accion, filas, parametros), filas);
}

void AvisarRepeticionFallida(const std::wstring& hecho, const std::wstring& titulo) {
  MsgBox(hecho + L", pero no se pudo hacer el mismo cambio en el servidor de la agencia. Comuníquese con soporte.",
         vbExclamation, titulo);
}

int RolDeFila(const Collection& fila) {
  int32_t rol = 0;
  // When ColumnaEntera, given the bounds 0 and 99, does not give a role, the row gets
  // kRolIlegible.
  return ColumnaEntera(fila, L"Admin", rol, 0, 99) ? static_cast<int>(rol) : kRolIlegible;
}

void AvisarLista(const std::wstring& lista, bool leida, long omitidas) {
  if (!leida) {
    MsgBox(L"No se pudieron cargar " + lista + L". Intente nuevamente.", vbExclamation, L"Error de conexión");
    return;
  }
  // A list that was read with no skipped rows shows nothing.
  if (omitidas > 0)
    MsgBox(L"(" + std::to_wstring(omitidas) + L") filas de " + lista +
               L" llegaron incompletas o con un identificador no válido y no se muestran.",
           vbExclamation, L"Datos no válidos");
}

bool TieneSeparadores(const std::wstring& texto) { return texto.find_first_of(L"~|") != std::wstring::npos; }

void FiltrarGrilla(Grilla& grilla, const std::wstring& busqueda, long colDesde, long colHasta) {
  std::wstring buscado = Trim(busqueda);
  // An all-blank search counts as empty; like the filter below, this starts at row 1 and never
  // touches row 0.
  if (buscado.empty()) {
    for (long r = 1; r < grilla.Rows(); ++r) grilla.RowHidden(r, false);
    return;
  }
  while (buscado.find(L"  ") != std::wstring::npos) buscado = Replace(buscado, L"  ", L" ");
  const std::vector<std::wstring> palabras = Split(buscado, L" ");
  for (long r = 1; r < grilla.Rows(); ++r) {
    std::wstring texto;
    // Each column's text ends with a tab, so a word cannot match across the joint of two adjacent
    // columns.
    for (long c = colDesde; c <= colHasta; ++c) texto += grilla.TextoMostrado(r, c) + L"\t";
    bool oculta = false;
    for (const std::wstring& p : palabras) {
      // A row stays shown only when every word is found; the first missing word hides it.
      if (InStr(1, texto, p, vbTextCompare) == 0) {
        oculta = true;
        break;
      }
    }
    grilla.RowHidden(r, oculta);
  }
}

void ConectarBusqueda(TextBox& caja, Timer& pausa, Boton& limpiar, Boton& buscar, const std::function<void()>& filtrar) {
  // Restarting the timer on each change pushes its tick back, so a burst of keystrokes gives one
  // filter.
  caja.Change.Conectar([&pausa] {
    pausa.Enabled(false);
    DoEvents();
    pausa.Enabled(true);
  });
  // The timer stops itself so the filter runs once per pause; filtrar is copied into the handler
  // because the reference passed in need not outlive it.
  pausa.Tick.Conectar([&pausa, filtrar] {
    pausa.Enabled(false);
    filtrar();
  });
  // Emptying the box raises Change, so the usual pause then filters with an empty search and shows
  // every row.
  limpiar.Click.Conectar([&caja] { caja.Text(L""); });
  buscar.Click.Conectar(filtrar);
}

std::vector<Propiedad> EstiloLimpiar() {
  return {{L"Caption", std::wstring(L"\u00D7")}, {L"FontSize", 12.0f},         {L"BorderWidth", 0L},
          {L"BackColor", 0xFFFFFFL},             {L"ForeColor", 0x6B6B6BL},     {L"BackColorHover", 0xF3EEE9L},
          {L"BackColorPressed", 0xE6DDD3L}};
}
