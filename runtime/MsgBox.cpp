#include "MsgBox.h"

#include <windows.h>

#include <utility>

#include "App.h"
#include "Traza.h"

namespace {

GuionMsgBox guionActual;
std::function<bool()> permiso;

long RespuestaSinCuadro(long botones) {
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

}  // namespace

long MsgBox(const std::wstring& texto, long botones, const std::wstring& titulo) {
  if (permiso && !permiso()) {
    Traza({L"MsgBox", L"No se muestra: su ventana se cerró", texto});
    return RespuestaSinCuadro(botones);
  }
  if (guionActual) return guionActual(MensajeMostrado{texto, botones, titulo});
  const std::wstring caption = titulo.empty() ? App::EXEName() : titulo;
  return MessageBoxW(GetActiveWindow(), texto.c_str(), caption.c_str(), static_cast<UINT>(botones));
}

GuionMsgBox EstablecerGuionMsgBox(GuionMsgBox guion) { return std::exchange(guionActual, std::move(guion)); }

void EstablecerPermisoMsgBox(std::function<bool()> permitido) { permiso = std::move(permitido); }
