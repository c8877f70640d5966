#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DockModulos.h"

// A stand-in for the dock while opening modules: a real window that hands the modules'
// WM_COPYDATA to the dock's protocol, with one module item (item 0, module 0) of application
// id whose program is carpeta\ModPrueba.exe. It records what it was given.
class DockPrueba : public DockModulos {
 public:
  DockPrueba(int32_t id, std::wstring carpeta);
  ~DockPrueba() override;
  DockPrueba(const DockPrueba&) = delete;
  DockPrueba& operator=(const DockPrueba&) = delete;

  HWND Ventana() const override { return ventana_; }
  std::wstring CarpetaProgramas() const override { return carpeta_; }
  bool ItemEsModulo(int16_t item) const override { return item == 0; }
  int32_t IdApp(int16_t) const override { return id_; }
  int16_t IndiceModuloDeId(int16_t item) const override { return item == 0 ? 0 : -1; }
  int16_t NumModulos() const override { return 1; }
  HWND VentanaModulo(int16_t) const override { return hWnd; }
  bool Listo(int16_t) const override { return listo; }
  int32_t UltimoEstado(int16_t) const override { return ultimoEstado; }
  std::wstring Clave(int16_t) const override { return clave; }
  std::wstring Ruta(int16_t) const override { return ruta; }
  bool ProcesoDelModulo(int16_t, DWORD pid) const override;
  void ProcesoIniciado(const std::wstring&, HANDLE h) override;
  void Anunciar(int16_t, HWND ventana) override {
    hWnd = ventana;
    listo = true;
  }
  void Olvidar(int16_t) override;
  void Insignia(int16_t, int16_t cuenta) override { insignia = cuenta; }
  void Estado(int16_t, const std::wstring& texto) override { estado = texto; }
  void UltimoEstado(int16_t, int32_t valor) override { ultimoEstado = valor; }
  void Redibujar() override { ++redibujados; }
  void AbrirDestino(const std::wstring& destino) override { destinos.push_back(destino); }
  void ProgramaNuevo(int16_t item, int16_t modulo, const std::wstring& ruta, const std::wstring& clave,
                     HICON icono) override;
  std::wstring ArgumentosDock() const override;
  void MostrarProgresoModulo(int16_t, int16_t porcentaje) override { progresos.push_back(porcentaje); }

  // Lets messages run until the module is ready (true) or milisegundos pass (false).
  bool EsperarListo(DWORD milisegundos);

  std::wstring clave = L"QNVModPrueba";
  std::wstring ruta;
  HWND hWnd = nullptr;
  std::vector<DWORD> procesos;  // the module's running processes, as if the dock had started them
  bool listo = false;
  bool tieneIcono = false;
  int16_t insignia = 0;
  std::wstring estado;
  int32_t ultimoEstado = 0;
  int redibujados = 0;
  std::vector<std::wstring> destinos;
  int programasNuevos = 0;
  std::vector<int16_t> progresos;
  std::vector<std::wstring> recibidos;  // texts from modules, in order

 private:
  static LRESULT CALLBACK Procedimiento(HWND ventana, UINT msg, WPARAM wp, LPARAM lp);

  int32_t id_;
  std::wstring carpeta_;
  HWND ventana_ = nullptr;
};

// The test module's log beside it ("<modulo>.log"), as text.
std::wstring LogModPrueba(const std::wstring& carpeta, const std::wstring& modulo = L"ModPrueba");
// Lets messages run until the log holds linea (true) or milisegundos pass (false, having said why;
// 0 asks at once, saying nothing).
bool EsperarEnLog(const std::wstring& carpeta, const std::wstring& linea, DWORD milisegundos,
                  const std::wstring& modulo = L"ModPrueba");
// Lets messages run until no ModPrueba.exe runs (true) or milisegundos pass.
bool EsperarSinModPrueba(DWORD milisegundos);
