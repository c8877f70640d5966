/*
 * Drives a copy of the built Quenvaro.exe in a temporary folder from outside. Preparar copies the
 * program and its DLLs there, points the cloud settings at the local cloud and writes a database
 * with the launcher's files, the user and the remembered password; Iniciar then starts that copy
 * with its trace beside it, or Adoptar takes over one already showing its sign-in window. Entrar
 * and EsperarDock find the sign-in window and the dock among the process's visible top-level
 * windows; dock_ must be set before any item, tool or menu click, whose points come from fixed row
 * heights.
 */
#include "Quenvaro.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "App.h"
#include "BaseConfig.h"
#include "CanalLocal.h"
#include "ClaveRecordada.h"
#include "DockPrueba.h"
#include "Entorno.h"
#include "EsperaFallida.h"
#include "HostsNube.h"
#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "modApps.h"

namespace {

// The dock's rows at 96 DPI: the logo area with its gap, a group header, then items.
constexpr int kAltoLogo = 46;
// Item i of group g starts at 46 + (g + 1) * 18 + i * 44 pixels from the dock's top.
constexpr int kAltoCabecera = 18;
constexpr int kAltoItem = 44;
constexpr int kAltoPie = 44;

struct Busqueda {
  DWORD pid;
  std::vector<HWND> ventanas;
};

BOOL CALLBACK Juntar(HWND ventana, LPARAM dato) {
  auto* b = reinterpret_cast<Busqueda*>(dato);
  DWORD pid = 0;
  GetWindowThreadProcessId(ventana, &pid);
  // EnumWindows visits top-level windows only, so children never enter the list.
  if (pid == b->pid && IsWindowVisible(ventana)) b->ventanas.push_back(ventana);
  return TRUE;
}

std::vector<HWND> Ventanas(DWORD pid) {
  Busqueda b{pid, {}};
  EnumWindows(&Juntar, reinterpret_cast<LPARAM>(&b));
  return b.ventanas;
}

std::wstring Clase(HWND ventana) {
  // Names longer than 63 characters are cut short; the names compared here are shorter.
  wchar_t texto[64] = L"";
  GetClassNameW(ventana, texto, 64);
  return texto;
}

std::wstring Titulo(HWND ventana) {
  wchar_t texto[128] = L"";
  GetWindowTextW(ventana, texto, 128);
  return texto;
}

}  // namespace

Quenvaro::Quenvaro(const std::wstring& dentroDe) : carpeta_(dentroDe) {}

Quenvaro::~Quenvaro() {
  // The trace Iniciar named goes with its folder; one the test named stays for what follows.
  if (Environ(L"QUENVARO_TRAZA") == carpeta_ / L"traza.txt") SetEnvironmentVariableW(L"QUENVARO_TRAZA", nullptr);
  // The dock is an application bar of the whole display: it leaves the shell's list before its
  // process is ended, so that the next dock finds the edge free. Any window of the process may
  // be one, also a dock this object never saw (a sign-in that went on without it).
  if (info_.dwProcessId) {
    // ABM_REMOVE is sent for every visible window of the process, since which one is the bar is
    // not known here.
    for (HWND v : Ventanas(info_.dwProcessId)) {
      APPBARDATA barra{};
      barra.cbSize = sizeof barra;
      barra.hWnd = v;
      SHAppBarMessage(ABM_REMOVE, &barra);
    }
  }
  if (info_.hProcess) {
    TerminateProcess(info_.hProcess, 0);
    // Up to 5 s for the process to end before its handles are closed.
    WaitForSingleObject(info_.hProcess, 5000);
  }
  Soltar();
  MatarProceso(L"ModPrueba.exe", Carpeta());
  EsperarSinModPrueba(5000);
}

void Quenvaro::Soltar() {
  if (info_.hProcess) CloseHandle(info_.hProcess);
  if (info_.hThread) CloseHandle(info_.hThread);
  // Soltar closes handles without ending the process, so Adoptar releases a previous process
  // alive; the destructor then ends only the adopted one.
  info_ = PROCESS_INFORMATION{};
  login_ = nullptr;
  dock_ = nullptr;
}

bool Quenvaro::Adoptar(const std::wstring& carpeta, DWORD milisegundos) {
  Soltar();
  adoptada_ = carpeta;
  SeguirTraza(carpeta + L"\\traza.txt");
  HWND login = nullptr;
  Esperar([&] {
    // FindWindowW searches every process by title; the process is taken from the window found.
    login = FindWindowW(nullptr, L"Iniciar sesión en Quenvaro");
    return login && IsWindowVisible(login);
  }, milisegundos, "the sign-in window of the started copy");
  if (!login) return false;
  GetWindowThreadProcessId(login, &info_.dwProcessId);
  // Just the rights needed to wait for the process and end it; hThread stays null.
  info_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               info_.dwProcessId);
  return info_.hProcess != nullptr;
}

