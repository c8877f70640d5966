#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Forms.h"

class Collection;

class cWebSocket;

// The dock's sizes at 96 DPI, scaled by the window's DPI when it loads or moves.
struct MetricasDock {
  int AltoCabecera = 18;   // group header
  int TamanoIcono = 22;    // item icon
  int AltoItemDock = 44;   // item
  int MargenItem = 3;      // horizontal inset of an item's background
  int AltoLogo = 42;       // logo area at the top
  int AltoPie = 44;        // bottom strip
  int AltoSeparador = 10;  // separator item
  int RadioItem = 6;       // corner radius of an item's background
};

// The dock: a narrow, borderless, always-on-top tool window on the chosen monitor's left
// edge, registered as an application bar. It paints its column of items into a back buffer
// and turns mouse actions on it into actions.
class frmLanzador : public Form {
 public:
  frmLanzador();
  ~frmLanzador() override;

  // The window's background, web order.
  static constexpr int32_t kColorFondo = 0x0F0F1A;

  // A header (item -1) or an item of the column, with its top and height.
  struct ElementoColumna {
    int y;
    int alto;
    int grupo;
    int item;
  };

  // The dock's width in pixels (0 until it loads).
  int AnchoDock() const { return anchoDock_; }
  // An item index, -1 nothing, -99 the logo, -100 - g the tools header.
  int IndiceHover() const { return indiceHover_; }
  // The Modulos entry whose module is being checked and downloaded.
  void IndiceDescarga(int16_t indice) { indiceDescarga_ = indice; }
  int16_t IndiceDescarga() const { return indiceDescarga_; }
  // Rebuilds every table from the gateway's list of the user's modules, adds the built-in
  // items and the tools group, repaints and opens a new notification channel, which connects
  // while the dock works.
  void CargarModulos();
  // "#RRGGBB" as a web-order colour.
  static int32_t ColorDesdeTexto(const std::wstring& texto);
  void CargarIcono(const std::wstring& nombre);
  void Redibujar();
  void LeerEstadoTools();
  // The tools group's index, -1 when there is none.
  int16_t GrupoHerramientas() const;
  // The screen y of an item of the group area; false when the item is not there.
  bool RectanguloItem(int item, int& y) const;
  HDC HdcBuffer() const { return buffer_.dc(); }
  // Rebuilds ArgumentosDock from the bar's rectangle (or the chosen monitor's work area).
  void ActualizarArgumentosDock();
  WNDPROC ProcAnterior() const { return procAnterior_; }

  // The notification channel's window messages and timers, routed here by ProcVentanaDock.
  void WS_AlConectar(LPARAM conexion);
  void WS_AlRecibir(WPARAM indice, LPARAM conexion);
  void WS_AlTemporizador(UINT_PTR id);
  void WS_AlError(long codigo, LPARAM conexion);
  void WS_AlCerrar(WPARAM codigo, LPARAM conexion);

  // The column's geometry, in client pixels.
  const MetricasDock& Metricas() const { return m_; }
  int AltoCliente() const { return altoCliente_; }
  int32_t Desplazamiento() const { return desplazamiento_; }
  int32_t DesplazamientoMaximo() const { return desplazamientoMaximo_; }
  int32_t AltoHerramientas() const { return altoHerramientas_; }
  int IndicePresionado() const { return indicePresionado_; }
  // The item of the group area at y, or -1.
  int ItemEnPunto(int y) const;
  // The group whose header in the group area is at y, or -1.
  int GrupoEnPunto(int y) const;
  // Within the tools block: -100 - g on its header, else an item or -1.
  int ItemEnPuntoGrupo(int y) const;
  // The screen y of an item of the tools block, -1 when it is not shown there.
  int ItemEnLista(int item) const;
  // Content height of the group area and the height of every item of the dock.
  int32_t AltoContenido() const;
  int32_t AltoTotal() const;

