// Test support: a module-wide variable set for the length of a scope and put back after it, so
// a test leaves the render state as it found it.
#pragma once

#include <utility>

template <typename T>
class ScopedGlobal {
 public:
  explicit ScopedGlobal(T& variable) : variable_(variable), saved_(variable) {}
  ScopedGlobal(T& variable, T value) : ScopedGlobal(variable) { variable_ = std::move(value); }
  ~ScopedGlobal() { variable_ = saved_; }
  ScopedGlobal(const ScopedGlobal&) = delete;
  ScopedGlobal& operator=(const ScopedGlobal&) = delete;

 private:
  T& variable_;
  T saved_;
};
