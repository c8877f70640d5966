#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Plazo.h"
#include "Quenvaro.h"

// What the cases that act while the built Quenvaro.exe waits share: the user's keyboard, the
// program's trace, its boxes and windows, and the internal user "soporte" whose dock holds the
// switch of user.
namespace EsperaPrueba {

// A row of a table of cases: its name, which names the test, and what it does.
struct Caso {
  const char* nombre;
  void (*hacer)();
};

void PrintTo(const Caso& c, std::ostream* os);
std::string NombreDeCaso(const testing::TestParamInfo<Caso>& i);

// "soporte" (agency 7), whose tools block shows open: "Pagina DIAN", "Calculadora",
// " Cambiar Usuario", "Ayuda".
constexpr int kHerramientas = 4;
constexpr int kCambiarUsuario = 2;
constexpr COLORREF kColorOperacion = RGB(0x1F, 0x6F, 0xEB);
constexpr COLORREF kColorAdministracion = RGB(0x2D, 0xA4, 0x4E);

// The program's trace (traza.txt of its folder), "" before it wrote one.
std::wstring Traza(const Quenvaro& q);

// Keys as the keyboard gives them to the window in front, Shift included where the layout needs
// it for a character.
void Pulsar(WORD tecla, bool soltar);
void Teclear(const std::wstring& texto);
// Brings the window to the front and clicks the box, as the user does before typing, until the
// box has the keyboard's focus; false, having said why, when it never had.
bool Enfocar(HWND ventana, HWND caja);

bool HayDock(DWORD pid);
// A visible message box of the process, or nullptr.
HWND Cuadro(DWORD pid);
// Waits for a message box of the program with this title; nullptr, having said why, when none came.
HWND EsperarCuadro(const Quenvaro& q, const std::wstring& titulo);
// The text a message box says.
std::wstring TextoDeCuadro(HWND cuadro);
// The text of a box (an edit control) of another process.
std::wstring TextoDe(HWND caja);
// The program is still there and shows no box (a run-time error's, for one).
void SigueSinCuadros(const Quenvaro& q);

bool TamanoEntre(const RECT& r, int anchoMin, int anchoMax, int altoMin, int altoMax);

// Signs in as "soporte" with the tools block open and waits for the dock's items.
void EntrarComoSoporte(Quenvaro& q);
// The administration window, opened from the dock's bottom strip, in its place; Pestanas gets
// the strip's tabs.
HWND AbrirOpciones(Quenvaro& q, std::vector<std::pair<int, int>>& pestanas);

// " Cambiar Usuario" from the dock: the third agency, its first user ("Pilar Soto", id 82 of
// agency 9), "Aceptar"; true once the switch window has gone.
bool CambiarAPilar(Quenvaro& q);

}  // namespace EsperaPrueba
