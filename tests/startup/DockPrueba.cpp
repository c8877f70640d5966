/*
 * Builds a real but unshown popup window for the test dock and turns what modules send it into
 * DockPrueba's recorded fields. The constructor registers the class and stores this in the
 * window's user data. Procedimiento reads it back for each WM_COPYDATA, keeps the text in
 * recibidos and passes the message, with the dock, to ProcesarMensajeModulo. The destructor ends
 * any ModPrueba.exe of the folder and waits for it. The free helpers read the module's log beside
 * it and wait, with messages pumped, for a line to appear or for ModPrueba.exe to go.
 */
#include "DockPrueba.h"

#include <algorithm>
#include <utility>

#include "CarpetaTemporal.h"
#include "EsperaFallida.h"
#include "ModuloDockProtocolo.h"
#include "PruebaVentanas.h"
#include "Texto.h"
#include "modApps.h"

namespace {

constexpr wchar_t kClase[] = L"QuenvaroDockPrueba";

}  // namespace

DockPrueba::DockPrueba(int32_t id, std::wstring carpeta)
    : ruta(carpeta + L"\\ModPrueba.exe"), id_(id), carpeta_(std::move(carpeta)) {
  WNDCLASSW clase{};
  clase.lpfnWndProc = Procedimiento;
  clase.hInstance = GetModuleHandleW(nullptr);
  clase.lpszClassName = kClase;
  // A second DockPrueba finds the class already registered; that failed registration is ignored,
  // and the window is still created from the existing class.
  RegisterClassW(&clase);
  ventana_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClase, L"Dock de prueba", WS_POPUP, 0, 0, 48, 600, nullptr, nullptr,
                             clase.hInstance, nullptr);
  // Procedimiento finds the object through this user data; messages sent before this line, such as
  // WM_CREATE, see null and go to DefWindowProcW.
  SetWindowLongPtrW(ventana_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

DockPrueba::~DockPrueba() {
  // The window goes first so no module message reaches an object being torn down; then the
  // folder's ModPrueba.exe is ended and awaited up to 5 s.
  DestroyWindow(ventana_);
  MatarProceso(L"ModPrueba.exe", carpeta_);
  EsperarSinModPrueba(5000);
}

void DockPrueba::ProgramaNuevo(int16_t, int16_t, const std::wstring& nuevaRuta, const std::wstring& nuevaClave,
                               HICON icono) {
  // Each new program resets window and readiness, so the next start is awaited afresh; the icon is
  // only noted as present, then destroyed here.
  ruta = nuevaRuta;
  clave = nuevaClave;
  hWnd = nullptr;
  listo = false;
  tieneIcono = icono != nullptr;
  if (icono) DestroyIcon(icono);
  ++programasNuevos;
}

std::wstring DockPrueba::ArgumentosDock() const {
  // The handle goes as a decimal number, e.g. handle 0x1234 gives "/dock=4660"; /wx=48 places the
  // module just right of the 48-pixel-wide dock window.
  return L"/dock=" + std::to_wstring(reinterpret_cast<UINT_PTR>(ventana_)) + L" /wx=48 /wy=0 /ww=752 /wh=600";
}

bool DockPrueba::EsperarListo(DWORD milisegundos) {
  // listo turns true through Anunciar; messages are pumped so WM_COPYDATA can reach this window
  // during the wait.
  return PruebaVentanas::BombearHasta([this] { return listo; }, milisegundos);
}

LRESULT CALLBACK DockPrueba::Procedimiento(HWND ventana, UINT msg, WPARAM wp, LPARAM lp) {
  auto* dock = reinterpret_cast<DockPrueba*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  if (msg == WM_COPYDATA && dock) {
    const auto& cds = *reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (cds.lpData && cds.cbData >= 2) {
      // cbData counts bytes with the closing wide null: "ping" arrives as 10 bytes, and 10 / 2 - 1
      // gives 4 characters; 2 bytes give an empty text.
      dock->recibidos.emplace_back(static_cast<const wchar_t*>(cds.lpData), cds.cbData / 2 - 1);
    }
    ProcesarMensajeModulo(*dock, reinterpret_cast<HWND>(wp), cds);
    // Returning 1 tells the sender that the message was handled.
    return 1;
  }
  return DefWindowProcW(ventana, msg, wp, lp);
}

void DockPrueba::ProcesoIniciado(const std::wstring&, HANDLE h) {
  // Only the id is kept; the handle is closed at once. GetProcessId gives 0 on failure, which
  // ProcesoDelModulo never matches.
  procesos.push_back(GetProcessId(h));
  CloseHandle(h);
}

bool DockPrueba::ProcesoDelModulo(int16_t, DWORD pid) const {
  return pid != 0 && std::find(procesos.begin(), procesos.end(), pid) != procesos.end();
}

void DockPrueba::Olvidar(int16_t) {
  hWnd = nullptr;
  listo = false;
  // Forgets the module's window, readiness and badge, but keeps ruta, clave and the counters.
  insignia = 0;
}

std::wstring LogModPrueba(const std::wstring& carpeta, const std::wstring& modulo) {
  const std::wstring ruta = carpeta + L"\\" + modulo + L".log";
  // A log not yet written reads as empty, so a wait can poll before the module starts it.
  if (!ExisteRuta(ruta)) return L"";
  const std::vector<char> bytes = LeerArchivo(ruta);
  return Utf8ATexto(std::string_view(bytes.data(), bytes.size()));
}

bool EsperarEnLog(const std::wstring& carpeta, const std::wstring& linea, DWORD milisegundos,
                  const std::wstring& modulo) {
  // A match needs linea followed by CRLF anywhere, so "listo" is found in "listo\r\n" and also in
  // "no listo\r\n".
  const auto escrita = [&] { return LogModPrueba(carpeta, modulo).find(linea + L"\r\n") != std::wstring::npos; };
  // Asked at once, whether it is there: a question, not a wait.
  if (milisegundos == 0) return escrita();
  return EsperarOContar(escrita, "the line \"" + TextoAUtf8(linea) + "\" in " + TextoAUtf8(modulo) + ".log of " +
                                     TextoAUtf8(carpeta),
                        milisegundos);
}

bool EsperarSinModPrueba(DWORD milisegundos) {
  // The check is by process name alone, so a ModPrueba.exe of any folder keeps this waiting.
  return PruebaVentanas::BombearHasta([] { return !ProcesoCorriendo(L"ModPrueba.exe"); }, milisegundos);
}
