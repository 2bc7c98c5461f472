// Typed table entries: a thunk turns the eight argument words of a call message into the
// function's own parameters and its result back into a word (xelk/call_words.h), so no function
// pointer is ever cast to another type.
#pragma once

#include <type_traits>
#include <utility>

#include "xelk/call_words.h"
#include "xelk/ppc.h"

namespace xelk::call {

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
