/*
 * Helpers that the waiting tests share to drive the built program from outside: reading its trace,
 * typing through SendInput, finding its dock and message boxes by process, class, size and title,
 * and signing in as "soporte" to reach the administration window or the switch of user. The
 * waiting helpers poll through EsperarOContar or BombearHasta, so a failed wait reports what was
 * awaited. AbrirOpciones and CambiarAPilar click the dock that Quenvaro found while signing in, so
 * EntrarComoSoporte or another sign-in must come first.
 */
#include "EsperaPrueba.h"

#include <gtest/gtest.h>

#include <vector>

#include "Apoyo.h"
#include "CarpetaTemporal.h"
#include "EsperaFallida.h"
#include "PruebaVentanas.h"
#include "Settings.h"
#include "VistaOpciones.h"

namespace EsperaPrueba {

using PruebaVentanas::BombearHasta;

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

std::string NombreDeCaso(const testing::TestParamInfo<Caso>& i) { return i.param.nombre; }

std::wstring Traza(const Quenvaro& q) {
  const std::wstring ruta = q.Carpeta() + L"\\traza.txt";
  if (GetFileAttributesW(ruta.c_str()) == INVALID_FILE_ATTRIBUTES) return L"";
  const std::vector<char> bytes = LeerArchivo(ruta);
  // The first call sizes the text; an empty file gives n 0 and an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring texto(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(), n);
  return texto;
}

void Pulsar(WORD tecla, bool soltar) {
  INPUT e{};
  e.type = INPUT_KEYBOARD;
  e.ki.wVk = tecla;
  e.ki.dwFlags = soltar ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &e, sizeof e);
}

void Teclear(const std::wstring& texto) {
  for (wchar_t c : texto) {
    const SHORT v = VkKeyScanW(c);
    // Bit 0 of the high byte asks for Shift: 'A' on a US layout gives 0x0141, so Shift is held
    // around virtual key 0x41.
    const bool mayus = (v >> 8) & 1;
    if (mayus) Pulsar(VK_SHIFT, false);
    Pulsar(LOBYTE(v), false);
    Pulsar(LOBYTE(v), true);
    if (mayus) Pulsar(VK_SHIFT, true);
  }
}

