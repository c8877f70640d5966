#pragma once

#include <memory>
#include <string>

#include "Dictionary.h"

class cInternet;

// What installing a module needs of the update host: its JSON documents and its archives.
// The sign-in window, the dock and the installer each pass the client whose progress they show.
class ClienteModulos {
 public:
  virtual ~ClienteModulos() = default;

  // The document's object; an empty Dictionary when the reply is not one (the status is not
  // looked at).
  virtual std::shared_ptr<Dictionary> ObtenerJson(const std::wstring& ruta) = 0;
  // Streams ruta into destino; true when the whole body arrived (nothing is left otherwise).
  virtual bool DescargarArchivo(const std::wstring& ruta, const std::wstring& destino) = 0;
};

// The calls made on a cInternet bound to the update host; its Progreso events reach whoever
// listens to that client.
class ClienteModulosInternet final : public ClienteModulos {
 public:
  explicit ClienteModulosInternet(cInternet& cliente) : cliente_(cliente) {}

  std::shared_ptr<Dictionary> ObtenerJson(const std::wstring& ruta) override;
  bool DescargarArchivo(const std::wstring& ruta, const std::wstring& destino) override;

 private:
  cInternet& cliente_;
};
