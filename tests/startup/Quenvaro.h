#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "CarpetaTemporal.h"

// The built Quenvaro.exe in a program folder of its own, pointed at the local cloud and
// driven from this process as a user would: the sign-in, the dock's items and menu, the
// message boxes. The process and the work modules it started end with this object.
class Quenvaro {
 public:
  // The program folder goes under dentroDe when given (a small disk), else under the user's
  // temporary folder.
  explicit Quenvaro(const std::wstring& dentroDe = L"");
  ~Quenvaro();
  Quenvaro(const Quenvaro&) = delete;
  Quenvaro& operator=(const Quenvaro&) = delete;

  // Copies the program into the folder, records its own version as installed (so the
  // sign-in's self-check finds it current) and remembers usuario with its password.
  void Preparar(const std::wstring& usuario, const std::wstring& clave);
  // Records the launcher and its "virtual.dll" of carpeta in the open BaseConfig as the
  // cloud's catalogue of app 1 lists them, as an installation leaves them.
  static void RegistrarLanzador(const std::wstring& carpeta);
  bool Iniciar();
  // Takes over the copy in carpeta that another program started (an installed one, started
  // by its installer) once its sign-in window shows; the copy driven before is let go.
  bool Adoptar(const std::wstring& carpeta, DWORD milisegundos);
  // Types usuario and clave when given and presses Enter on the sign-in window.
  bool Entrar(const std::wstring& usuario = L"", const std::wstring& clave = L"");
  // Entrar, then waits for the end of the sign-in: the dock shown and the sign-in window gone.
  bool IniciarSesion(const std::wstring& usuario = L"", const std::wstring& clave = L"");
  // After Entrar, waits for the end of the sign-in (once a message box it showed is answered).
  bool EsperarFinDelInicio();
  // Waits for the dock to show, and nothing more (a click may follow at once).
  bool EsperarDock(DWORD milisegundos);
  // Waits until the dock's channel is open: the dock shows before it connects, so a test that
  // pushes a notice waits for the first answer to its keep-alive in the program's trace.
  bool EsperarCanal(DWORD milisegundos);

  const std::wstring& Carpeta() const { return adoptada_.empty() ? carpeta_.Ruta() : adoptada_; }
  HWND Dock() const { return dock_; }
  DWORD Pid() const { return info_.dwProcessId; }
  HANDLE Proceso() const { return info_.hProcess; }

  // Points at item `item` of the first group until its card shows (the dock has loaded its
  // items); the card, or nullptr.
  HWND EsperarTarjeta(int item);
  // The pointer rests on dock item `item` (counted from the top) below `grupo` + 1 group
  // headers, every group above it open; a click on it.
  void Apuntar(int item, int grupo = 0);
  void Pulsar(int item, int grupo = 0);
  // That item's row in the dock's client area.
  RECT RectanguloDeItem(int item, int grupo = 0) const;
  // A click on item `item` of the tools block (shown open: section "Tools", "Estado" False) of
  // `cantidad` items, which stands above the dock's bottom strip.
  void PulsarHerramienta(int item, int cantidad);
  // A click on the dock's bottom strip, which opens the administration window.
  void PulsarPie();
  // The visible child window whose top-left corner is at (x, y) of a window's client area.
  static HWND HijoEn(HWND ventana, int x, int y);
  // The sign-in's user and password boxes, in the order of the design (the password's below).
  static bool CajasDeEntrada(HWND login, HWND& usuario, HWND& clave);
  // A left click in the middle of a window of another process, posted as its own messages.
  static void ClicEnMedio(HWND ventana);
  // Whether a toast has ended its slide into place (it is layered while it slides).
  static bool ToastEnSuSitio(HWND toast);
  // Opens the dock's menu and picks "Actualizar Permisos" (the module list is read again).
  void ActualizarPermisos();
  // Opens the dock's menu and picks "Salir completamente".
  void Salir();
  // Answers the program's next message box with the button id (IDYES, IDNO, IDOK).
  bool Responder(int boton, DWORD milisegundos);
  // A visible top-level window of the program whose screen rectangle satisfies the test.
  HWND EsperarVentana(const std::function<bool(const RECT&)>& es, DWORD milisegundos) const;
  // A visible top-level window of the program with this caption.
  HWND EsperarTitulo(const std::wstring& titulo, DWORD milisegundos) const;
  // Whether the program ends within milisegundos (0: whether it has ended).
  bool Termino(DWORD milisegundos) const;

 private:
  POINT PuntoDeItem(int item, int grupo) const;
  // Pumps until condicion holds; when it does not within the time, says why (EsperaFallida.h).
  bool Esperar(const std::function<bool()>& condicion, DWORD milisegundos, const char* que) const;
  // The last visible top-level window of the program but the dock whose screen rectangle satisfies
  // the test, or nullptr.
  HWND Ventana(const std::function<bool(const RECT&)>& es) const;
  // Opens the dock's menu and waits until it shows (its own loop then takes the keys).
  void AbrirMenu();

  void Soltar();

  CarpetaTemporal carpeta_;
  std::wstring adoptada_;
  PROCESS_INFORMATION info_{};
  HWND login_ = nullptr;
  HWND dock_ = nullptr;
};