namespace {

BOOL CALLBACK EsDock(HWND v, LPARAM dato) {
  auto* pid = reinterpret_cast<DWORD*>(dato);
  RECT r;
  GetWindowRect(v, &r);
  // The same test as Quenvaro::EsperarDock: a visible window of the process with a QuenvaroVentana
  // class, narrower than 200 and taller than 300 pixels.
  if (PruebaVentanas::ProcesoDe(v) != *pid || !IsWindowVisible(v) ||
      !PruebaVentanas::ClaseDe(v).starts_with(L"QuenvaroVentana") || r.right - r.left >= 200 ||
      r.bottom - r.top <= 300)
    return TRUE;
  *pid = 0;
  return FALSE;
}

// The window of another process's thread that takes its keys.
HWND FocoDe(HWND ventana) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // The other process's thread is asked for its focus window; a failed call gives nullptr.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(ventana, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace

bool Enfocar(HWND ventana, HWND caja) {
  // Under load the display's focus can land after the click: the click is made again.
  return EsperarOContar([&] {
    SetForegroundWindow(ventana);
    Quenvaro::ClicEnMedio(caja);
    return BombearHasta([&] { return GetForegroundWindow() == ventana && FocoDe(ventana) == caja; }, 2000);
  }, "the box in front with the keyboard's focus");
}

bool HayDock(DWORD pid) {
  // The pid is passed by address and overwritten with 0 by EsDock when a dock is found.
  EnumWindows(&EsDock, reinterpret_cast<LPARAM>(&pid));
  return pid == 0;
}

HWND Cuadro(DWORD pid) {
  const std::vector<HWND> cuadros = PruebaVentanas::CuadrosDe(pid);
  return cuadros.empty() ? nullptr : cuadros.front();
}

HWND EsperarCuadro(const Quenvaro& q, const std::wstring& titulo) {
  return EsperarVentanaOContar(
      [&](HWND v) {
        // "#32770" is the dialog class that message boxes use; the title must match exactly.
        return PruebaVentanas::ProcesoDe(v) == q.Pid() && PruebaVentanas::ClaseDe(v) == L"#32770" &&
               TextoDe(v) == titulo;
      },
      "a message box \"" + Estrecho(titulo) + "\" of the program");
}

std::wstring TextoDeCuadro(HWND cuadro) {
  // The text of a message box is its static control of id 0xFFFF.
  const HWND texto = GetDlgItem(cuadro, 0xFFFF);
  return texto ? TextoDe(texto) : L"";
}

std::wstring TextoDe(HWND caja) {
  // Room for the text plus its null; WM_GETTEXT returns the characters copied without the null, so
  // "abc" takes a buffer of 4 and ends resized to 3.
  std::wstring t(static_cast<size_t>(SendMessageW(caja, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  t.resize(static_cast<size_t>(SendMessageW(caja, WM_GETTEXT, t.size(), reinterpret_cast<LPARAM>(t.data()))));
  return t;
}

void SigueSinCuadros(const Quenvaro& q) {
  // Termino(0) asks at once whether the program has ended, without waiting.
  EXPECT_FALSE(q.Termino(0)) << "the program stays";
  // When a box shows, the failure message carries the program's trace.
  EXPECT_FALSE(Cuadro(q.Pid())) << Estrecho(Traza(q));
}

bool TamanoEntre(const RECT& r, int anchoMin, int anchoMax, int altoMin, int altoMax) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  return w >= anchoMin && w <= anchoMax && h >= altoMin && h <= altoMax;
}

void EntrarComoSoporte(Quenvaro& q) {
  SaveSetting(L"Quenvaro", L"Tools", L"Estado", L"False");
  q.Preparar(L"soporte", L"soporte123");
  ASSERT_TRUE(q.Iniciar());
  ASSERT_TRUE(q.IniciarSesion()) << "the dock appeared";
  ASSERT_TRUE(q.EsperarTarjeta(0)) << "the dock loaded its items";
}

HWND AbrirOpciones(Quenvaro& q, std::vector<std::pair<int, int>>& pestanas) {
  q.PulsarPie();
  const HWND opciones = q.EsperarTitulo(VistaOpciones::kTitulo, PlazoDeEspera());
  // nullptr when the window never came or never settled in its place.
  if (!opciones || !VistaOpciones::EsperarEnSuSitio(opciones, PlazoDeEspera(), pestanas)) return nullptr;
  return opciones;
}

bool CambiarAPilar(Quenvaro& q) {
  HWND cambio = nullptr, picAgencia = nullptr, picUsuario = nullptr, btnLogin = nullptr;
  // The window shows while it reads the agencies; its boxes and button follow. A click whose
  // window does not show within 2 s is only a try.
  if (!EsperarOContar([&] {
        // A click is repeated only while no window has shown; 349–380 wide and 190–250 high
        // identifies the switch window.
        if (!cambio) q.PulsarHerramienta(kCambiarUsuario, kHerramientas);
        if (!cambio) cambio = q.EsperarVentana([](const RECT& r) { return TamanoEntre(r, 349, 380, 190, 250); }, 2000);
        if (!cambio) return false;
        // Children are found by their top-left corner in the window's client area, within 2
        // pixels.
        picAgencia = Quenvaro::HijoEn(cambio, 20, 35);
        picUsuario = Quenvaro::HijoEn(cambio, 20, 93);
        btnLogin = Quenvaro::HijoEn(cambio, 183, 137);
        return picAgencia && picUsuario && btnLogin;
      }, "the switch window with its agency and user boxes and its button"))
    return false;
  // Two Downs in the agency box move from the first agency to the third.
  PostMessageW(picAgencia, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(picAgencia, WM_KEYDOWN, VK_DOWN, 0);
  return EsperarOContar([&] {
    // Down then Up leaves the first user selected; this is repeated with the click on each try.
    PostMessageW(picUsuario, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(picUsuario, WM_KEYDOWN, VK_UP, 0);
    Quenvaro::ClicEnMedio(btnLogin);
    // The window gone within 1 s counts as accepted; otherwise the next try clicks again.
    return BombearHasta([&] { return !IsWindow(cambio); }, 1000);
  }, "the switch window's end once Pilar is accepted");
}

}  // namespace EsperaPrueba
