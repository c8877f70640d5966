#pragma once

#include <cstdint>
#include <string>

#include "Boton.h"
#include "Forms.h"
#include "Navegador.h"

// The manual download window: shows an archive's address in the system's browser control
// and, when the browser is sent to another top-level address or is about to save a file,
// downloads that address itself into Destino. "Descargar" downloads the window's own address.
// Shown modally; Resultado tells how it closed.
class frmWeb : public Form {
 public:
  frmWeb();

  // Resultado: closed otherwise, the file was downloaded, or go on without it.
  enum : int16_t { kCerrada = 0, kDescargado = 1, kSinActualizar = 2 };

  void Destino(const std::wstring& v) { destino_ = v; }
  const std::wstring& Destino() const { return destino_; }
  void URL(const std::wstring& v) { url_ = v; }
  const std::wstring& URL() const { return url_; }
  int16_t Resultado() const { return resultado_; }

  // Downloads url into Destino with the window's status; on success the window hides with
  // Resultado 1.
  bool DescargarConEstado(const std::wstring& url);

  ::Navegador Navegador{this, {.nombre = L"Navegador", .x = 4, .y = 4, .ancho = 675, .alto = 484}};
  Label lblEstado{this, {.nombre = L"lblEstado", .x = 5, .y = 490, .ancho = 214, .alto = 42,
                         .texto = L"Descargue manualmente el archivo ", .fuente = {L"Arial", 12}}};
  Boton btnDescargar{this, {.nombre = L"btnDescargar", .x = 222, .y = 493, .ancho = 226, .alto = 37,
                            .propiedades = {{L"Caption", std::wstring(L"Descargar")},
                                            {L"FontName", std::wstring(L"Arial")}}}};
  Boton btnInstalar{this, {.nombre = L"btnInstalar", .x = 453, .y = 493, .ancho = 226, .alto = 37,
                           .propiedades = {{L"Caption", std::wstring(L"Iniciar sin Actualizar")},
                                           {L"FontName", std::wstring(L"Arial")}}}};

 private:
  void btnInstalar_Click();
  void Navegador_BeforeNavigate2(IDispatch* pDisp, const std::wstring& url, bool& Cancel);
  void DescargarConRespaldo(bool& Cancel);
  bool DescargarWinHTTP(const std::wstring& url);

  std::wstring destino_;
  std::wstring url_;
  int16_t resultado_ = kCerrada;
  std::wstring UrlPendiente;
};
