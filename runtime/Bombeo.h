#pragma once

// Message pumping for code below the forms layer (services): the forms layer sets DoEvents as
// the pump when it starts, so there is one pump and it keeps WM_QUIT for the program's loop.
// Without the forms layer there are no windows of ours and nothing runs.
using Bombeo = int (*)();

void EstablecerBombeo(Bombeo bombeo);

// Lets the window messages that queued up run through the pump that is set.
void DejarCorrerMensajes();
