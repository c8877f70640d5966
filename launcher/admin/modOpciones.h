#pragma once

#include <windows.h>

#include <string>

class Form;

// Procedures shared by the administration windows: the placement of their dialogs and the
// reading of amounts typed with either decimal mark.

// Where a dialog of w x h pixels goes: position 0 centres it on the reference rectangle,
// 1 to 8 put it 10 pixels inside a corner or an edge's middle (top left, top right, bottom
// left, bottom right, top centre, bottom centre, left middle, right middle), any other value
// at (0, 0); then it is kept inside the work area, right of the dock.
POINT PosicionDialogo(int ancho, int alto, long posicion, const RECT& referencia, const RECT& trabajo, int anchoDock);

// Places a dialog over its owner (or over the chosen monitor's work area right of the dock,
// when there is no owner) and shows it modal; returns when it is hidden or unloaded.
void MostrarDialogo(Form& dialogo, long posicion, Form* propietario);

// The decimal separator of the user's default locale (or of a given one), one character.
std::wstring SeparadorDecimal(LCID locale = LOCALE_USER_DEFAULT);

// An amount typed with a point or a comma as its decimal mark, read in the user's default
// locale (or a given one); 0 when it reads as no number.
double TextoANumero(const std::wstring& texto, LCID locale = LOCALE_USER_DEFAULT);