  Timer tmrIPCPoll{this, {.nombre = L"tmrIPCPoll", .intervalo = 500}};
  Timer tmrHide{this, {.nombre = L"tmrHide", .banderas = Deshabilitado, .intervalo = 80}};
  Menu mnuPopUP{this, {.nombre = L"mnuPopUP", .texto = L"PopUP", .banderas = Oculto}};
  Menu mnuSelMon{this, {.nombre = L"mnuSelMon", .contenedor = &mnuPopUP, .texto = L"Seleccionar Monitor"}};
  MenuArray mnuMon{this, {.nombre = L"mnuMon", .contenedor = &mnuSelMon, .texto = L"Monitor 1"}};
  Menu mnuActualizarPermisos{this, {.nombre = L"mnuActualizarPermisos", .contenedor = &mnuPopUP,
                                    .texto = L"Actualizar Permisos", .imagen = L"menu_actualizar.png"}};
  Menu mnuCarpetaXML{this, {.nombre = L"mnuCarpetaXML", .contenedor = &mnuPopUP, .texto = L"Carpeta XML",
                            .imagen = L"menu_carpeta.png"}};
  Menu mnuCarpetaPDF{this, {.nombre = L"mnuCarpetaPDF", .contenedor = &mnuPopUP, .texto = L"Carpeta PDF",
                            .imagen = L"menu_carpeta.png"}};
  Menu Menu1{this, {.nombre = L"Menu", .contenedor = &mnuPopUP, .texto = L"-"}};
  Menu mnuCleanNav{this, {.nombre = L"mnuCleanNav", .contenedor = &mnuPopUP, .texto = L"Limpiar Navegadores",
                          .imagen = L"menu_limpiar.png"}};
  Menu mnuExit{this, {.nombre = L"mnuExit", .contenedor = &mnuPopUP, .texto = L"Salir completamente",
                      .imagen = L"menu_salir.png"}};

 protected:
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseMove(int Button, int Shift, float X, float Y) override;
  void Form_MouseDown(int Button, int Shift, float X, float Y) override;
  void Form_MouseUp(int Button, int Shift, float X, float Y) override;
  void Form_MouseWheel(int Delta, bool Horizontal) override;
  void AlDestruirVentana() override;

 private:
  // Window, bar and monitor menu.
  void mnuMon_Click(int Index);
  void CalcularTamanosDPI();
  void CrearBuffer();
  void LiberarBuffer();
  void CargarMenuMonitores();
  void RegistrarEnMonitorElegido();

  // Items.
  std::wstring NombreAppLocal(int32_t id) const;
  // False when the row does not read.
  bool AgregarModulo(const std::shared_ptr<Collection>& fila);
  void AgregarItemsFijos();
  // Opens a new notification channel; it connects while the dock works.
  void ConectarCanal();
  // Ends the channel, also a connect still pending, and stops listening to it.
  void SoltarCanal();
  void WS_Conectado();
  void WS_Error(long codigo, const std::wstring& mensaje);
  void WS_Mensaje(const std::wstring& texto);
  void WS_Cerrado(short codigo, const std::wstring& motivo);

  // Painting.
  void DibujarDock();
  int32_t CalcularDisposicion() const;
  void DibujarLogo();
  void DibujarGrupos();
  void DibujarHerramientas();
  void DibujarCabeceraGrupo(HDC hdc, int grupo, int y);
  void DibujarElemento(const ElementoColumna& e);
  void DibujarItem(int item, int y);
  void DibujarInsignia(HDC hdc, int x, int y, int cantidad);
  void DibujarPieDock();
  void DibujarBarraDesplazamiento(int arriba, int abajo);
  int AltoDeItem(int item) const;
  // Walks the group area's headers and items top to bottom until visitar returns true;
  // returns the y below the last one walked.
  int RecorrerGrupos(const std::function<bool(const ElementoColumna&)>& visitar) const;
  // The same over the tools block.
  void RecorrerHerramientas(const std::function<bool(const ElementoColumna&)>& visitar) const;
  int TopeHerramientas() const;
  int Escalado(double valor) const;

  // Input.
  void MostrarTarjetaModulo(int item, int y);
  void OcultarPopUp();
  void MostrarMenu();
  void tmrHide_Timer();
  void tmrIPCPoll_Timer();
  void mnuActualizarPermisos_Click();
  void mnuCarpetaXML_Click();
  void mnuCarpetaPDF_Click();
  void mnuCleanNav_Click();
  void mnuExit_Click();

  Icono hIconoLogo_;
  int anchoDock_ = 0;
  int altoCliente_ = 0;
  MetricasDock m_;
  BufferDibujo buffer_;
  WNDPROC procAnterior_ = nullptr;
  int16_t indiceDescarga_ = 0;

  int32_t desplazamiento_ = 0;
  int32_t desplazamientoMaximo_ = 0;
  int32_t altoHerramientas_ = 0;
  int indiceHover_ = -1;
  int indicePresionado_ = -1;
  int ticsFuera_ = 0;
  bool ocupado_ = false;
  // Sets a flag of the dock for one scope.
  struct Bandera {
    bool& b;
    explicit Bandera(bool& v) : b(v) { b = true; }
    ~Bandera() { b = false; }
  };

  std::shared_ptr<cWebSocket> ws_;
  ConexionConAmbito wsConectado_;
  ConexionConAmbito wsMensaje_;
  ConexionConAmbito wsCerrado_;
  ConexionConAmbito wsError_;
};
