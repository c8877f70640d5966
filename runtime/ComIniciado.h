#pragma once

#include <objbase.h>

// COM started on this thread for as long as the object lives (nothing to undo when it was
// already started in another mode).
class ComIniciado {
 public:
  ComIniciado() : resultado_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComIniciado() {
    if (SUCCEEDED(resultado_)) CoUninitialize();
  }
  ComIniciado(const ComIniciado&) = delete;
  ComIniciado& operator=(const ComIniciado&) = delete;

 private:
  HRESULT resultado_;
};
