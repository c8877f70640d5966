#pragma once

#include <cstdint>

class Form;

// The launcher's own update: handed over to the installer copy "Instalador.exe" of the program
// folder at most once a day for each version, whatever becomes of the installer. Its memory is
// the user's (services/ActualizacionFallida), so it holds also when the installer could not
// start, ran as another Windows account or ended without a word; only the launcher running at
// that version ends it.

// The launcher is below version of its catalogue. Returns, and the sign-in goes on with the
// installed version, when that version failed today, when the installer started this run with
// its switch after an update that did not finish, when a hand-over to it earlier today did not
// come back (told once in a box), when the hand-over cannot be remembered, or when the installer
// cannot be started (told in a box that names why). Otherwise remembers the hand-over, starts the
// installer and ends the program, which the installer waits for. ventana, the sign-in, owns the
// boxes and the installer's prompt for administrator rights, so that they come to the front.
void EntregarAlInstalador(int32_t version, Form& ventana);

// The launcher is current at version of its catalogue: a hand-over to that version, or to an
// older one, came back.
void LanzadorAlDia(int32_t version);
