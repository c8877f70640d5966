#include "modInicio.h"

#include "cInternet.h"

std::vector<InfoMonitor> Monitores;
int16_t CantidadMonitores = 0;
int16_t NumeroMonitor = 0;

std::wstring RutaPDF;
std::wstring RutaXML;

std::shared_ptr<cInternet> ClienteNube;
std::shared_ptr<cInternet> ClienteEmpresa;

std::wstring NombreEmpresa;
std::wstring NombreUsuario;
int16_t IdEmpresa = 0;
int32_t IdUsuario = 0;
int16_t EsAdmin = 0;
int16_t TipoUsuario = 0;
bool UsuarioInterno = false;

int16_t TotalElementos = 0;
int16_t IndiceElemento = 0;
