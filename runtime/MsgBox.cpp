#include "MsgBox.h"

#include <windows.h>

#include <utility>

#include "App.h"

namespace {
GuionMsgBox guionActual;
}

long MsgBox(const std::wstring& texto, long botones, const std::wstring& titulo) {
  if (guionActual) return guionActual(MensajeMostrado{texto, botones, titulo});
  const std::wstring caption = titulo.empty() ? App::EXEName() : titulo;
  return MessageBoxW(GetActiveWindow(), texto.c_str(), caption.c_str(), static_cast<UINT>(botones));
}

GuionMsgBox EstablecerGuionMsgBox(GuionMsgBox guion) { return std::exchange(guionActual, std::move(guion)); }
