#pragma once

#include <string>

// The settings database that the main program and the installer share: "quenvaro.ini" in the
// program folder with the tables Config (a few settings by number) and Apps (the installed
// programs, app 1 the main program).

inline constexpr wchar_t kArchivoConfig[] = L"quenvaro.ini";

inline constexpr wchar_t kTablaConfig[] =
    L"CREATE TABLE IF NOT EXISTS Config (ID_Config INTEGER NOT NULL PRIMARY KEY,Valor TEXT);";
inline constexpr wchar_t kTablaApps[] =
    L"CREATE TABLE IF NOT EXISTS Apps (ID_App INTEGER NOT NULL PRIMARY KEY,Nombre TEXT,Version TEXT, Sha TEXT,Tam INTEGER);";

// The database key: the per-user setting "Base"/"Clave" of the program's settings key, whose
// default opens the files that the installers have always made. Never traced or shown.
std::wstring ClaveBaseConfig();
