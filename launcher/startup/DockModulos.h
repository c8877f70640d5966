#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "App.h"

// What opening and updating a work module needs of the dock: its window, its item and module
// tables, its command line for modules and its progress display. The dock implements it over
// its own tables; tests use a stand-in, so opening a module runs without the dock.
// Items are dock item indexes; modules are indexes of the dock's module table.
class DockModulos {
 public:
  virtual ~DockModulos() = default;

  // The dock window: the sender of the dock's texts and the owner of the shell starts.
  virtual HWND Ventana() const = 0;
  // The folder work modules are installed in and started from.
  virtual std::wstring CarpetaProgramas() const { return App::Path(); }

  // The item tables exist, item lies within them and is a work module.
  virtual bool ItemEsModulo(int16_t item) const = 0;
  // The application id of a module item.
  virtual int32_t IdApp(int16_t item) const = 0;
  // The module entry of an item; -1 when it has none.
  virtual int16_t IndiceModuloDeId(int16_t item) const = 0;
  virtual int16_t NumModulos() const = 0;

  // The module's window, learned from its READY (null while none is known).
  virtual HWND VentanaModulo(int16_t modulo) const = 0;
  // The module's window has announced itself.
  virtual bool Listo(int16_t modulo) const = 0;
  // The module's last reported state (2: maximised), for bringing it forward.
  virtual int32_t UltimoEstado(int16_t modulo) const = 0;
  // The module's key ("QNV" and its program's name) and its program file.
  virtual std::wstring Clave(int16_t modulo) const = 0;
  virtual std::wstring Ruta(int16_t modulo) const = 0;
  // Process pid is one the launcher started for the module's program and still runs.
  virtual bool ProcesoDelModulo(int16_t modulo, DWORD pid) const = 0;
  // The launcher started the program at ruta: the dock keeps the process (and closes it) with
  // every other one started for that program that still runs, so that only they speak for
  // the module.
  virtual void ProcesoIniciado(const std::wstring& ruta, HANDLE proceso) = 0;

  // What the modules' messages change (the dock repaints when told to).
  // READY: the module's window is ventana and it is ready.
  virtual void Anunciar(int16_t modulo, HWND ventana) = 0;
  // CLOSING, or its window went: no window, not ready, no badge, no progress.
  virtual void Olvidar(int16_t modulo) = 0;
  virtual void Insignia(int16_t modulo, int16_t cuenta) = 0;
  virtual void Estado(int16_t modulo, const std::wstring& texto) = 0;
  virtual void UltimoEstado(int16_t modulo, int32_t estado) = 0;
  virtual void Redibujar() = 0;
  // Opens a target that a module asks for (a path, an address or a built-in item).
  virtual void AbrirDestino(const std::wstring& destino) = 0;

  // A new program of the item was installed at ruta with key clave: the item and its module
  // take the new path and key, the module forgets its window, readiness and badge, the item
  // takes the icon (owned by the dock from then on; null keeps the old one), the dock repaints.
  virtual void ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                             HICON icono) = 0;

  // The command line given to a started module ("/dock=... /wx=... /wy=... /ww=... /wh=...").
  virtual std::wstring ArgumentosDock() const = 0;
  // Records and shows the progress of a module (0 or above 100 hides it).
  virtual void MostrarProgresoModulo(int16_t modulo, int16_t porcentaje) = 0;
};