void Quenvaro::Preparar(const std::wstring& usuario, const std::wstring& clave) {
  for (const wchar_t* archivo : {L"Quenvaro.exe", L"base.dll", L"7zdec.dll", L"virtual.dll"}) {
    // FALSE lets each copy overwrite one left by an earlier run.
    CopyFileW((App::Path() + L"\\" + archivo).c_str(), (carpeta_ / archivo).c_str(), FALSE);
  }
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kPasarela.clave, NubeLocal::kPasarela);
  SaveSetting(HostsNube::kAplicacion, HostsNube::kSeccion, HostsNube::kActualizaciones.clave,
              NubeLocal::kActualizaciones);
  CanalLocal::ApuntarHost();
  AbrirBaseConfig(carpeta_.Ruta());
  RegistrarLanzador(carpeta_.Ruta());
  GuardarConfig(0, Variant(usuario));
  GuardarConfig(2, Variant(1));
  GuardarClaveRecordada(clave);
  BaseConfig->Cerrar();
}

void Quenvaro::RegistrarLanzador(const std::wstring& carpeta) {
  for (const auto& [id, nombre, version] :
       {std::tuple{1, L"Quenvaro.exe", NubeLocal::kVersionPrograma},
        std::tuple{NubeLocal::kIdVirtual, L"virtual.dll", NubeLocal::kVersionVirtual}}) {
    const std::wstring archivo = carpeta + L"\\" + nombre;
    BaseConfig->EjecutarInsercion(
        L"INSERT OR REPLACE INTO Apps (ID_App,Nombre,Version,Tam,Sha) VALUES (?,?,?,?,?);",
        Arreglo({Variant(id), Variant(nombre), Variant(version),
                 Variant(static_cast<int32_t>(LeerArchivo(archivo).size())), Variant(CalcularSHA256(archivo))}));
  }
}

// Starts the copy that Preparar put in the folder, so Preparar must come first.
bool Quenvaro::Iniciar() {
  // The program's trace goes beside it, for the test's messages.
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", (carpeta_ / L"traza.txt").c_str());
  SeguirTraza(carpeta_ / L"traza.txt");
  // Quoted so a folder with spaces stays one program path.
  std::wstring linea = L"\"" + (carpeta_ / L"Quenvaro.exe") + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  // No handles are inherited, and the working folder is the copy's folder.
  return CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, carpeta_.Ruta().c_str(), &inicio,
                        &info_);
}

bool Quenvaro::Esperar(const std::function<bool()>& condicion, DWORD milisegundos, const char* que) const {
  // The failure names the wait, e.g. "the dock of Quenvaro.exe".
  return EsperarOContar(condicion, std::string(que) + " of Quenvaro.exe", milisegundos);
}

bool Quenvaro::CajasDeEntrada(HWND login, HWND& usuario, HWND& clave) {
  usuario = FindWindowExW(login, nullptr, L"Edit", nullptr);
  // The second Edit is searched after the first; fewer than two boxes give false.
  clave = usuario ? FindWindowExW(login, usuario, L"Edit", nullptr) : nullptr;
  if (!clave) return false;
  RECT a, b;
  GetWindowRect(usuario, &a);
  GetWindowRect(clave, &b);
  // The upper box is the user's: with a.top 120 and b.top 80 they are swapped.
  if (a.top > b.top) std::swap(usuario, clave);
  return true;
}

bool Quenvaro::Entrar(const std::wstring& usuario, const std::wstring& clave) {
  HWND login = nullptr;
  Esperar([&] {
    for (HWND v : Ventanas(Pid())) {
      // When several windows match, the last one found is kept.
      if (Titulo(v) == L"Iniciar sesión en Quenvaro") login = v;
    }
    return login != nullptr;
  }, PlazoDeEspera(), "the sign-in window");
  login_ = login;
  if (!login) return false;
  // An empty usuario leaves the boxes as they are, so Enter signs in with what they already hold.
  if (!usuario.empty()) {
    HWND cajaUsuario = nullptr, cajaClave = nullptr;
    if (!CajasDeEntrada(login, cajaUsuario, cajaClave)) return false;
    SendMessageW(cajaUsuario, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(usuario.c_str()));
    SendMessageW(cajaClave, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(clave.c_str()));
    PruebaVentanas::GuardarCaptura(login, L"camino_inicio_de_sesion");
  }
  PostMessageW(login, WM_KEYDOWN, VK_RETURN, 0);
  return true;
}

