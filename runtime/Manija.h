/*
 * Owns one kernel handle and closes it when it goes; it can be moved but not copied, so only one
 * owner closes it.
 */
#pragma once

#include <windows.h>

// A kernel handle closed when it goes; INVALID_HANDLE_VALUE counts as none.
class Manija {
 public:
  explicit Manija(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Manija() {
    if (h_) CloseHandle(h_);
  }
  Manija(const Manija&) = delete;
  Manija& operator=(const Manija&) = delete;
  Manija(Manija&& otra) noexcept : h_(otra.h_) { otra.h_ = nullptr; }
  Manija& operator=(Manija&& otra) noexcept {
    if (this != &otra) {
      // The handle held before is closed first, so assigning into a live Manija leaks nothing.
      if (h_) CloseHandle(h_);
      h_ = otra.h_;
      otra.h_ = nullptr;
    }
    return *this;
  }

  HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};
