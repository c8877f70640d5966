#include "frmWEB.h"

#include "HostsNube.h"
#include "Texto.h"
#include "modInicio.h"

frmWEB::frmWEB() : Form({.nombre = L"frmWEB", .ancho = 730, .alto = 540}) {
  Navegador.Listo.Conectar([this] { AbrirPortal(); });
}

std::wstring frmWEB::DireccionPortal() {
  // The name is encoded: a "&" or "#" in it would otherwise rewrite the query.
  return L"https://" + HostsNube::Portal() + L"/?usuario=" + std::to_wstring(IdUsuario) +
         L"&empresa=" + std::to_wstring(IdEmpresa) + L"&nombre=" + CodificarUrl(NombreUsuario);
}

void frmWEB::AbrirPortal() { Navegador.Navigate(DireccionPortal()); }
