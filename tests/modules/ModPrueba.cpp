// A small real work module for the dock tests, built in two versions (MODPRUEBA_VERSION).
//
// It reads the dock's arguments (/dock= /wx= /wy= /ww= /wh=), places its window in that
// rectangle and announces itself with "READY|QNV<own file name>" once its message loop runs
// (the shell that started it may wait until it is idle). It logs to
// "<own name>.log" beside itself, one UTF-8 line each:
//   VERSION <n>            at start
//   SIN RESPUESTA <text> <error>   a text the dock did not take within ten seconds
//   ARGS <command line>    at start
//   RECIBIDO <text>        every WM_COPYDATA text it receives
//   DOCKCLOSING            the registered message "DarUvir_DockClosing"
//   UNICA                  it became the single instance (order @unica)
//   TRASPASO <window>      it handed over to the single instance's window and ends
//   TRASPASO RECIBIDO      a later copy handed over to it: it announces itself to that copy's dock
//   FIN                    when it ends
// It closes on "CLOSE|" and "CLOSING|" (sending "CLOSING|" first) and one second after
// "DarUvir_DockClosing" (so that the dock's "CLOSING|" that follows still reaches it).
//
// Orders, from "/enviar=<text>" arguments (sent after READY) or from lines of the file
// "<own name>.ordenes" beside itself, or "<name>.ordenes" with the argument "/ordenes=<name>"
// (taken and deleted every 50 ms; write it under another name and rename it):
//   <text>                 sent to the dock as it is, wParam = own window
//   @anonimo <text>        sent with wParam 0
//   @colgar <ms>           the window stops answering for ms
//   @terco                 from now on ignores "CLOSE|", "CLOSING|" and "DarUvir_DockClosing"
//   @unica                 from now on a later copy of the same file hands its command line over
//                          to this one (WM_COPYDATA, dwData 2) and ends, as single-instance
//                          programs do; this one then announces itself again
//   @salir                 closes as if told to
// It ends by itself after five minutes.
//
// Published for the demo agency (tests/cloud/nube/demo.py), the program carries a card after
// its image: "nombre=<module>" and "version=<n>" lines in UTF-8, their length (4 bytes,
// little-endian) and "QNVDEMO1". With it the module is a demo: it fills the dock's rectangle,
// shows its name, its version and what the dock sent it, has a "Cerrar" button, logs
// "VERSION <n>" with the card's number and runs until it is closed or the dock closes.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef MODPRUEBA_VERSION
#define MODPRUEBA_VERSION 1
#endif

namespace {

constexpr UINT_PTR kTimerOrdenes = 1;
constexpr UINT_PTR kTimerCierre = 2;
constexpr UINT_PTR kTimerVida = 3;
// No test run leaves a module behind for longer than this.
constexpr UINT kVidaMaxima = 300000;
constexpr wchar_t kClase[] = L"QuenvaroModPrueba";
constexpr UINT kMsgAnunciar = WM_APP + 1;
constexpr UINT kMsgReanunciar = WM_APP + 2;
// dwData of the command line a later copy hands over.
constexpr ULONG_PTR kTraspaso = 2;
constexpr char kMarcaDemo[] = "QNVDEMO1";
constexpr DWORD kLargoMarca = 8;
constexpr DWORD kFichaMaxima = 4096;
constexpr int kIdCerrar = 100;

// What the demo shows; empty nombre outside the demo.
struct Demo {
  std::wstring nombre;
  std::wstring version;
  std::wstring sesion;  // the CMD text's session, in words
  std::wstring ultimo;  // the last text the dock sent
};

struct Estado {
  HWND dock = nullptr;
  HWND ventana = nullptr;
  RECT area{100, 100, 500, 400};
  std::wstring base;  // own path without ".exe"
  std::wstring ordenes;  // the orders file
  std::wstring clave;
  std::vector<std::wstring> pendientes;
  UINT msgDockClosing = 0;
  bool terco = false;
  bool unica = false;
  bool cerrando = false;
  Demo demo;
};

Estado g;

bool EsDemo() { return !g.demo.nombre.empty(); }

std::wstring DesdeUtf8(const std::string& bytes) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring texto(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(), n);
  return texto;
}

