#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// The clock of waits and guards. Tests replace it to make time pass without waiting.
namespace Reloj {

// Milliseconds from an arbitrary start (GetTickCount64 unless replaced).
uint64_t Milisegundos();

// Sleeps (Sleep unless replaced).
void Dormir(DWORD ms);

struct Fuente {
  std::function<uint64_t()> milisegundos;
  std::function<void(DWORD)> dormir;
};
// Replaces the clock; an empty Fuente restores the system's.
void Establecer(Fuente f);

}  // namespace Reloj

// Waits `ms` milliseconds in short sleeps, letting pending messages run in between.
void Esperar(DWORD ms);
