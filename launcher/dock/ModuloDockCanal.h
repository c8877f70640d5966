#pragma once

#include <string>

class DockModulos;

// ModuloDock: the notification channel's messages, JSON objects chosen by "Tipo": "pong"
// (nothing), "suscrito" (traced), "noti" (a toast with "titulo" and "mensaje") and "upda" (a
// check of the work module whose dock item "id" names). Anything else is traced and dropped.
void WS_Mensaje(DockModulos& dock, const std::wstring& texto);