void Registrar(const std::wstring& linea) {
  const std::wstring texto = linea + L"\r\n";
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), static_cast<int>(texto.size()), utf8.data(), n, nullptr, nullptr);
  const std::wstring ruta = g.base + L".log";
  HANDLE h = INVALID_HANDLE_VALUE;
  // A test reading the log at that moment may hold it briefly.
  for (int intento = 0; intento < 50 && h == INVALID_HANDLE_VALUE; ++intento) {
    h = CreateFileW(ruta.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD escritos = 0;
  WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &escritos, nullptr);
  CloseHandle(h);
}

void Enviar(const std::wstring& texto, HWND remitente) {
  if (!g.dock) return;
  COPYDATASTRUCT cds{};
  cds.dwData = 1;
  cds.cbData = static_cast<DWORD>((texto.size() + 1) * sizeof(wchar_t));
  cds.lpData = const_cast<wchar_t*>(texto.c_str());
  DWORD_PTR resultado = 0;
  if (!SendMessageTimeoutW(g.dock, WM_COPYDATA, reinterpret_cast<WPARAM>(remitente), reinterpret_cast<LPARAM>(&cds),
                           SMTO_NORMAL, 10000, &resultado)) {
    Registrar(L"SIN RESPUESTA " + texto + L" " + std::to_wstring(GetLastError()));
  }
}

void Cerrar() {
  if (g.cerrando) return;
  g.cerrando = true;
  Enviar(L"CLOSING|", g.ventana);
  DestroyWindow(g.ventana);
}

// The single instance's window, written beside the program for later copies.
std::wstring RutaUnica() { return g.base + L".unica"; }

void HacerUnica() {
  const std::string numero = std::to_string(reinterpret_cast<UINT_PTR>(g.ventana));
  HANDLE h = CreateFileW(RutaUnica().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD escritos = 0;
  WriteFile(h, numero.data(), static_cast<DWORD>(numero.size()), &escritos, nullptr);
  CloseHandle(h);
  g.unica = true;
  Registrar(L"UNICA");
}

// A copy started while a single instance runs hands it the command line; true when it did.
bool Traspasar() {
  HANDLE h = CreateFileW(RutaUnica().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char texto[32] = "";
  DWORD leidos = 0;
  ReadFile(h, texto, sizeof texto - 1, &leidos, nullptr);
  CloseHandle(h);
  const HWND unica = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(texto, nullptr, 10)));
  wchar_t clase[64] = L"";
  if (!IsWindow(unica) || !GetClassNameW(unica, clase, 64) || std::wstring(clase) != kClase) return false;
  const std::wstring linea = GetCommandLineW();
  COPYDATASTRUCT cds{kTraspaso, static_cast<DWORD>((linea.size() + 1) * sizeof(wchar_t)), const_cast<wchar_t*>(linea.c_str())};
  DWORD_PTR resultado = 0;
  if (!SendMessageTimeoutW(unica, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 10000, &resultado)) {
    return false;
  }
  Registrar(L"TRASPASO " + std::to_wstring(reinterpret_cast<UINT_PTR>(unica)));
  return true;
}

void Orden(const std::wstring& linea) {
  if (linea.empty()) return;
  if (linea.starts_with(L"@anonimo ")) return Enviar(linea.substr(9), nullptr);
  if (linea.starts_with(L"@colgar ")) return Sleep(static_cast<DWORD>(_wtoi(linea.c_str() + 8)));
  if (linea == L"@terco") {
    g.terco = true;
    return;
  }
  if (linea == L"@unica") return HacerUnica();
  if (linea == L"@salir") return Cerrar();
  Enviar(linea, g.ventana);
}

void LeerOrdenes() {
  const std::wstring& ruta = g.ordenes;
  HANDLE h = CreateFileW(ruta.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string bytes(static_cast<size_t>(GetFileSize(h, nullptr)), '\0');
  DWORD leidos = 0;
  ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &leidos, nullptr);
  CloseHandle(h);
  DeleteFileW(ruta.c_str());
  bytes.resize(leidos);
  const std::wstring texto = DesdeUtf8(bytes);
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fin = texto.find(L'\n', inicio);
    if (fin == std::wstring::npos) fin = texto.size();
    std::wstring linea = texto.substr(inicio, fin - inicio);
    if (!linea.empty() && linea.back() == L'\r') linea.pop_back();
    Orden(linea);
    inicio = fin + 1;
  }
}

