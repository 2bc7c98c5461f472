// A module's function table, written once as a list of named entries in the fixed index order.
// An entry that the module does not provide yet is named but not built: the server answers a
// call of it at once with result 0, as it answers an index beyond the table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "call/thunk.h"

#define XELK_HIDDEN __attribute__((visibility("hidden")))

namespace xelk::call {

struct Entry {
  std::string_view name;
  PPCFunction function;  // null: not built
};

// The stand-in for entries that are not built; the server recognises it by its address.
XELK_HIDDEN uintptr_t notBuilt(const uintptr_t* arguments);

// What the server of this module serves; each module defines it once (XELK_DEFINE_MODULE).
struct ModuleTable {
  const PPCFunction* functions;
  size_t count;
  uintptr_t mainResult;  // what the server's main returns
};
XELK_HIDDEN extern const ModuleTable moduleTable;

// The exported form: every entry's function, not-built ones as `notBuilt`, then the null end.
template <size_t N>
constexpr std::array<PPCFunction, N + 1> exportTable(const std::array<Entry, N>& entries) {
  std::array<PPCFunction, N + 1> table{};
  for (size_t i = 0; i < N; ++i) table[i] = entries[i].function ? entries[i].function : &notBuilt;
  table[N] = nullptr;
  return table;
}

// True when the entries carry exactly the given names in the given order.
template <size_t N>
constexpr bool namesMatch(const std::array<Entry, N>& entries,
                          const std::array<std::string_view, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    if (entries[i].name != names[i]) return false;
  }
  return true;
}

uintptr_t main();
uintptr_t CallPPCAsyncTask();
extern const char TaskName[];

}  // namespace xelk::call

#define XELK_BUILT(function) ::xelk::call::Entry{#function, ::xelk::call::thunk<&function>}
#define XELK_NOT_BUILT(function) ::xelk::call::Entry{#function, nullptr}

// Defines the module's exported table from `entries`, the table its server serves, and the task
// entry that runs the server and then `atEnd()`, before the task ends and the host may unload
// the module.
#define XELK_DEFINE_MODULE_ENDING(entries, mainResultValue, atEnd)                          \
  extern "C" constinit const std::array<PPCFunction, (entries).size() + 1> __PPCFuncTable = \
      ::xelk::call::exportTable(entries);                                                   \
  extern "C" uintptr_t __PPCTaskEntry() {                                                   \
    const uintptr_t result = ::xelk::call::main();                                          \
    atEnd();                                                                                \
    return result;                                                                          \
  }                                                                                         \
  namespace xelk::call {                                                                    \
  constinit const ModuleTable moduleTable{__PPCFuncTable.data(), (entries).size(),          \
                                          (mainResultValue)};                               \
  }

// The same for a module with nothing to do at the end.
#define XELK_DEFINE_MODULE(entries, mainResultValue) \
  XELK_DEFINE_MODULE_ENDING(entries, mainResultValue, [] {})