bool Quenvaro::IniciarSesion(const std::wstring& usuario, const std::wstring& clave) {
  return Entrar(usuario, clave) && EsperarFinDelInicio();
}

bool Quenvaro::EsperarFinDelInicio() {
  // The dock is awaited first, then the sign-in window's end; a failed Entrar leaves login_ null,
  // which counts as gone.
  return EsperarDock(PlazoDeEspera()) &&
         Esperar([&] { return !IsWindow(login_); }, PlazoDeEspera(), "the end of the sign-in");
}

bool Quenvaro::EsperarDock(DWORD milisegundos) {
  return Esperar([&] {
    for (HWND v : Ventanas(Pid())) {
      RECT r;
      GetWindowRect(v, &r);
      // A 48-wide, 600-tall window of such a class is taken as the dock.
      if (Clase(v).starts_with(L"QuenvaroVentana") && r.right - r.left < 200 && r.bottom - r.top > 300) dock_ = v;
    }
    return dock_ != nullptr;
  }, milisegundos, "the dock");
}

bool Quenvaro::EsperarCanal(DWORD milisegundos) {
  const std::wstring ruta = Carpeta() + L"\\traza.txt";
  return Esperar([&] {
    if (!ExisteRuta(ruta)) return false;
    const std::vector<char> traza = LeerArchivo(ruta);
    // The trace's raw bytes are searched for the channel's JSON answer.
    return std::string(traza.begin(), traza.end()).find("{\"Tipo\":\"pong\"}") != std::string::npos;
  }, milisegundos, "the channel's first answer");
}

RECT Quenvaro::RectanguloDeItem(int item, int grupo) const {
  RECT r;
  GetClientRect(dock_, &r);
  // Item 1 of group 0 starts at 46 + 18 + 44 = 108, so its row spans 108 to 152 and its point sits
  // at 130.
  const int tope = kAltoLogo + (grupo + 1) * kAltoCabecera + item * kAltoItem;
  return RECT{0, tope, r.right, tope + kAltoItem};
}

POINT Quenvaro::PuntoDeItem(int item, int grupo) const {
  const RECT r = RectanguloDeItem(item, grupo);
  return POINT{r.right / 2, (r.top + r.bottom) / 2};
}