long long Numero(const std::wstring& arg, const wchar_t* prefijo) {
  const std::wstring p = prefijo;
  if (arg.size() <= p.size() || CompareStringOrdinal(arg.c_str(), static_cast<int>(p.size()), p.c_str(), -1, TRUE) != CSTR_EQUAL)
    return -1;
  return _wtoi64(arg.c_str() + p.size());
}

void LeerArgumentos(const std::wstring& linea) {
  int n = 0;
  LPWSTR* args = CommandLineToArgvW(linea.c_str(), &n);
  long long x = -1, y = -1, w = -1, h = -1;
  for (int i = 1; i < n; ++i) {
    const std::wstring a = args[i];
    if (const long long d = Numero(a, L"/dock="); d >= 0) g.dock = reinterpret_cast<HWND>(static_cast<INT_PTR>(d));
    if (const long long v = Numero(a, L"/wx="); v >= 0) x = v;
    if (const long long v = Numero(a, L"/wy="); v >= 0) y = v;
    if (const long long v = Numero(a, L"/ww="); v >= 0) w = v;
    if (const long long v = Numero(a, L"/wh="); v >= 0) h = v;
    if (a.starts_with(L"/enviar=")) g.pendientes.push_back(a.substr(8));
    if (a.starts_with(L"/ordenes=")) {
      g.ordenes = g.base.substr(0, g.base.find_last_of(L'\\') + 1) + a.substr(9) + L".ordenes";
    }
  }
  LocalFree(args);
  if (x >= 0 && y >= 0 && w > 0 && h > 0 && EsDemo()) {
    g.area = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + w), static_cast<LONG>(y + h)};
  } else if (x >= 0 && y >= 0 && w > 0 && h > 0) {
    // A module takes part of the free area, so its window is visible beside the dock.
    g.area = RECT{static_cast<LONG>(x + 20), static_cast<LONG>(y + 20), static_cast<LONG>(x + 20 + w / 2),
                  static_cast<LONG>(y + 20 + h / 2)};
  }
}

