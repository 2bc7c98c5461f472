// How a value of a function's declared type travels in a call-message word, for both ends: the
// module's table entries read parameters and write results with these, hosts write arguments
// and read results with the same two functions.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace xelk {

// An integer is the low 32 bits of its word; the one float parameter travels as the IEEE-754
// bits of a single-precision value in those bits; a pointer is the whole word. `void` reads as
// nothing (a result that carries no value).
template <typename T>
constexpr T fromWord(uintptr_t word) {
  if constexpr (std::is_void_v<T>) {
    return;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(word);
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<float>(static_cast<uint32_t>(word));
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "unsupported call word type");
    static_assert(sizeof(T) <= sizeof(uint32_t), "an integer in a call word is 32 bits");
    return static_cast<T>(static_cast<uint32_t>(word));
  }
}

// Signed integers are sign-extended into the word, unsigned ones zero-extended.
template <typename T>
constexpr uintptr_t toWord(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<uint32_t>(value);
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "unsupported call word type");
    static_assert(sizeof(T) <= sizeof(uint32_t), "an integer in a call word is 32 bits");
    if constexpr (std::is_signed_v<T>) {
      return static_cast<uintptr_t>(static_cast<intptr_t>(value));
    } else {
      return static_cast<uintptr_t>(value);
    }
  }
}

}  // namespace xelk
