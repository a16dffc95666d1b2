// Where C++ meets a C caller: an exception must not unwind into C, so every
// exported function that may throw runs its body through CallAtCBoundary.
// Thread cancellation still reaches the thread's start (forced_unwind.h);
// any other exception becomes the fallback, the result the function
// documents for failure, unless it is one of the types the function
// documents as leaving (LetOut). The try costs nothing until something
// throws, and the call is inlined.
//
//   return olva::CallAtCBoundary(int32_t{OLVA_RESULT_RUNTIME_FAILURE}, [&] { return fn(args); });
//   olva::CallAtCBoundary(olva::NoResult{}, [&] { fn(args); });
//
// Header-only and needing nothing but the C++ library, so the library, the
// capture layer and the diagnostics library can all share this one policy.
#pragma once

#include "platform/forced_unwind.h"

#include <type_traits>

namespace olva {

// The fallback of a function without a result.
struct NoResult {};

// Exception types a function lets out to its caller by design.
template <typename... Exceptions>
struct LetOut {};

namespace detail {

// Inside a handler: rethrows the exception being handled if it is one of
// the types, returns otherwise. Only failures come here, so the rethrows
// cost nothing on the way that succeeds.
inline void RethrowIfOneOf(LetOut<>) {}

template <typename First, typename... Rest>
void RethrowIfOneOf(LetOut<First, Rest...>)
{
    try {
        throw;
    } catch (const First&) {
        throw;
    } catch (...) {
        RethrowIfOneOf(LetOut<Rest...>{});
    }
}

}  // namespace detail

template <typename Fallback, typename Call, typename... Exceptions>
OLVA_HOLDS_FORCED_UNWIND_CATCH inline auto CallAtCBoundary(Fallback fallback, Call&& call, LetOut<Exceptions...> letOut = {})
    -> std::invoke_result_t<Call&>
{
    using Result = std::invoke_result_t<Call&>;
    // Exactly the result type: a false given for an int32_t result is a slip.
    static_assert(std::is_same_v<Fallback, std::conditional_t<std::is_void_v<Result>, NoResult, Result>>,
                  "the fallback must be a value of the call's result type (NoResult for void)");
    try {
        return call();
    }
    OLVA_LET_FORCED_UNWIND_THROUGH
    catch (...)
    {
        detail::RethrowIfOneOf(letOut);
        if constexpr (std::is_void_v<Result>) {
            static_cast<void>(fallback);
            return;
        } else {
            return fallback;
        }
    }
}

}  // namespace olva
