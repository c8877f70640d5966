#include "ModuloDockProtocolo.h"

#include <string>

#include "Formularios.h"
#include "ModuloDock.h"
#include "Traza.h"
#include "frmLanzador.h"

void ProcesarMensajeModulo(HWND hWndOrigen, const COPYDATASTRUCT& cds) {
  if (cds.cbData < 2 || !cds.lpData) return;
  const std::wstring texto(static_cast<const wchar_t*>(cds.lpData), cds.cbData / 2 - 1);
  Traza({L"ProcesarMensajeModulo", std::to_wstring(reinterpret_cast<INT_PTR>(hWndOrigen)), texto});
}

void RevisarVentanasModulos() {
  bool cambio = false;
  for (RegModulo& m : Modulos) {
    if (!m.hWnd || IsWindow(m.hWnd)) continue;
    m.Listo = false;
    m.hWnd = nullptr;
    m.Insignia = 0;
    m.Progreso = 0;
    cambio = true;
  }
  if (cambio) Instancia<frmLanzador>().Redibujar();
}
