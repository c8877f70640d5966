#pragma once

#include <cstdint>
#include <string>

// An update of a catalogue that failed, remembered per user (section "Actualizacion" of the
// program's settings key, which both programs share) with the version it was for and the day
// it failed. The launcher does not hand over again to a version remembered as failed that day;
// a catalogue that names another version, or a later day, tries again. It lives outside
// "quenvaro.ini" because a settings file that cannot be written is one of the failures it
// records.

// The installer's update of catalogue id to version failed today.
void RecordarActualizacionFallida(int32_t id, int32_t version);

// The update of catalogue id succeeded: nothing is remembered for it any more.
void OlvidarActualizacionFallida(int32_t id);

// Whether the update of catalogue id to version failed on the day hoy ("YYYYMMDD"; empty:
// today, in local time).
bool ActualizacionFallida(int32_t id, int32_t version, const std::wstring& hoy = L"");
