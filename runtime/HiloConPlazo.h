#pragma once

#include <windows.h>

#include <functional>

// Runs Trabajo on a thread of its own while the calling thread waits for it with its windows
// answering (EsperarBombeando), at most Ms; true when it ended in time. Otherwise the thread goes
// on alone and ends when its work does: Trabajo must own (by value or by a shared pointer)
// everything it touches.
bool EjecutarConPlazo(std::function<void()> trabajo, DWORD ms);
