#pragma once

#include <string>

// The class library's per-user settings store: values of type REG_SZ under
// HKCU\Software\VB and VBA Program Settings\<Aplicacion>\<Seccion>.

// The stored text, or Predeterminado when the value or its section is missing.
std::wstring GetSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave,
                        const std::wstring& predeterminado = L"");

// Stores a text, creating the section when needed; a failure raises error 5.
void SaveSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave,
                 const std::wstring& valor);

// Removes one value, or the whole section when Clave is empty; a missing one raises error 5.
void DeleteSetting(const std::wstring& aplicacion, const std::wstring& seccion, const std::wstring& clave = L"");
