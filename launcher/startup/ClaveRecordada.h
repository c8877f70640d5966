#pragma once

#include <string>

// The password that "Guardar Contraseña" remembers, in Config 1, protected for the current
// user by the system's data protection (DPAPI). It is never traced or shown.

// The remembered password; a stored value that does not unprotect is the plain text an
// earlier version wrote, and is read as it is.
std::wstring LeerClaveRecordada();

// Stores the password protected; an empty one clears Config 1.
void GuardarClaveRecordada(const std::wstring& clave);
