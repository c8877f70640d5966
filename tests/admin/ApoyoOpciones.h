#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NubeLocal.h"
#include "PruebaVentanas.h"
#include "frmOptions.h"
#include "modInicio.h"

// Helpers of the administration windows' tests.

// Signs a user in as the sign-in would for these windows: the session values and a gateway
// client on a path of the test's own (digits, which the local gateway answers like "/qnv").
void Sesion(int32_t idUsuario, int16_t idEmpresa, const std::wstring& ruta);

// Unloads the administration window when it is loaded.
void CerrarOpciones();

// The members of a "cuerpo" fault that answers the given reply text.
std::wstring Cuerpo(const std::wstring& respuesta);

// The request bodies the local cloud logged for a path, as text, in order.
std::vector<std::string> CuerposEnviados(const std::wstring& ruta);