std::vector<std::wstring> Partes(const std::wstring& texto, wchar_t separador) {
  std::vector<std::wstring> partes;
  size_t inicio = 0;
  for (size_t fin = texto.find(separador); fin != std::wstring::npos; fin = texto.find(separador, inicio)) {
    partes.push_back(texto.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  partes.push_back(texto.substr(inicio));
  return partes;
}

// "CMD|<key>|0|<user>|<agency>|<user type>|<profile level>", as the demo tells it.
std::wstring Sesion(const std::wstring& cmd) {
  const std::vector<std::wstring> p = Partes(cmd, L'|');
  if (p.size() < 7) return L"incompleta: " + cmd;
  return L"usuario " + p[3] + L" · empresa " + p[4] + L" · tipo de usuario " + p[5] + L" · perfil " + p[6];
}

void MostrarRecibido(const std::wstring& texto) {
  g.demo.ultimo = texto;
  if (texto.starts_with(L"CMD|")) g.demo.sesion = Sesion(texto);
  InvalidateRect(g.ventana, nullptr, TRUE);
}

void Recibido(const COPYDATASTRUCT& cds) {
  if (!cds.lpData || cds.cbData < sizeof(wchar_t)) return;
  std::wstring texto(static_cast<const wchar_t*>(cds.lpData), cds.cbData / sizeof(wchar_t) - 1);
  if (cds.dwData == kTraspaso && g.unica) {
    Registrar(L"TRASPASO RECIBIDO");
    LeerArgumentos(texto);
    PostMessageW(g.ventana, kMsgReanunciar, 0, 0);
    return;
  }
  Registrar(L"RECIBIDO " + texto);
  if (EsDemo()) MostrarRecibido(texto);
  if (g.terco) return;
  if (texto.starts_with(L"CLOSE|") || texto.starts_with(L"CLOSING|")) PostMessageW(g.ventana, WM_CLOSE, 0, 0);
}

class Fuente {
 public:
  Fuente(int alto, int peso)
      : h_(CreateFontW(-alto, 0, 0, 0, peso, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI")) {}
  ~Fuente() { DeleteObject(h_); }
  Fuente(const Fuente&) = delete;
  Fuente& operator=(const Fuente&) = delete;
  HFONT get() const { return h_; }

 private:
  HFONT h_;
};

// Writes a line at y in the given font and colour; returns the y below it.
int Linea(HDC dc, const std::wstring& texto, const Fuente& fuente, COLORREF color, int x, int y, int ancho) {
  const HGDIOBJ anterior = SelectObject(dc, fuente.get());
  SetTextColor(dc, color);
  RECT r{x, y, x + ancho, y};
  DrawTextW(dc, texto.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  r.right = x + ancho;
  DrawTextW(dc, texto.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, anterior);
  return r.bottom;
}

void PintarDemo(HDC dc, const RECT& rc) {
  const HBRUSH fondo = CreateSolidBrush(RGB(246, 248, 252));
  FillRect(dc, &rc, fondo);
  DeleteObject(fondo);
  const RECT banda{rc.left, rc.top, rc.right, rc.top + 96};
  const HBRUSH azul = CreateSolidBrush(RGB(31, 111, 235));
  FillRect(dc, &banda, azul);
  DeleteObject(azul);
  SetBkMode(dc, TRANSPARENT);
  const Fuente titulo(30, FW_BOLD), subtitulo(16, FW_NORMAL), rotulo(15, FW_BOLD), texto(15, FW_NORMAL);
  const int x = 24, ancho = rc.right - 2 * x;
  Linea(dc, g.demo.nombre, titulo, RGB(255, 255, 255), x, 16, ancho);
  Linea(dc, L"Módulo de demostración de Quenvaro · versión " + g.demo.version, subtitulo, RGB(225, 235, 255), x, 58,
        ancho);
  const COLORREF oscuro = RGB(30, 30, 40), gris = RGB(90, 90, 110);
  int y = 120;
  y = Linea(dc, L"Sesión que envió el dock", rotulo, oscuro, x, y, ancho) + 4;
  y = Linea(dc, g.demo.sesion.empty() ? L"Esperando la sesión del dock…" : g.demo.sesion, texto, gris, x, y, ancho) +
      18;
  y = Linea(dc, L"Último mensaje del dock", rotulo, oscuro, x, y, ancho) + 4;
  y = Linea(dc, g.demo.ultimo.empty() ? L"(ninguno todavía)" : g.demo.ultimo, texto, gris, x, y, ancho) + 18;
  Linea(dc, L"Este módulo sigue abierto hasta que lo cierre o se cierre el dock.", texto, gris, x, y, ancho);
}

void PintarPrueba(HDC dc, RECT rc) {
  HBRUSH fondo = CreateSolidBrush(MODPRUEBA_VERSION == 1 ? RGB(230, 240, 255) : RGB(230, 255, 235));
  FillRect(dc, &rc, fondo);
  DeleteObject(fondo);
  SetBkMode(dc, TRANSPARENT);
  const std::wstring texto = L"Módulo de prueba v" + std::to_wstring(MODPRUEBA_VERSION);
  DrawTextW(dc, texto.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Pintar(HWND ventana) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(ventana, &ps);
  RECT rc;
  GetClientRect(ventana, &rc);
  if (EsDemo()) {
    PintarDemo(dc, rc);
  } else {
    PintarPrueba(dc, rc);
  }
  EndPaint(ventana, &ps);
}

LRESULT CALLBACK Procedimiento(HWND ventana, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != 0 && msg == g.msgDockClosing) {
    Registrar(L"DOCKCLOSING");
    if (!g.terco) SetTimer(ventana, kTimerCierre, 1000, nullptr);
    return 0;
  }
  switch (msg) {
    case kMsgAnunciar:
      Enviar(L"READY|" + g.clave, g.ventana);
      for (const std::wstring& texto : g.pendientes) Orden(texto);
      return 0;
    case kMsgReanunciar:
      Enviar(L"READY|" + g.clave, g.ventana);
      return 0;
    case WM_COPYDATA:
      Recibido(*reinterpret_cast<const COPYDATASTRUCT*>(lp));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wp) == kIdCerrar) Cerrar();
      return 0;
    case WM_SIZE:
      if (HWND boton = GetDlgItem(ventana, kIdCerrar)) {
        SetWindowPos(boton, nullptr, LOWORD(lp) - 124, HIWORD(lp) - 52, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      return 0;
    case WM_TIMER:
      if (wp == kTimerOrdenes) LeerOrdenes();
      if (wp == kTimerCierre || wp == kTimerVida) Cerrar();
      return 0;
    case WM_CLOSE:
      Cerrar();
      return 0;
    case WM_PAINT:
      Pintar(ventana);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(ventana, msg, wp, lp);
  }
}

void LeerNombre() {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, ruta, MAX_PATH);
  std::wstring propia(ruta, n);
  const size_t punto = propia.find_last_of(L'.');
  g.base = punto == std::wstring::npos ? propia : propia.substr(0, punto);
  const size_t barra = g.base.find_last_of(L'\\');
  g.clave = L"QNV" + g.base.substr(barra == std::wstring::npos ? 0 : barra + 1);
  g.ordenes = g.base + L".ordenes";
}

// The demo card after the program's image, when the demo publication put one there.
void LeerFichaDemo() {
  wchar_t ruta[MAX_PATH];
  GetModuleFileNameW(nullptr, ruta, MAX_PATH);
  HANDLE h = CreateFileW(ruta, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER tam{};
  GetFileSizeEx(h, &tam);
  char cola[4 + kLargoMarca] = {};
  DWORD leidos = 0;
  LARGE_INTEGER pos{};
  pos.QuadPart = tam.QuadPart - static_cast<LONGLONG>(sizeof cola);
  std::string ficha;
  if (pos.QuadPart > 0 && SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) &&
      ReadFile(h, cola, sizeof cola, &leidos, nullptr) && leidos == sizeof cola &&
      std::string(cola + 4, kLargoMarca) == kMarcaDemo) {
    uint32_t largo = 0;
    CopyMemory(&largo, cola, 4);
    pos.QuadPart -= largo;
    if (largo <= kFichaMaxima && pos.QuadPart > 0 && SetFilePointerEx(h, pos, nullptr, FILE_BEGIN)) {
      ficha.resize(largo);
      if (!ReadFile(h, ficha.data(), largo, &leidos, nullptr) || leidos != largo) ficha.clear();
    }
  }
  CloseHandle(h);
  for (const std::wstring& linea : Partes(DesdeUtf8(ficha), L'\n')) {
    if (linea.starts_with(L"nombre=")) g.demo.nombre = linea.substr(7);
    if (linea.starts_with(L"version=")) g.demo.version = linea.substr(8);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, PWSTR, int) {
  LeerNombre();
  LeerFichaDemo();
  LeerArgumentos(GetCommandLineW());
  Registrar(L"VERSION " + (EsDemo() ? g.demo.version : std::to_wstring(MODPRUEBA_VERSION)));
  Registrar(L"ARGS " + std::wstring(GetCommandLineW()));
  if (Traspasar()) {
    Registrar(L"FIN");
    return 0;
  }
  g.msgDockClosing = RegisterWindowMessageW(L"DarUvir_DockClosing");

  WNDCLASSW clase{};
  clase.lpfnWndProc = Procedimiento;
  clase.hInstance = instancia;
  clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  clase.lpszClassName = kClase;
  RegisterClassW(&clase);
  const std::wstring titulo = EsDemo() ? g.demo.nombre + L" — versión " + g.demo.version
                                       : L"Módulo de prueba v" + std::to_wstring(MODPRUEBA_VERSION);
  g.ventana = CreateWindowExW(0, kClase, titulo.c_str(), WS_OVERLAPPEDWINDOW, g.area.left, g.area.top,
                              g.area.right - g.area.left, g.area.bottom - g.area.top, nullptr, nullptr, instancia, nullptr);
  if (EsDemo()) {
    RECT rc;
    GetClientRect(g.ventana, &rc);
    CreateWindowExW(0, L"BUTTON", L"Cerrar", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rc.right - 124, rc.bottom - 52, 100, 32,
                    g.ventana, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdCerrar)), instancia, nullptr);
  }
  ShowWindow(g.ventana, SW_SHOWNOACTIVATE);
  UpdateWindow(g.ventana);

  // Announced from the message loop: whoever started this program may wait until it is idle.
  PostMessageW(g.ventana, kMsgAnunciar, 0, 0);
  SetTimer(g.ventana, kTimerOrdenes, 50, nullptr);
  // A demo runs as long as a real module would.
  if (!EsDemo()) SetTimer(g.ventana, kTimerVida, kVidaMaxima, nullptr);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (g.unica) DeleteFileW(RutaUnica().c_str());
  Registrar(L"FIN");
  return 0;
}
