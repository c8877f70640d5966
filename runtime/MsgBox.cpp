/*
 * Sends every message box through Mostrar. A set guion answers first, and its answer stands unless
 * the box was held back. A held-back box gets the answer its cancel button, or its only button,
 * would give.
 */
#include "MsgBox.h"

#include <windows.h>

#include <utility>

#include "App.h"
#include "Traza.h"

namespace {

GuionMsgBox guionActual;
std::function<bool()> permiso;

long RespuestaSinCuadro(long botones) {
  // The low three bits hold the button set: vbYesNo | vbQuestion is 36, and 36 & 7 is 4, so the
  // answer is vbNo.
  switch (botones & 7) {
    case vbOKOnly:
      return vbOK;
    case vbAbortRetryIgnore:
      return vbAbort;
    case vbYesNo:
      return vbNo;
    default:
      return vbCancel;
  }
}

long Mostrar(const MensajeMostrado& m) {
  if (guionActual) {
    const long respuesta = guionActual(m);
    if (!m.oculto) return respuesta;
  }
  if (m.oculto) return RespuestaSinCuadro(m.botones);
  const std::wstring caption = m.titulo.empty() ? App::EXEName() : m.titulo;
  return MessageBoxW(GetActiveWindow(), m.texto.c_str(), caption.c_str(), static_cast<UINT>(m.botones));
}

}  // namespace

long MsgBox(const std::wstring& texto, long botones, const std::wstring& titulo) {
  // With no permission set, every box may show.
  const bool oculto = permiso && !permiso();
  if (oculto) Traza({L"MsgBox", L"No se muestra: su ventana se cerró", texto});
  return Mostrar(MensajeMostrado{texto, botones, titulo, oculto});
}

long MsgBoxSiempre(const std::wstring& texto, long botones, const std::wstring& titulo) {
  return Mostrar(MensajeMostrado{texto, botones, titulo});
}

GuionMsgBox EstablecerGuionMsgBox(GuionMsgBox guion) { return std::exchange(guionActual, std::move(guion)); }

void EstablecerPermisoMsgBox(std::function<bool()> permitido) { permiso = std::move(permitido); }
