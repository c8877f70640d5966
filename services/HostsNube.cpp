/*
 * Reads one host's setting, falling back to its default when missing or empty.
 */
#include "HostsNube.h"

#include "Settings.h"

namespace HostsNube {

std::wstring Nombre(const Host& host) {
  std::wstring nombre = GetSetting(kAplicacion, kSeccion, host.clave, host.predeterminado);
  return nombre.empty() ? host.predeterminado : nombre;
}

}  // namespace HostsNube
