// The call message a host sends to a module's call server: eleven machine words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace xelk {

using CallMessage = std::array<uintptr_t, 11>;

enum CallWord : size_t {
  kCallCommand = 0,
  kCallFunction = 1,    // index into the module's function table
  kCallArguments = 2,   // eight argument words, 2 to 9
  kCallResult = 10,
};

enum CallCommand : uintptr_t {
  kSynchronousCall = 7,
  kAsynchronousCall = 8,
  kAsynchronousCompletion = 44,  // the server's own; a host never sends it
  kQuit = 666,
};

inline constexpr size_t kCallArgumentCount = 8;

}  // namespace xelk
