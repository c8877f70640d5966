/*
 * Handles the notification channel's text messages. Leer parses the JSON into a Dictionary, and
 * Texto reads members as text. WS_Mensaje chooses by "Tipo": it traces subscriptions and shows
 * channel toasts. It sends "upda" orders to Actualizar, which checks the id and the session before
 * asking RevisarAPP to check that module.
 */
#include "ModuloDockCanal.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "Dictionary.h"
#include "DockModulos.h"
#include "Err.h"
#include "Formularios.h"
#include "JSONConverter.h"
#include "Texto.h"
#include "Traza.h"
#include "frmNotificacion.h"
#include "modApps.h"
#include "modAppsModulo.h"

namespace {

std::shared_ptr<Dictionary> Leer(const std::wstring& texto) {
  // A parse error raised as ErrorVB gives nullptr, so the message is dropped.
  try {
    return Variant(JSONConverter::LeerJson(texto)).Como<Dictionary>();
  } catch (const ErrorVB&) {
    return nullptr;
  }
}

// A member as text: a missing member, null or an object gives an empty text.
std::wstring Texto(const Dictionary& dic, const wchar_t* clave) {
  if (!ExisteClave(dic, clave)) return L"";
  const Variant& valor = dic.Item(clave);
  if (valor.IsNull() || valor.IsEmpty() || valor.IsObject()) return L"";
  return CStr(valor);
}

void Actualizar(DockModulos& dock, const Dictionary& mensaje, const std::wstring& texto) {
  const double* id = ExisteClave(mensaje, L"id") ? mensaje.Item(L"id").Si<double>() : nullptr;
  // The id must be a whole number from 0 to 32767 that names a module item. Values such as 3.5, -1
  // or 40000 are traced and dropped.
  if (!id || *id != std::floor(*id) || *id < 0 || *id > INT16_MAX || !dock.ItemEsModulo(static_cast<int16_t>(*id))) {
    Traza({L"upda sin un módulo válido: " + texto});
    return;
  }
  // The old session's order, pushed while the session switches, names the old list's module.
  if (Formularios::CambiandoDeSesion()) {
    Traza({L"upda durante un cambio de usuario, se deja: " + texto});
    return;
  }
  RevisarAPP(dock, static_cast<int16_t>(*id));
}

}  // namespace

void WS_Mensaje(DockModulos& dock, const std::wstring& texto) {
  Traza({L"Mensaje: " + texto});
  const std::shared_ptr<Dictionary> mensaje = Leer(texto);
  // Text that does not parse is dropped after the trace above.
  if (!mensaje) return;
  const std::wstring tipo = Texto(*mensaje, L"Tipo");
  if (MismaPalabra(tipo, L"pong")) return;
  if (MismaPalabra(tipo, L"suscrito")) {
    // The topics are traced as JSON text; a missing member traces an empty text.
    const std::wstring temas = ExisteClave(*mensaje, L"temas") ? JSONConverter::EscribirJson(mensaje->Item(L"temas")) : L"";
    Traza({L"Suscrito a: " + temas});
    return;
  }
  if (MismaPalabra(tipo, L"noti")) {
    // The channel's notifications name no module: their "Ver" opens nothing.
    Instancia<frmNotificacion>().MostrarNotificacion(-1, Texto(*mensaje, L"titulo"), Texto(*mensaje, L"mensaje"), L"");
    return;
  }
  if (MismaPalabra(tipo, L"upda")) return Actualizar(dock, *mensaje, texto);
  Traza({L"Mensaje sin manejar: " + texto});
}
