// Typed table entries: a thunk turns the eight argument words of a call message into the
// function's own parameters and its result back into a word, so no function pointer is ever
// cast to another type.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "xelk/ppc.h"

namespace xelk::call {

// An integer argument is the low 32 bits of its word; the one float argument travels as the
// IEEE-754 bits of a single-precision value in those bits.
template <typename T>
T fromWord(uintptr_t word) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(word);
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<float>(static_cast<uint32_t>(word));
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "unsupported parameter type");
    static_assert(sizeof(T) <= sizeof(uint32_t), "an integer argument is 32 bits");
    return static_cast<T>(static_cast<uint32_t>(word));
  }
}

// Signed results are sign-extended into the word, unsigned ones zero-extended.
template <typename R>
uintptr_t toWord(R value) {
  if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<R, float>) {
    return std::bit_cast<uint32_t>(value);
  } else if constexpr (std::is_signed_v<R>) {
    return static_cast<uintptr_t>(static_cast<intptr_t>(value));
  } else {
    static_assert(std::is_integral_v<R> || std::is_enum_v<R>, "unsupported result type");
    static_assert(sizeof(R) <= sizeof(uint32_t), "a result is 32 bits");
    return static_cast<uintptr_t>(value);
  }
}

template <auto F>
struct Thunk;

template <typename R, typename... A, R (*F)(A...)>
struct Thunk<F> {
  static_assert(sizeof...(A) <= 8, "a call message carries eight arguments");

  static uintptr_t call(const uintptr_t* words) {
    return callWith(words, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  static uintptr_t callWith([[maybe_unused]] const uintptr_t* words, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      F(fromWord<A>(words[I])...);
      return 0;
    } else {
      return toWord(F(fromWord<A>(words[I])...));
    }
  }
};

template <auto F>
inline constexpr PPCFunction thunk = &Thunk<F>::call;

}  // namespace xelk::call
