// Typed calls: a host names a module function and passes its arguments; they are converted to
// words through the function's own declared type, and its result back from the answer's word,
// at compile time and without linking the module (only its declarations are needed):
//
//   Map* map = XELK_CALL(engine, XELK_LoadMapA, tags);
//   auto render = XELK_CALL_ASYNC(engine, XELK_RenderScene, scene, camera, view);
//   ...
//   render.wait();
//
// The host is a ModuleHost or a CallChannel. A call with the wrong number of arguments, or with
// an argument that does not convert implicitly to its parameter's type, does not compile.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "xelk/call_channel.h"
#include "xelk/call_words.h"
#include "xelk/engine_functions.h"
#include "xelk/function_names.h"
#include "xelk/module_host.h"
#include "xelk/pending_call.h"
#include "xelk/video_functions.h"

namespace xelk {

// The function's index in the engine's or the video module's table, or kNoFunction.
consteval uint32_t moduleFunctionIndex(std::string_view name) {
  const uint32_t engine = findFunction(kEngineFunctionNames, name);
  return engine != kNoFunction ? engine : findFunction(kVideoFunctionNames, name);
}

inline CallChannel& channelOf(CallChannel& channel) { return channel; }
inline CallChannel& channelOf(ModuleHost& host) { return host.channel(); }

template <typename... T>
struct TypeList {};

template <typename Arguments, typename Parameters>
struct ArgumentsConvert : std::false_type {};

template <typename... A, typename... P>
  requires(sizeof...(A) == sizeof...(P))
struct ArgumentsConvert<TypeList<A...>, TypeList<P...>>
    : std::bool_constant<(std::is_convertible_v<A, P> && ...)> {};

template <typename Signature>
inline constexpr bool kIsCallable = false;
template <typename R, typename... P>
inline constexpr bool kIsCallable<R(P...)> = true;

// The function of table entry `Index` whose declared type is `Signature`.
template <typename Signature, uint32_t Index>
struct TypedFunction {
  static_assert(kIsCallable<Signature>, "XELK_CALL: not a plain function");
};

template <typename R, typename... P, uint32_t Index>
struct TypedFunction<R(P...), Index> {
  static_assert(Index != kNoFunction, "XELK_CALL: the module's table has no function of this name");
  static_assert(sizeof...(P) <= kCallArgumentCount, "XELK_CALL: a call message carries eight arguments");

  static constexpr uint32_t index = Index;

  template <typename... A>
  static constexpr bool accepts = ArgumentsConvert<TypeList<A...>, TypeList<P...>>::value;

  // Calls in the module's task; the result once answered (that of 0 when the call cannot be sent).
  template <typename... A>
  static R call(CallChannel& channel, A&&... arguments) {
    if constexpr (argumentsFit<A...>()) return callWith(channel, std::forward<A>(arguments)...);
  }

  // Starts the call in a task of its own.
  template <typename... A>
  static PendingCall<R> start(CallChannel& channel, A&&... arguments) {
    if constexpr (argumentsFit<A...>()) return startWith(channel, std::forward<A>(arguments)...);
  }

 private:
  // Refuses, with its reason, arguments that do not fit; the calls above are then not compiled
  // on, so the reason is the only error.
  template <typename... A>
  static consteval bool argumentsFit() {
    static_assert(sizeof...(A) == sizeof...(P), "XELK_CALL: wrong number of arguments for this function");
    static_assert(sizeof...(A) != sizeof...(P) || accepts<A...>,
                  "XELK_CALL: an argument does not convert implicitly to its parameter's type");
    return accepts<A...>;
  }

  // The arguments arrive here converted to the parameters' own types.
  static R callWith(CallChannel& channel, P... parameters) {
    return fromWord<R>(channel.call(Index, {toWord<P>(parameters)...}));
  }
  static PendingCall<R> startWith(CallChannel& channel, P... parameters) {
    return PendingCall<R>(channel, Index, {toWord<P>(parameters)...});
  }
};

// Table entry `Index`, typed by its function's declared type; so written that the macros below
// expand with no comma outside parentheses and can stand inside other macros' arguments.
template <uint32_t Index>
struct FunctionAt {
  template <typename Signature>
  using Typed = TypedFunction<Signature, Index>;
};

}  // namespace xelk

// The typed view of a function of the engine's or the video module's table.
#define XELK_FUNCTION(function) \
  ::xelk::FunctionAt<::xelk::moduleFunctionIndex(#function)>::Typed<decltype(function)>

#define XELK_CALL(host, function, ...) \
  XELK_FUNCTION(function)::call(::xelk::channelOf(host) __VA_OPT__(, ) __VA_ARGS__)

#define XELK_CALL_ASYNC(host, function, ...) \
  XELK_FUNCTION(function)::start(::xelk::channelOf(host) __VA_OPT__(, ) __VA_ARGS__)
