#pragma once

#include <cstdint>
#include <string>

// An update of a catalogue that failed, remembered per user (section "Actualizacion" of the
// program's settings key, which both programs share) with the version it was for and the day
// it failed. The launcher does not hand over again to a version remembered as failed that day;
// a catalogue that names another version, or a later day, tries again. It lives outside
// "quenvaro.ini" because a settings file that cannot be written is one of the failures it
// records.

// The installer's update of catalogue id to version failed today; false (and a trace line) when
// the setting cannot be written, so that the failure is not remembered.
bool RecordarActualizacionFallida(int32_t id, int32_t version);

// The update of catalogue id succeeded: its failure is not remembered any more. A hand-over is
// not forgotten on that word: the launcher forgets it once it runs at that version.
void OlvidarActualizacionFallida(int32_t id);

// Whether the update of catalogue id to version failed on the day hoy ("YYYYMMDD"; empty:
// today, in local time).
bool ActualizacionFallida(int32_t id, int32_t version, const std::wstring& hoy = L"");

// The launcher's own hand-over of its update to the installer, remembered the same way beside
// the failure before the installer starts: an installer that never comes back (it could not
// run as this user, ran as another account or ended early) leaves it, and the launcher does not
// hand over to that version again that day. False (and a trace line) when it cannot be written.
bool RecordarEntregaAlInstalador(int32_t id, int32_t version);

// Whether the launcher handed its update of catalogue id to version over on the day hoy
// ("YYYYMMDD"; empty: today).
bool EntregadoAlInstalador(int32_t id, int32_t version, const std::wstring& hoy = L"");

// The launcher told the user that the hand-over did not come back: it is over.
void OlvidarEntregaAlInstalador(int32_t id);

// The launcher runs at version of catalogue id: a hand-over to that version or an older one came
// back, and is forgotten.
void OlvidarEntregaCumplida(int32_t id, int32_t version);

// The launcher's switch that the installer starts it with whenever an update ends without the
// launcher at the catalogue's version: that run of the launcher does not hand over to the
// installer again. The next start checks again, with the day's memory above, which the switch
// does not clear.
inline constexpr wchar_t kSinActualizar[] = L"/sinactualizar";

// Whether the command line's arguments (without the program's name) hold that switch, as a
// word of its own in any letter case.
bool PideSinActualizar(const std::wstring& argumentos);