void Quenvaro::Apuntar(int item, int grupo) {
  POINT p = PuntoDeItem(item, grupo);
  POINT pantalla = p;
  ClientToScreen(dock_, &pantalla);
  // The real cursor moves as well as the posted move, so hovering sees the pointer on the item.
  SetCursorPos(pantalla.x, pantalla.y);
  PostMessageW(dock_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
}

HWND Quenvaro::EsperarTarjeta(int item) {
  HWND tarjeta = nullptr;
  // Each try points at the item again and allows 500 ms for the card to show.
  Esperar([&] {
    Apuntar(item);
    PruebaVentanas::BombearHasta([&] {
      // The card is known by its exact width of 208 pixels; Ventana never returns the dock.
      tarjeta = Ventana([](const RECT& r) { return r.right - r.left == 208; });
      return tarjeta != nullptr;
    }, 500);
    return tarjeta != nullptr;
  }, PlazoDeEspera(), "the item's card");
  return tarjeta;
}

void Quenvaro::Pulsar(int item, int grupo) {
  const POINT p = PuntoDeItem(item, grupo);
  PostMessageW(dock_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageW(dock_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void Quenvaro::PulsarHerramienta(int item, int cantidad) {
  RECT r;
  GetClientRect(dock_, &r);
  // The tools block sits above the bottom strip: a header plus cantidad items. With bottom 600 and
  // 4 tools, tope is 600 - 44 - 194 = 362, and tool 2 is clicked at y 362 + 18 + 88 + 22 = 490.
  const int tope = r.bottom - kAltoPie - (kAltoCabecera + cantidad * kAltoItem);
  const LPARAM p = MAKELPARAM(r.right / 2, tope + kAltoCabecera + item * kAltoItem + kAltoItem / 2);
  PostMessageW(dock_, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(dock_, WM_LBUTTONUP, 0, p);
}

void Quenvaro::PulsarPie() {
  RECT r;
  GetClientRect(dock_, &r);
  // The middle of the bottom strip: with bottom 600, y 578.
  const LPARAM p = MAKELPARAM(r.right / 2, r.bottom - kAltoPie / 2);
  PostMessageW(dock_, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(dock_, WM_LBUTTONUP, 0, p);
}

namespace {

struct BusquedaHijo {
  HWND padre;
  POINT esquina;
  HWND hallado;
};

BOOL CALLBACK HijoEnEsquina(HWND h, LPARAM dato) {
  auto* b = reinterpret_cast<BusquedaHijo*>(dato);
  RECT r;
  GetWindowRect(h, &r);
  // The child's screen rectangle is mapped into the parent's client area, both corners at once.
  MapWindowPoints(nullptr, b->padre, reinterpret_cast<POINT*>(&r), 2);
  // A corner within 2 pixels matches; the first visible match ends the search.
  if (!IsWindowVisible(h) || std::abs(r.left - b->esquina.x) > 2 || std::abs(r.top - b->esquina.y) > 2) return TRUE;
  b->hallado = h;
  return FALSE;
}

}  // namespace

HWND Quenvaro::HijoEn(HWND ventana, int x, int y) {
  BusquedaHijo b{ventana, {x, y}, nullptr};
  EnumChildWindows(ventana, &HijoEnEsquina, reinterpret_cast<LPARAM>(&b));
  return b.hallado;
}

void Quenvaro::ClicEnMedio(HWND ventana) {
  RECT r;
  GetClientRect(ventana, &r);
  const LPARAM p = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(ventana, WM_LBUTTONDOWN, MK_LBUTTON, p);
  PostMessageW(ventana, WM_LBUTTONUP, 0, p);
}

// A toast counts as settled once its window is no longer layered.
bool Quenvaro::ToastEnSuSitio(HWND toast) { return (GetWindowLongPtrW(toast, GWL_EXSTYLE) & WS_EX_LAYERED) == 0; }

void Quenvaro::AbrirMenu() {
  // The menu opens from a right click on the first item of the first group.
  const POINT p = PuntoDeItem(0, 0);
  PostMessageW(dock_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageW(dock_, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  Esperar([&] {
    for (HWND v : Ventanas(Pid())) {
      // "#32768" is the class of a popup menu.
      if (Clase(v) == L"#32768") return true;
    }
    return false;
  }, 10000, "the dock's menu");
}

void Quenvaro::ActualizarPermisos() {
  AbrirMenu();
  // Down twice: "Seleccionar Monitor", then "Actualizar Permisos".
  PostMessageW(dock_, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(dock_, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(dock_, WM_KEYDOWN, VK_RETURN, 0);
}

void Quenvaro::Salir() {
  AbrirMenu();
  // Up from nothing picks the last entry.
  PostMessageW(dock_, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(dock_, WM_KEYDOWN, VK_RETURN, 0);
}

bool Quenvaro::Responder(int boton, DWORD milisegundos) {
  HWND caja = nullptr;
  Esperar([&] {
    for (HWND v : Ventanas(Pid())) {
      // Any dialog-class window of the process counts; the last one found is answered.
      if (Clase(v) == L"#32770") caja = v;
    }
    return caja != nullptr;
  }, milisegundos, "a message box");
  if (!caja) return false;
  // boton is the button's command id, e.g. IDOK, which is 1.
  PostMessageW(caja, WM_COMMAND, MAKEWPARAM(boton, BN_CLICKED), 0);
  return true;
}

HWND Quenvaro::Ventana(const std::function<bool(const RECT&)>& es) const {
  HWND hallada = nullptr;
  for (HWND v : Ventanas(Pid())) {
    RECT r;
    GetWindowRect(v, &r);
    // The last matching window wins; the dock itself never does.
    if (v != dock_ && es(r)) hallada = v;
  }
  return hallada;
}

HWND Quenvaro::EsperarVentana(const std::function<bool(const RECT&)>& es, DWORD milisegundos) const {
  HWND hallada = nullptr;
  // The assignment inside the condition keeps the window from the successful try.
  Esperar([&] { return (hallada = Ventana(es)) != nullptr; }, milisegundos, "the window awaited");
  return hallada;
}

HWND Quenvaro::EsperarTitulo(const std::wstring& titulo, DWORD milisegundos) const {
  HWND hallada = nullptr;
  Esperar([&] {
    for (HWND v : Ventanas(Pid())) {
      if (Titulo(v) == titulo) hallada = v;
    }
    return hallada != nullptr;
  }, milisegundos, "the window of that title");
  return hallada;
}

bool Quenvaro::Termino(DWORD milisegundos) const {
  // Asked at once, whether it still runs: a question, not a wait.
  if (milisegundos == 0) return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0;
  return Esperar([&] { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }, milisegundos,
                 "the end of the program");
}
