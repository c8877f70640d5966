#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Boton.h"
#include "Collection.h"
#include "ColumnasRespuesta.h"
#include "Forms.h"
#include "Grilla.h"
#include "Variant.h"

// Helpers shared by the administration pages, their dialogs and the agency and user switch.

// The password a reset gives a user.
inline constexpr wchar_t kClavePorDefecto[] = L"80716";

// The first row's "Res" is "OK".
bool RespuestaOK(const std::shared_ptr<Collection>& filas);
// A reply that carries a "Res" other than "OK" refuses; one without "Res" does not.
bool RespuestaRechaza(const std::shared_ptr<Collection>& filas);
// An action whose reply the page does not read is done when the call succeeded (a table came
// back, empty or not) and the reply does not refuse.
bool AccionHecha(bool consultada, const std::shared_ptr<Collection>& filas);
// The same for an action that is done only when its reply holds at least one row.
bool AccionHechaConFila(bool consultada, const std::shared_ptr<Collection>& filas);

// A creation or deletion whose reply says "Externo" "SI" is repeated, as Accion with
// Parametros, on the agency's own gateway path (ClienteEmpresa). True when the reply asks for no
// repeat or the repeat was done.
bool RepetirEnAgencia(const std::shared_ptr<Collection>& respuesta, const std::wstring& accion,
                      const std::vector<Variant>& parametros);
// Tells that what Hecho says ("El grupo 40 se creó") stands on the program's gateway, but its
// repeat on the agency's own did not go through.
void AvisarRepeticionFallida(const std::wstring& hecho, const std::wstring& titulo);

// A listed user's role ("Admin"); a role that does not read counts as above every role, so
// that its row cannot be changed.
inline constexpr int kRolIlegible = INT16_MAX;
int RolDeFila(const Collection& fila);


// What a list that the user asked for could not show: the whole list (leida false), or
// `omitidas` of its rows (with a trace each where they are read). lista names it for the
// user, for example L"los textos".
void AvisarLista(const std::wstring& lista, bool leida, long omitidas);

// "~" and "|" separate the gateway's reply fields and rows: a name holding them would break
// every later reply that carries it.
bool TieneSeparadores(const std::wstring& texto);
inline constexpr wchar_t kSeparadoresNoPermitidos[] = L"El nombre no puede contener los caracteres ~ ni |";

// Shows every row whose text in columns colDesde to colHasta holds each blank-separated word
// of the search (case ignored) and hides the others; an empty search shows every row.
void FiltrarGrilla(Grilla& grilla, const std::wstring& busqueda, long colDesde, long colHasta);

// A page's search: each change of the box stops the pause timer, lets pending messages run
// and starts it again, so the filter runs once after the last keystroke; the clear button
// empties the box (the same cycle shows every row again), the search button filters at once.
void ConectarBusqueda(TextBox& caja, Timer& pausa, Boton& limpiar, Boton& buscar, const std::function<void()>& filtrar);

// The design of the small icon-only button that empties a search or name box.
std::vector<Propiedad> EstiloLimpiar();
