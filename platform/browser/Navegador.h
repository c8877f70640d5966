#pragma once

#include <windows.h>
#include <exdisp.h>
#include <oleidl.h>

#include <string>

#include "ComRef.h"
#include "Forms.h"

class SitioNavegador;

// The system's web browser control (IWebBrowser2) hosted in place on a form, anchored to the
// four edges of its container. Its DWebBrowserEvents2 events come out as Evento members.
// Where the control cannot be created, or has no engine to show a page, the control shows
// the address and a button that opens it with the shell instead.
class Navegador : public Control {
 public:
  // `clase`: the control's ProgID.
  Navegador(Form* forma, Diseno d, std::wstring clase = L"Shell.Explorer.2");
  ~Navegador() override;

  // Opens an address in the control (in the fallback: shows it).
  void Navigate(const std::wstring& url);
  // The address of the page shown (in the fallback: the last one asked for); "" before any.
  std::wstring LocationURL() const;
  // True while the address and the button stand in for the control.
  bool MuestraRespaldo() const { return respaldo_; }
  // Whether pDisp is the control itself (its top-level document) rather than a frame's.
  bool EsPrincipal(IDispatch* pDisp) const;
  // The window of the fallback's button ("Abrir en el navegador"), nullptr before it exists.
  HWND BotonAbrir() const { return btnAbrir_; }
  HWND TextoDireccion() const { return txtDireccion_; }

  // Raised once, after the control (or its fallback) is in place: the time to navigate.
  Evento<> Listo;
  // pDisp, URL, Flags, TargetFrameName, Cancel.
  Evento<IDispatch*, const std::wstring&, long, const std::wstring&, bool&> BeforeNavigate2;
  // Cancel: the new window is not opened.
  Evento<bool&> NewWindow2;
  Evento<> DownloadBegin;
  Evento<> DownloadComplete;
  // ActiveDocument, Cancel: the browser does not save the file.
  Evento<bool, bool&> FileDownload;

 protected:
  void CrearVentana() override;
  void AlDescargar() override;
  void AlMover() override;
  LRESULT ProcMensaje(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class SitioNavegador;

  bool CrearControl();
  void CerrarControl();
  void MostrarRespaldo(const std::wstring& url);
  void CrearRespaldo();
  void UbicarHijos();
  void AbrirConShell();
  // NavigateError: without a document engine the page can never show here.
  void AlFallarNavegacion(const std::wstring& url, long estado);
  static LRESULT CALLBACK ProcContenedor(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  std::wstring clase_;
  bool oleIniciado_ = false;
  ComRef<SitioNavegador> sitio_;
  ComRef<IOleObject> ole_;
  ComRef<IWebBrowser2> web_;
  ComRef<IConnectionPoint> puntoEventos_;
  DWORD cookieEventos_ = 0;
  bool respaldo_ = false;
  std::wstring direccion_;
  HWND lblAviso_ = nullptr;
  HWND txtDireccion_ = nullptr;
  HWND btnAbrir_ = nullptr;
  HWND contenedor_ = nullptr;
  // Distances to the container's right and bottom edges, kept as it resizes.
  int margenDerecho_ = 0;
  int margenInferior_ = 0;
};
